#!/usr/bin/python3
"""An independent peer of the channel, on Debian's python3-dissononce.

  noise_peer.py respond KEY_HEX LABEL            listens on 127.0.0.1, prints its port,
                                                 answers one message with {"by":..,"echo":..}
  noise_peer.py initiate PORT KEY_HEX LABEL FILE sends the JSON in FILE, prints the answer
  noise_peer.py transcript KEY_HEX LABEL INIT_E RESP_E JSON
                                                 prints, in hex, both handshake frames and the
                                                 first frame of JSON each way, ephemerals fixed

Frames: 2-byte big-endian length, then the body. A wire message is its
JSON text in pieces of at most 60,000 bytes behind a last-piece flag byte.
"""
import json
import socket
import struct
import sys

from dissononce.cipher.chachapoly import ChaChaPolyCipher
from dissononce.dh.private import PrivateKey
from dissononce.dh.x25519.x25519 import X25519DH
from dissononce.hash.sha256 import SHA256Hash
from dissononce.processing.handshakepatterns.interactive.NN import NNHandshakePattern
from dissononce.processing.impl.cipherstate import CipherState
from dissononce.processing.impl.handshakestate import HandshakeState
from dissononce.processing.impl.symmetricstate import SymmetricState
from dissononce.processing.modifiers.psk import PSKPatternModifier

PIECE = 60000


class FixedDH(X25519DH):
    """X25519 whose generated key pair is a given one (for transcripts)."""

    def __init__(self, private):
        super().__init__()
        self._private = private

    def generate_keypair(self, privatekey=None):
        if self._private is None:
            return super().generate_keypair(privatekey)
        return super().generate_keypair(PrivateKey(self._private))


def handshake_state(initiator, key, label, ephemeral=None):
    state = HandshakeState(SymmetricState(CipherState(ChaChaPolyCipher()), SHA256Hash()), FixedDH(ephemeral))
    pattern = PSKPatternModifier(0).modify(NNHandshakePattern())
    state.initialize(pattern, initiator, label, psks=(key,))
    assert state.protocol_name == "Noise_NNpsk0_25519_ChaChaPoly_SHA256", state.protocol_name
    return state


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError("connection closed")
        data += chunk
    return data


def read_frame(sock):
    (length,) = struct.unpack(">H", read_exact(sock, 2))
    return read_exact(sock, length)


def write_frame(sock, body):
    sock.sendall(struct.pack(">H", len(body)) + body)


def handshake(sock, initiator, key, label):
    state = handshake_state(initiator, key, label)
    if initiator:
        message = bytearray()
        state.write_message(b"", message)
        write_frame(sock, bytes(message))
        ciphers = state.read_message(read_frame(sock), bytearray())
        return ciphers[0], ciphers[1]
    state.read_message(read_frame(sock), bytearray())
    message = bytearray()
    ciphers = state.write_message(b"", message)
    write_frame(sock, bytes(message))
    return ciphers[1], ciphers[0]


def pieces(text):
    for at in range(0, len(text), PIECE):
        last = at + PIECE >= len(text)
        yield bytes([1 if last else 0]) + text[at:at + PIECE]


def send_message(sock, cipher, value):
    text = json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode()
    for piece in pieces(text):
        write_frame(sock, cipher.encrypt_with_ad(b"", piece))


def receive_text(sock, cipher):
    text = b""
    while True:
        piece = cipher.decrypt_with_ad(b"", read_frame(sock))
        text += piece[1:]
        if piece[0] == 1:
            return text


def receive_message(sock, cipher):
    return json.loads(receive_text(sock, cipher))


def respond(key, label):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    print(listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    conn.settimeout(20)
    send, receive = handshake(conn, False, key, label)
    value = receive_message(conn, receive)
    send_message(conn, send, {"by": "dissononce", "echo": value})
    conn.close()


def initiate(port, key, label, value):
    conn = socket.create_connection(("127.0.0.1", port), timeout=20)
    send, receive = handshake(conn, True, key, label)
    send_message(conn, send, value)
    print(json.dumps(receive_message(conn, receive), separators=(",", ":")), flush=True)
    conn.close()


def transcript(key, label, init_e, resp_e, text):
    initiator = handshake_state(True, key, label, init_e)
    responder = handshake_state(False, key, label, resp_e)
    m1 = bytearray()
    initiator.write_message(b"", m1)
    responder.read_message(bytes(m1), bytearray())
    m2 = bytearray()
    r_ciphers = responder.write_message(b"", m2)
    i_ciphers = initiator.read_message(bytes(m2), bytearray())
    piece = next(pieces(text))
    print("message1", m1.hex())
    print("message2", m2.hex())
    print("initiator_first_frame", i_ciphers[0].encrypt_with_ad(b"", piece).hex())
    print("responder_first_frame", r_ciphers[1].encrypt_with_ad(b"", piece).hex())


def main(argv):
    mode = argv[1]
    if mode == "respond":
        respond(bytes.fromhex(argv[2]), argv[3].encode())
    elif mode == "initiate":
        with open(argv[5], encoding="utf-8") as question:
            initiate(int(argv[2]), bytes.fromhex(argv[3]), argv[4].encode(), json.load(question))
    elif mode == "transcript":
        transcript(bytes.fromhex(argv[2]), argv[3].encode(), bytes.fromhex(argv[4]), bytes.fromhex(argv[5]),
                   argv[6].encode())
    else:
        raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    main(sys.argv)

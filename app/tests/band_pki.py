"""A band made by a test: a root, an intermediate and a bridge leaf with
the bridge's rights, and the certificate bundle the maker's web service
would send for it. Needs Debian's python3-cryptography.

Run as a program it reads the answer of "bridge/certificate-request"
({"id", "service", "csr"}) on stdin and prints {"bundle", "root", "ticket", "band"}:
the bundle for that bridge's own key, the root's PEM, a local access
ticket of another bridge of the band for the browser id "ticket_for"
(a new one if absent), and the band as `Band.saved` gives it, so that a
later process signs for the same band."""

import base64
import datetime
import hashlib
import json
import sys
import time
import uuid

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID, ObjectIdentifier

SCOPE_OID = ObjectIdentifier("1.3.6.1.4.1.57264.1.1")
NAMESPACE = "band-namespace"
ACCESS_TAG = b"divadi-local-access-1"


def new_key():
    return ec.generate_private_key(ec.SECP256R1())


def certificate(subject, public_key, issuer, issuer_key, kind, extensions=()):
    """A certificate of `kind` "root", "intermediate" or "leaf"."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    ca = kind != "leaf"
    builder = (x509.CertificateBuilder()
               .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, subject)]))
               .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, issuer)]))
               .public_key(public_key).serial_number(x509.random_serial_number())
               .not_valid_before(now - datetime.timedelta(days=1))
               .not_valid_after(now + datetime.timedelta(days=30))
               .add_extension(x509.BasicConstraints(ca=ca, path_length=0 if kind == "intermediate" else None),
                              critical=True)
               .add_extension(x509.KeyUsage(not ca, False, False, False, False, ca, ca, False, False), critical=True))
    if ca:
        builder = builder.add_extension(x509.SubjectKeyIdentifier.from_public_key(public_key), critical=False)
    if kind != "root":
        builder = builder.add_extension(
            x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer_key.public_key()), critical=False)
    for extension in extensions:
        builder = builder.add_extension(extension, critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM).decode()


class Band:
    """A band's root and intermediate, made here; it signs its bridges' leaves."""

    def __init__(self):
        root_key, self.intermediate_key = new_key(), new_key()
        self.root = certificate("Band root", root_key.public_key(), "Band root", root_key, "root")
        self.intermediate = certificate("Band intermediate", self.intermediate_key.public_key(), "Band root",
                                        root_key, "intermediate")

    def saved(self):
        """The certificates and the intermediate's key as text."""
        key = self.intermediate_key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                                  serialization.NoEncryption())
        return {"root": pem(self.root), "intermediate": pem(self.intermediate), "intermediate_key": key.decode()}

    @classmethod
    def restored(cls, saved):
        """The band that `saved` gave."""
        band = cls.__new__(cls)
        band.root = x509.load_pem_x509_certificate(saved["root"].encode())
        band.intermediate = x509.load_pem_x509_certificate(saved["intermediate"].encode())
        band.intermediate_key = serialization.load_pem_private_key(saved["intermediate_key"].encode(), None)
        return band

    def bridge_leaf(self, bridge_id, service, public_key, namespace=NAMESPACE):
        """The leaf of the band's bridge `bridge_id` of `service` for `public_key`."""
        host = "%s.%s.divadi.local" % (bridge_id, service)
        scope = json.dumps({"version": 1, "namespace": namespace, "service": service, "role": "library",
                            "id": bridge_id}, separators=(",", ":")).encode()
        return certificate(host, public_key, "Band intermediate", self.intermediate_key, "leaf", [
            x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]),
            x509.SubjectAlternativeName([x509.DNSName(host)]),
            x509.UnrecognizedExtension(SCOPE_OID, scope)])

    def bundle(self, bridge_id, service, public_key, namespace=NAMESPACE):
        """The certificate bundle the web service would send that bridge."""
        leaf = self.bridge_leaf(bridge_id, service, public_key, namespace)
        root_hash = hashlib.sha256(self.root.public_bytes(serialization.Encoding.DER)).hexdigest()
        return {"protocol": "divadi-browser-tls-1", "id": bridge_id,
                "hostname": "%s.%s.divadi.local" % (bridge_id, service), "namespace": namespace,
                "service": service, "role": "library", "certificate": pem(leaf),
                "intermediate": pem(self.intermediate), "root": pem(self.root), "root_hash": root_hash,
                "expires_at": int(leaf.not_valid_after.replace(tzinfo=datetime.timezone.utc).timestamp()) * 1000,
                "profile_url": "/api/bandapp/v1/browser/profile/" + root_hash + ".mobileconfig"}


    def local_ticket(self, browser_id):
        """A local access ticket for this band's library, from another bridge of it."""
        issuer = str(uuid.uuid4())
        key = new_key()
        leaf = self.bridge_leaf(issuer, "setlist", key.public_key())
        now = int(time.time())
        payload = json.dumps({"version": 1, "id": str(uuid.uuid4()), "browser": browser_id, "service": "setlist",
                              "member": "library", "writable": False, "namespace": NAMESPACE, "issuer": issuer,
                              "issued": now - 60, "expires": now + 3600}, separators=(",", ":"))
        r, s = decode_dss_signature(key.sign(ACCESS_TAG + b"\0" + payload.encode(), ec.ECDSA(hashes.SHA256())))
        signature = base64.b64encode(r.to_bytes(32, "big") + s.to_bytes(32, "big")).decode()
        return {"payload": payload, "signature": signature, "certificate": pem(leaf),
                "intermediate": pem(self.intermediate)}


if __name__ == "__main__":
    request = json.load(sys.stdin)
    csr = x509.load_pem_x509_csr(request["csr"].encode())
    band = Band()
    print(json.dumps({"bundle": band.bundle(request["id"], request["service"], csr.public_key()), "root": pem(band.root),
                      "ticket": band.local_ticket(request.get("ticket_for") or str(uuid.uuid4())),
                      "band": band.saved()}))

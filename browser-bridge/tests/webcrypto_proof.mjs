// A browser's proof of key possession as WebCrypto makes it: reads
// {payload, bridge, epoch, nonce} as JSON on stdin and prints the Base64 of
// its raw public key, the proof over the key-proof message, and a proof over
// the same message with the digest in upper case.
import { webcrypto } from "node:crypto";

const { subtle } = webcrypto;
const input = JSON.parse(await new Promise((done) => {
  let text = "";
  process.stdin.on("data", (chunk) => (text += chunk));
  process.stdin.on("end", () => done(text));
}));
const hex = (bytes) => Buffer.from(bytes).toString("hex");
const digest = hex(await subtle.digest("SHA-256", new TextEncoder().encode(input.payload)));
const message = (d) => new TextEncoder().encode(["divadi-webkey-v1", input.bridge, input.epoch, input.nonce, d].join("\0"));
const keys = await subtle.generateKey({ name: "ECDSA", namedCurve: "P-256" }, true, ["sign", "verify"]);
const sign = async (d) =>
  Buffer.from(await subtle.sign({ name: "ECDSA", hash: "SHA-256" }, keys.privateKey, message(d))).toString("base64");
const raw = Buffer.from(await subtle.exportKey("raw", keys.publicKey)).toString("base64");
console.log(JSON.stringify({ public_key: raw, proof: await sign(digest), upper: await sign(digest.toUpperCase()) }));

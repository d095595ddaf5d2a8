"""A band-password login's access, as the maker's web service hands it out
for a band made by app/tests/band_pki.py: another bridge of the band (made
here) signs a grant for the browser's key and a local access ticket for the
same link. Needs Debian's python3-cryptography.

Reads {"band" (Band.saved), "browser", "public_key", "service"} on stdin and
prints {"grant", "local_ticket", "namespace"}."""

import base64
import json
import os
import sys
import time
import uuid

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app", "tests"))
from band_pki import NAMESPACE, Band, new_key, pem  # noqa: E402

GRANT_TAG = b"divadi-grant-1"
ACCESS_TAG = b"divadi-local-access-1"


def signed(key, tag, claims, band, leaf):
    payload = json.dumps(claims, separators=(",", ":"))
    r, s = decode_dss_signature(key.sign(tag + b"\0" + payload.encode(), ec.ECDSA(hashes.SHA256())))
    signature = base64.b64encode(r.to_bytes(32, "big") + s.to_bytes(32, "big")).decode()
    return {"payload": payload, "signature": signature, "certificate": pem(leaf), "intermediate": pem(band.intermediate)}


def access(request):
    band = Band.restored(request["band"])
    service = request["service"]
    issuer = str(uuid.uuid4())
    key = new_key()
    leaf = band.bridge_leaf(issuer, service, key.public_key())
    now = int(time.time())
    common = {"version": 1, "browser": request["browser"], "service": service, "writable": False,
              "namespace": NAMESPACE, "issuer": issuer, "issued": now - 60, "expires": now + 86400}
    grant = dict(common, id=str(uuid.uuid4()), public_key=request["public_key"], member=None)
    ticket = dict(common, id=str(uuid.uuid4()), member="library")
    return {"grant": signed(key, GRANT_TAG, grant, band, leaf), "local_ticket": signed(key, ACCESS_TAG, ticket, band, leaf),
            "namespace": NAMESPACE}


if __name__ == "__main__":
    print(json.dumps(access(json.load(sys.stdin))))

"""Checks the counter-signature chain under the first SignerInfo of a
SignedData, level by level, with the openssl command line: each level's
signed attributes (the [0] re-tagged as SET OF, 0x31) or, without them, the
counter-signed signature must verify with `openssl dgst -verify` under the
next certificate given, and its messageDigest must be the SHA-1 of the
signature one level up. Prints one "ok" or "bad ..." per level.

    check_counter_signatures.py <SignedData DER> <certificate PEM>...
"""
import hashlib
import os
import subprocess
import sys
import tempfile

from pyasn1.codec.der import decoder, encoder
from pyasn1_modules import rfc5652

COUNTER_SIGNATURE = "1.2.840.113549.1.9.6"
MESSAGE_DIGEST = "1.2.840.113549.1.9.4"
openssl = os.environ.get("OPENSSL", "openssl")

with open(sys.argv[1], "rb") as f:
    der = f.read()
certs = sys.argv[2:]
signed = decoder.decode(der, asn1Spec=rfc5652.SignedData())[0]
current = signed["signerInfos"][0]
work = tempfile.mkdtemp()
for cert in certs:
    upper = bytes(current["signature"])
    below = None
    for attr in current["unsignedAttrs"]:
        if str(attr["attrType"]) == COUNTER_SIGNATURE:
            below = decoder.decode(attr["attrValues"][0], asn1Spec=rfc5652.SignerInfo())[0]
            break
    if below is None:
        print("bad missing level")
        break
    if below["signedAttrs"].isValue and len(below["signedAttrs"]) > 0:
        covered = bytearray(encoder.encode(below["signedAttrs"]))
        covered[0] = 0x31
        digests = [bytes(decoder.decode(a["attrValues"][0])[0]) for a in below["signedAttrs"]
                   if str(a["attrType"]) == MESSAGE_DIGEST]
        if digests != [hashlib.sha1(upper).digest()]:
            print("bad messageDigest")
            current = below
            continue
    else:
        covered = upper
    with open(f"{work}/data", "wb") as f:
        f.write(bytes(covered))
    with open(f"{work}/sig", "wb") as f:
        f.write(bytes(below["signature"]))
    pub = subprocess.run([openssl, "x509", "-in", cert, "-noout", "-pubkey"], check=True,
                         stdout=subprocess.PIPE).stdout
    with open(f"{work}/pub.pem", "wb") as f:
        f.write(pub)
    result = subprocess.run([openssl, "dgst", "-sha1", "-verify", f"{work}/pub.pem", "-signature",
                             f"{work}/sig", f"{work}/data"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    print("ok" if result.returncode == 0 else "bad signature")
    current = below

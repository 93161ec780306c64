"""Crafts the SignedData messages openssl cannot write, from one it signed.

Signed attributes without messageDigest or without contentType (signed
again, so only the missing attribute is wrong), and counter-signatures
(RFC 5652 section 11.4), which openssl neither writes nor checks: a good
one, one whose messageDigest is wrong, and a chain whose middle
counter-signer has no signed attributes and carries a bad counter-signature
below it. pyasn1 encodes, `openssl dgst -sign` signs (SHA-1; PKCS#1 v1.5
for RSA keys, ECDSA for the secp160r1 key).

    craft_signed_data.py <fixture folder>
"""
import hashlib
import os
import subprocess
import sys

from pyasn1.codec.der import decoder, encoder
from pyasn1.type import univ
from pyasn1_modules import rfc5280, rfc5652

folder = sys.argv[1]
ID_SIGNED_DATA = univ.ObjectIdentifier("1.2.840.113549.1.7.2")
MESSAGE_DIGEST = univ.ObjectIdentifier("1.2.840.113549.1.9.4")
CONTENT_TYPE = univ.ObjectIdentifier("1.2.840.113549.1.9.3")
COUNTER_SIGNATURE = univ.ObjectIdentifier("1.2.840.113549.1.9.6")
SHA1 = univ.ObjectIdentifier("1.3.14.3.2.26")


def read(name):
    with open(f"{folder}/{name}", "rb") as f:
        return f.read()


def write(name, data):
    with open(f"{folder}/{name}", "wb") as f:
        f.write(data)


def key(name):
    return f"{folder}/{name}.key"


def is_ec(name):
    return name == "ec"


def cert(name):
    return decoder.decode(read(f"{name}.der"), asn1Spec=rfc5280.Certificate())[0]


def load(name):
    info = decoder.decode(read(name), asn1Spec=rfc5652.ContentInfo())[0]
    signed = decoder.decode(info["content"], asn1Spec=rfc5652.SignedData())[0]
    return signed


def save(name, signed):
    info = rfc5652.ContentInfo()
    info["contentType"] = ID_SIGNED_DATA
    info["content"] = encoder.encode(signed)
    write(name, encoder.encode(info))


def sign(key_path, data):
    openssl = os.environ.get("OPENSSL", "openssl")
    return subprocess.run([openssl, "dgst", "-sha1", "-sign", key_path], input=data, check=True,
                          stdout=subprocess.PIPE).stdout


def signed_attrs_set(attrs):
    """The SET OF encoding the signature covers (tag 0x31 in place of A0)."""
    der = bytearray(encoder.encode(attrs))
    der[0] = 0x31
    return bytes(der)


def attribute(oid, value):
    attr = rfc5652.Attribute()
    attr["attrType"] = oid
    attr["attrValues"].append(value)
    return attr


def resign_without(name, out, dropped):
    signed = load(name)
    signer = signed["signerInfos"][0]
    old = signer["signedAttrs"]
    attrs = signer["signedAttrs"].clone()
    for a in old:
        if a["attrType"] != dropped:
            attrs.append(a)
    signer["signedAttrs"] = attrs
    signer["signature"] = sign(key("rsa"), signed_attrs_set(attrs))
    save(out, signed)


def counter_signer(signer_name, counter_signed, with_attrs=True, digest=None, below=None):
    """A SignerInfo of `signer_name` over the counter-signed signature octets."""
    c = cert(signer_name)
    tbs = c["tbsCertificate"]
    info = rfc5652.SignerInfo()
    info["version"] = 1
    ias = rfc5652.IssuerAndSerialNumber()
    ias["issuer"] = tbs["issuer"]
    ias["serialNumber"] = tbs["serialNumber"]
    info["sid"]["issuerAndSerialNumber"] = ias
    info["digestAlgorithm"]["algorithm"] = SHA1
    private_key = key(signer_name)
    if is_ec(signer_name):
        info["signatureAlgorithm"]["algorithm"] = univ.ObjectIdentifier("1.2.840.10045.4.1")
    else:
        info["signatureAlgorithm"]["algorithm"] = univ.ObjectIdentifier("1.2.840.113549.1.1.5")
        info["signatureAlgorithm"]["parameters"] = encoder.encode(univ.Null(""))
    if with_attrs:
        md = digest if digest is not None else hashlib.sha1(counter_signed).digest()
        attrs = info["signedAttrs"].clone()
        attrs.append(attribute(MESSAGE_DIGEST, encoder.encode(univ.OctetString(md))))
        info["signedAttrs"] = attrs
        info["signature"] = sign(private_key, signed_attrs_set(attrs))
    else:
        info["signature"] = sign(private_key, counter_signed)
    if below is not None:
        unsigned = info["unsignedAttrs"].clone()
        unsigned.append(attribute(COUNTER_SIGNATURE, encoder.encode(below)))
        info["unsignedAttrs"] = unsigned
    return info


def counter_sign(name, out, make):
    signed = load(name)
    signer = signed["signerInfos"][0]
    counter = make(bytes(signer["signature"]))
    unsigned = signer["unsignedAttrs"].clone()
    unsigned.append(attribute(COUNTER_SIGNATURE, encoder.encode(counter)))
    signer["unsignedAttrs"] = unsigned
    save(out, signed)


resign_without("rsa_sha1_attached.p7", "no_message_digest.p7", MESSAGE_DIGEST)
resign_without("rsa_sha1_attached.p7", "no_content_type.p7", CONTENT_TYPE)

# The counter-signer's certificate travels beside the message (added by the
# caller), as openssl's message carries only the signer's.
counter_sign("rsa_sha1_attached.p7", "counter_good.p7", lambda sig: counter_signer("ec", sig))
counter_sign("rsa_sha1_attached.p7", "counter_bad_digest.p7",
             lambda sig: counter_signer("ec", sig, digest=b"\x00" * 20))


def bad_below_plain(sig):
    # The middle counter-signer signs without attributes; the one below it
    # claims a digest its signature does not match.
    middle_sig = sign(key("rsa1k"), sig)
    bad = counter_signer("ec", middle_sig, digest=b"\x11" * 20)
    middle = counter_signer("rsa1k", sig, with_attrs=False, below=bad)
    return middle


def good_chain(sig):
    middle_sig = sign(key("rsa1k"), sig)
    good = counter_signer("ec", middle_sig)
    return counter_signer("rsa1k", sig, with_attrs=False, below=good)


counter_sign("rsa_sha1_attached.p7", "counter_nested_bad.p7", bad_below_plain)
counter_sign("rsa_sha1_attached.p7", "counter_nested_good.p7", good_chain)

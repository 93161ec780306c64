"""PFX files that openssl does not write, crafted from its own files with
pyasn1: bags are lifted out of openssl's output, rearranged, and sealed
again with a MAC (and, for an encrypted safe, a cipher) whose keys come from
openssl's PKCS12KDF. Usage: craft_pfx.py <fixture folder>; the folder holds
openssl's files and the key and certificates they were made from."""
import hmac
import os
import subprocess
import sys

from pyasn1.codec.der import decoder, encoder
from pyasn1.type import univ
from pyasn1_modules import rfc7292

PASSWORD = "fixture"
OPENSSL = os.environ.get("OPENSSL", "openssl")
DATA = "1.2.840.113549.1.7.1"
ENCRYPTED_DATA = "1.2.840.113549.1.7.6"
ENVELOPED_DATA = "1.2.840.113549.1.7.3"
KEY_BAG = "1.2.840.113549.1.12.10.1.1"
SHROUDED_KEY_BAG = "1.2.840.113549.1.12.10.1.2"
CERT_BAG = "1.2.840.113549.1.12.10.1.3"
CRL_BAG = "1.2.840.113549.1.12.10.1.4"
X509_CERT = "1.2.840.113549.1.9.22.1"
X509_CRL = "1.2.840.113549.1.9.23.1"
LOCAL_KEY_ID = "1.2.840.113549.1.9.21"
PBE_3DES = "1.2.840.113549.1.12.1.3"
SHA1 = "1.3.14.3.2.26"


def length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def tlv(tag, *parts):
    content = b"".join(parts)
    return bytes([tag]) + length(len(content)) + content


def seq(*parts):
    return tlv(0x30, *parts)


def octets(b):
    return tlv(0x04, b)


def ber_octets(b, piece=16):
    """A constructed OCTET STRING of indefinite length, in pieces."""
    return b"\x24\x80" + b"".join(octets(b[i:i + piece]) for i in range(0, len(b), piece)) + b"\x00\x00"


def oid(dotted):
    return encoder.encode(univ.ObjectIdentifier(dotted))


def integer(n):
    return encoder.encode(univ.Integer(n))


def explicit0(inner):
    return tlv(0xA0, inner)


def content_info(kind, content):
    return seq(oid(kind), explicit0(content))


def key_id_attr(key_id):
    return tlv(0x31, seq(oid(LOCAL_KEY_ID), tlv(0x31, octets(key_id))))


def bag(kind, value, key_id=None):
    return seq(oid(kind), explicit0(value), *([key_id_attr(key_id)] if key_id is not None else []))


def cert_bag(cert_der, key_id=None):
    return bag(CERT_BAG, seq(oid(X509_CERT), explicit0(octets(cert_der))), key_id)


def kdf(salt, ident, iterations, n):
    bmp = "".join("00%02x" % ord(c) for c in PASSWORD) + "0000"
    out = subprocess.run([OPENSSL, "kdf", "-keylen", str(n), "-kdfopt", "digest:SHA1", "-kdfopt", "hexpass:" + bmp,
                          "-kdfopt", "hexsalt:" + salt.hex(), "-kdfopt", "id:%d" % ident, "-kdfopt",
                          "iter:%d" % iterations, "PKCS12KDF"], check=True, capture_output=True, text=True).stdout
    return bytes.fromhex(out.strip().replace(":", ""))


def pbe_3des(salt, iterations=2048):
    return seq(oid(PBE_3DES), seq(octets(salt), integer(iterations)))


def encrypted_safe(safe_contents, iterations=2048, cipher=None):
    """The safe enciphered under the password, or `cipher` in its place."""
    salt = os.urandom(8)
    if cipher is None:
        key, iv = kdf(salt, 1, iterations, 24), kdf(salt, 2, iterations, 8)
        cipher = subprocess.run([OPENSSL, "enc", "-des-ede3-cbc", "-K", key.hex(), "-iv", iv.hex()],
                                input=safe_contents, check=True, capture_output=True).stdout
    algorithm = pbe_3des(salt, iterations)
    encrypted = seq(integer(0), seq(oid(DATA), algorithm, tlv(0x80, cipher)))
    return content_info(ENCRYPTED_DATA, encrypted)


def pfx(authenticated_safe, version=3, mac_alg=SHA1, auth_octets=None, damage_mac=False):
    """The PFX over the AuthenticatedSafe DER, MAC'd over it with the password."""
    salt = os.urandom(8)
    digest = hmac.new(kdf(salt, 3, 2048, 20), authenticated_safe, "sha1").digest()
    if damage_mac:
        digest = bytes([digest[0] ^ 1]) + digest[1:]
    mac = seq(seq(seq(oid(mac_alg)), octets(digest)), octets(salt), integer(2048))
    wrapped = auth_octets if auth_octets is not None else octets(authenticated_safe)
    return seq(integer(version), content_info(DATA, wrapped), mac)


def openssl_bags(path):
    """The bags of every plain safe of an openssl file, in order."""
    whole, _ = decoder.decode(open(path, "rb").read(), asn1Spec=rfc7292.PFX())
    data, _ = decoder.decode(bytes(whole["authSafe"]["content"]), asn1Spec=univ.OctetString())
    safe, _ = decoder.decode(bytes(data), asn1Spec=rfc7292.AuthenticatedSafe())
    bags = []
    for info in safe:
        assert str(info["contentType"]) == DATA, "a plain safe is expected"
        inner, _ = decoder.decode(bytes(info["content"]), asn1Spec=univ.OctetString())
        contents, _ = decoder.decode(bytes(inner), asn1Spec=rfc7292.SafeContents())
        bags.extend(encoder.encode(b) for b in contents)
    return bags


def main(folder):
    def read(name):
        return open(os.path.join(folder, name), "rb").read()

    def write(name, der):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(der)

    key = read("user_key.der")
    cert = read("user_cert.der")
    shrouded, cert_with_id = openssl_bags(os.path.join(folder, "plain_cert_safe.p12"))

    def plain_safe(*bags):
        return content_info(DATA, octets(seq(*bags)))

    # Both bags inside one encrypted safe, the shrouded key among them.
    write("crafted_shrouded_in_encrypted.p12", pfx(seq(encrypted_safe(seq(shrouded, cert_with_id)))))
    # Every OCTET STRING constructed and of indefinite length: the authSafe's
    # and both plain safes'; the MAC covers the joined content.
    safes = seq(content_info(DATA, ber_octets(seq(shrouded))), content_info(DATA, ber_octets(seq(cert_with_id))))
    write("crafted_ber_octets.p12", pfx(safes, auth_octets=ber_octets(safes)))
    # Eleven key bags under distinct localKeyIDs, each with its certificate.
    ids = [bytes([n]) for n in range(1, 12)]
    write("crafted_eleven_keys.p12",
          pfx(seq(plain_safe(*([bag(KEY_BAG, key, i) for i in ids] + [cert_bag(cert, i) for i in ids])))))
    # Ten of them are taken.
    write("crafted_ten_keys.p12",
          pfx(seq(plain_safe(*([bag(KEY_BAG, key, i) for i in ids[:10]] + [cert_bag(cert, i) for i in ids[:10]])))))
    # A CRL bag beside the pair, and a further certificate without localKeyID.
    crl = read("ca1_crl.der")
    crl_bag = bag(CRL_BAG, seq(oid(X509_CRL), explicit0(octets(crl))))
    write("crafted_crl.p12", pfx(seq(plain_safe(shrouded, cert_with_id), plain_safe(crl_bag, cert_bag(read("ca1_cert.der"))))))
    # Failures: a key bag without localKeyID, a certificate whose localKeyID
    # no key carries, an enveloped safe, version 2, a damaged MAC, an MAC
    # named SHA-256 over an SHA-1 value.
    write("crafted_key_without_id.p12", pfx(seq(plain_safe(bag(KEY_BAG, key), cert_bag(cert)))))
    write("crafted_cert_without_key.p12", pfx(seq(plain_safe(cert_bag(cert, b"\x07")))))
    write("crafted_enveloped_safe.p12", pfx(seq(content_info(ENVELOPED_DATA, seq(integer(0))))))
    write("crafted_version2.p12", pfx(seq(plain_safe(shrouded, cert_with_id)), version=2))
    write("crafted_damaged_mac.p12", pfx(seq(plain_safe(shrouded, cert_with_id)), damage_mac=True))
    # Empty ciphertexts under the padded cipher, which no encryption gives:
    # an encrypted safe's content, and a shrouded key's encryptedData.
    write("crafted_empty_encrypted_safe.p12", pfx(seq(encrypted_safe(b"", cipher=b""))))
    empty_key = seq(pbe_3des(os.urandom(8)), octets(b""))
    write("crafted_empty_shrouded_key.p12",
          pfx(seq(plain_safe(bag(SHROUDED_KEY_BAG, empty_key, b"\x07"), cert_bag(cert, b"\x07")))))


if __name__ == "__main__":
    main(sys.argv[1])

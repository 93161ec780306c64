"""Hand-made time-stamp tokens and answers that no TSA writes.

  craft_timestamp.py <work folder> <output folder>

The work folder holds what make_timestamp_fixtures.sh made with openssl:
ca.pem/ca.key, the TSA certificates tsa*.pem with their keys, the stamped
file `data` and token_full.der. Written to the output folder:

  token_<name>.der  TimeStampTokens: a TSTInfo of our own (DER built here)
                    in a SignedData signed here with RSA PKCS#1 v1.5 and
                    SHA-256 over contentType, messageDigest and an ESS
                    signingCertificateV2, as a TSA signs them
  tsr_<name>.der    TimeStampResp values around them or refusing
  tsa_universal.pem a TSA certificate whose CN is a UniversalString

Every value is assembled from DER pieces, so each may break one rule only.
"""
import hashlib
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.x509.name import _ASN1Type
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID
from pyasn1.codec.der import decoder, encoder
from pyasn1.type import univ
from pyasn1_modules import rfc5280

work, out = sys.argv[1], sys.argv[2]


def length(n):
    if n < 0x80:
        return bytes([n])
    b = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([0x80 | len(b)]) + b


def tlv(tag, *parts):
    content = b''.join(parts)
    return bytes([tag]) + length(len(content)) + content


def seq(*parts):
    return tlv(0x30, *parts)


def der_set(*parts):
    return tlv(0x31, *sorted(parts))


def oid(dotted):
    return encoder.encode(univ.ObjectIdentifier(dotted))


def integer(n):
    return encoder.encode(univ.Integer(n))


def octets(b):
    return tlv(0x04, b)


SHA256 = seq(oid('2.16.840.1.101.3.4.2.1'))
RSA = seq(oid('1.2.840.113549.1.1.1'), b'\x05\x00')
ID_SIGNED_DATA = '1.2.840.113549.1.7.2'
ID_TSTINFO = '1.2.840.113549.1.9.16.1.4'


def read(name):
    with open(os.path.join(work, name), 'rb') as f:
        return f.read()


def write(name, der):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(der)


def signer(stem):
    cert = x509.load_pem_x509_certificate(read(stem + '.pem'))
    key = serialization.load_pem_private_key(read(stem + '.key'), None)
    return cert, key


def cert_der(cert):
    return cert.public_bytes(serialization.Encoding.DER)


def subject_der(cert):
    # The Name as it stands in the certificate, not re-encoded.
    tbs, _ = decoder.decode(cert_der(cert), asn1Spec=rfc5280.Certificate())
    return encoder.encode(tbs['tbsCertificate']['subject'])


def issuer_der(cert):
    tbs, _ = decoder.decode(cert_der(cert), asn1Spec=rfc5280.Certificate())
    return encoder.encode(tbs['tbsCertificate']['issuer'])


IMPRINT = seq(seq(oid('2.16.840.1.101.3.4.2.1'), b'\x05\x00'), octets(hashlib.sha256(read('data')).digest()))


def tstinfo(version=1, tsa=b'', extensions=b'', nonce=None, gentime=b'20260102030405.05Z'):
    # version, policy, messageImprint, serialNumber, genTime, accuracy
    # (seconds only), nonce, tsa [0] EXPLICIT GeneralName, [1] extensions.
    parts = [integer(version), oid('1.2.3.4.1'), IMPRINT, integer(0x1234), tlv(0x18, gentime), seq(integer(2))]
    if nonce is not None:
        parts.append(integer(nonce))
    if tsa:
        parts.append(tlv(0xA0, tsa))
    if extensions:
        parts.append(tlv(0xA1, extensions))
    return seq(*parts)


def signer_info(cert, key, econtent_type, content):
    ess = seq(seq(seq(octets(hashlib.sha256(cert_der(cert)).digest()))))
    attrs = [
        seq(oid('1.2.840.113549.1.9.3'), der_set(oid(econtent_type))),
        seq(oid('1.2.840.113549.1.9.4'), der_set(octets(hashlib.sha256(content).digest()))),
        seq(oid('1.2.840.113549.1.9.16.2.47'), der_set(ess)),
    ]
    signed = der_set(*attrs)
    signature = key.sign(signed, padding.PKCS1v15(), hashes.SHA256())
    sid = seq(issuer_der(cert), integer(cert.serial_number))
    return seq(integer(1), sid, SHA256, b'\xa0' + signed[1:], RSA, octets(signature))


def token(content, signers, econtent_type=ID_TSTINFO, with_certs=True):
    certs = b''.join(cert_der(c) for c, _ in signers)
    signed_data = seq(
        integer(3),
        der_set(SHA256),
        seq(oid(econtent_type), tlv(0xA0, octets(content))),
        tlv(0xA0, certs) if with_certs else b'',
        der_set(*[signer_info(c, k, econtent_type, content) for c, k in signers]),
    )
    return seq(oid(ID_SIGNED_DATA), tlv(0xA0, signed_data))


def status_info(status, texts=(), fail_bits=()):
    parts = [integer(status)]
    if texts:
        parts.append(seq(*[tlv(0x0C, t.encode()) for t in texts]))
    if fail_bits:
        top = max(fail_bits)
        value = bytearray((top // 8) + 1)
        for b in fail_bits:
            value[b // 8] |= 0x80 >> (b % 8)
        parts.append(tlv(0x03, bytes([7 - top % 8]), bytes(value)))
    return seq(*parts)


def response(status, tok=b'', **kw):
    return seq(status_info(status, **kw), tok)


def universal_tsa():
    ca = x509.load_pem_x509_certificate(read('ca.pem'))
    ca_key = serialization.load_pem_private_key(read('ca.key'), None)
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COUNTRY_NAME, 'KR'),
                      x509.NameAttribute(NameOID.COMMON_NAME, 'uni TSA', _ASN1Type.UniversalString)])
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(ca.subject)
            .public_key(key.public_key()).serial_number(0x7777)
            .not_valid_before(ca.not_valid_before).not_valid_after(ca.not_valid_after)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.TIME_STAMPING]), critical=True)
            .sign(ca_key, hashes.SHA256()))
    write('tsa_universal.pem', cert.public_bytes(serialization.Encoding.PEM))
    return cert, key


tsa = signer('tsa')
tsa_name = subject_der(tsa[0])
dir_name = tlv(0xA4, tsa_name)
extensions = (seq(oid('1.2.3.4.7'), octets(b'\x05\x00'))
              + seq(oid('1.2.3.4.8'), b'\x01\x01\xff', octets(integer(7))))

# Accepted: the TSA's own name, two extensions (the second critical), no
# nonce, a two-digit fraction with a leading zero.
write('token_hand.der', token(tstinfo(tsa=dir_name, extensions=extensions), [tsa]))
# One rule broken each.
write('token_enveloped.der', seq(oid('1.2.840.113549.1.7.3'), tlv(0xA0, seq(integer(0)))))
write('token_data.der', token(tstinfo(), [tsa], econtent_type='1.2.840.113549.1.7.1'))
write('token_notst.der', token(b'not a TSTInfo', [tsa]))
write('token_v2.der', token(tstinfo(version=2), [tsa]))
write('token_two.der', token(tstinfo(), [tsa, signer('tsa_second')]))
write('token_uri.der', token(tstinfo(tsa=tlv(0x86, b'http://tsa.example/')), [tsa]))
write('token_universal.der', token(tstinfo(tsa=dir_name), [universal_tsa()]))
other = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, 'other TSA')]).public_bytes()
write('token_othername.der', token(tstinfo(tsa=tlv(0xA4, other)), [tsa]))
write('token_serverauth.der', token(tstinfo(), [signer('tsa_serverauth')]))
write('token_noeku.der', token(tstinfo(), [signer('tsa_noeku')]))

# Answers: a refusal with two texts and failInfo bits 2 and 5; one whose
# text is a PrintableString where PKIFreeText has UTF8Strings; a waiting
# one without either; openssl's granted token as grantedWithMods; a
# granted answer whose token has two signers.
write('tsr_refused.der', response(2, texts=('first reason', 'second reason'), fail_bits=(2, 5)))
write('tsr_badtext.der', seq(seq(integer(2), seq(tlv(0x13, b'printable')))))
write('tsr_waiting.der', response(3))
write('tsr_mods.der', response(1, read('token_full.der')))
write('tsr_two.der', response(0, token(tstinfo(), [tsa, signer('tsa_second')])))

#!/usr/bin/python3
"""What decoders we did not write read from certificates and CRLs.

For every certificate and CRL in the files and folders given, this prints
the element's DER and what Debian's python3-cryptography (a strict DER
parser) and python3-pyasn1 (with the RFC 5280 module) read from it, for the
record tests to compare with what the records read:

    item <name>              one certificate or CRL; name is the file's path
                             below the folder given, "#n" for the n-th PEM block
    kind cert|crl
    der <hex>
    oracle ok|reject         whether the strict parser accepts it
    version <n>              the value of the version field (0 when absent)
    serial <hex>             the serial number's INTEGER content octets
    sigalg <dotted oid>      the outer signature algorithm
    issuer <hex>             the issuer Name's DER
    subject <hex>
    notbefore <seconds>      instants as seconds since 1970 (UTC)
    notafter <seconds>
    extcount <n>             the number of extensions (pyasn1)
    entrycount <n>           the number of revoked entries (pyasn1)
    thisupdate <seconds>
    nextupdate <seconds|none>
    tbs <hex>                the to-be-signed body's DER
    signature <hex>          the signature octets
    ext <oid> <0|1> <hex>    one extension: identifier, critical, value octets
    entry <hex> <seconds> <n>  one revoked entry: serial content, date, extension count
    entryext <oid> <0|1> <hex>
    end

Facts that the strict parser refuses are left out; the extension lines come
from pyasn1 and are left out when it cannot read the element.
"""
import base64
import calendar
import os
import re
import sys
import warnings

from cryptography import x509
from pyasn1.codec.der import decoder as der_decoder
from pyasn1_modules import rfc5280

PEM = re.compile(rb"-----BEGIN ([A-Z0-9 ]+)-----(.*?)-----END \1-----", re.S)
CERT_LABELS = {b"CERTIFICATE", b"X509 CERTIFICATE", b"TRUSTED CERTIFICATE"}
# Folders of the vector set that hold other structures (OCSP messages,
# certificate requests, PKCS#12 files, S/MIME mails, cross-certificate pairs),
# and the fixture script's folder of keys, parameters and signature values.
SKIPPED_FOLDERS = {"ocsp", "requests", "pkcs12", "smime", "certpairs", "keys"}


def seconds(dt):
    return calendar.timegm(dt.utctimetuple())


def int_octets(value):
    n = (value if value >= 0 else ~value).bit_length() // 8 + 1
    return value.to_bytes(n, "big", signed=True)


def items(path, name, kind_hint):
    data = open(path, "rb").read()
    blocks = PEM.findall(data)
    if blocks:
        index = 0
        for label, body in blocks:
            if label in CERT_LABELS:
                kind = "cert"
            elif label == b"X509 CRL":
                kind = "crl"
            else:
                continue
            yield "%s#%d" % (name, index), kind, base64.b64decode(b"".join(body.split()))
            index += 1
    else:
        yield name, kind_hint, data


def ext_lines(prefix, extensions):
    out = []
    for e in extensions:
        critical = 1 if bool(e["critical"]) else 0
        out.append("%s %s %d %s" % (prefix, e["extnID"], critical, bytes(e["extnValue"]).hex()))
    return out


def cert_facts(der):
    c = x509.load_der_x509_certificate(der)
    lines = []
    lines.append("version %d" % c.version.value)
    lines.append("serial %s" % int_octets(c.serial_number).hex())
    lines.append("sigalg %s" % c.signature_algorithm_oid.dotted_string)
    lines.append("issuer %s" % c.issuer.public_bytes().hex())
    lines.append("subject %s" % c.subject.public_bytes().hex())
    lines.append("notbefore %d" % seconds(c.not_valid_before))
    lines.append("notafter %d" % seconds(c.not_valid_after))
    lines.append("tbs %s" % c.tbs_certificate_bytes.hex())
    lines.append("signature %s" % c.signature.hex())
    try:
        parsed, _ = der_decoder.decode(der, asn1Spec=rfc5280.Certificate())
        tbs = parsed["tbsCertificate"]
        exts = tbs["extensions"]
        lines.append("extcount %d" % (len(exts) if exts.isValue else 0))
        if exts.isValue:
            lines += ext_lines("ext", exts)
    except Exception:  # pyasn1 refuses it: no extension facts
        pass
    return lines


def crl_facts(der):
    c = x509.load_der_x509_crl(der)
    lines = []
    parsed, _ = der_decoder.decode(der, asn1Spec=rfc5280.CertificateList())
    tbs = parsed["tbsCertList"]
    lines.append("version %d" % (int(tbs["version"]) if tbs["version"].isValue else 0))
    lines.append("sigalg %s" % c.signature_algorithm_oid.dotted_string)
    lines.append("issuer %s" % c.issuer.public_bytes().hex())
    lines.append("thisupdate %d" % seconds(c.last_update))
    lines.append("nextupdate %s" % ("none" if c.next_update is None else seconds(c.next_update)))
    lines.append("tbs %s" % c.tbs_certlist_bytes.hex())
    lines.append("signature %s" % c.signature.hex())
    exts = tbs["crlExtensions"]
    lines.append("extcount %d" % (len(exts) if exts.isValue else 0))
    if exts.isValue:
        lines += ext_lines("ext", exts)
    entries = tbs["revokedCertificates"]
    lines.append("entrycount %d" % (len(entries) if entries.isValue else 0))
    if entries.isValue:
        for entry, r in zip(tbs["revokedCertificates"], c):
            exts = entry["crlEntryExtensions"]
            count = len(exts) if exts.isValue else 0
            lines.append("entry %s %d %d" % (int_octets(r.serial_number).hex(),
                                             seconds(r.revocation_date), count))
            if count:
                lines += ext_lines("entryext", exts)
    return lines


def report(name, kind, der):
    print("item %s" % name)
    print("kind %s" % kind)
    print("der %s" % der.hex())
    try:
        facts = cert_facts(der) if kind == "cert" else crl_facts(der)
    except Exception as e:  # the strict parser refuses it
        print("oracle reject %s" % str(e).replace("\n", " ")[:200])
    else:
        print("oracle ok")
        for line in facts:
            print(line)
    print("end")


def kind_of(path):
    base = os.path.basename(path).lower()
    if base.endswith(".crl"):
        return "crl"
    if base.endswith(".crt"):
        return "cert"
    return "crl" if base.startswith("crl") else "cert"


def main(args):
    # Warnings about odd but readable values go nowhere: the tests read stdout.
    warnings.simplefilter("ignore")
    for top in args:
        if os.path.isfile(top):
            for name, kind, der in items(top, os.path.basename(top), kind_of(top)):
                report(name, kind, der)
            continue
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for f in sorted(files):
                if not f.endswith((".pem", ".der", ".crt", ".crl")) or "key" in f:
                    continue
                if f.endswith(".tbs.der"):  # a body cut out for comparing, not a whole element
                    continue
                path = os.path.join(folder, f)
                name = os.path.relpath(path, top)
                for item_name, kind, der in items(path, name, kind_of(path)):
                    report(item_name, kind, der)


if __name__ == "__main__":
    main(sys.argv[1:])

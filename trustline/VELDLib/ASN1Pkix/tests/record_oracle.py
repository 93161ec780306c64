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
# and the fixture script's key folders (keys/ is read with --keys).
SKIPPED_FOLDERS = {"ocsp", "requests", "pkcs12", "smime", "certpairs", "keys", "dsa_ec_keys"}
# The fixture script's signed messages (read with --signed).
SKIPPED_FOLDERS |= {"signed"}
# The fixture script's envelopes (read with --enveloped).
SKIPPED_FOLDERS |= {"enveloped"}
# The fixture script's PKCS#12 files and time-stamp answers (read with --pfx-tsp).
SKIPPED_FOLDERS |= {"pfx_tsp"}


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


# Keys: with "--keys <folder>", what pyasn1 reads from every key fixture
# (<kind>_<name>.der, the kind saying which structure it holds), in the
# same item ... end blocks, one "<fact> <value>" line per value read:
# integers as unsigned hex, identifiers dotted, absent values "-".


def key_hex(value):
    v = int(value)
    text = "%x" % v
    return text if len(text) % 2 == 0 else "0" + text


def key_params(facts, prefix, algid):
    if algid["parameters"].isValue:
        facts.append("%sparams %s" % (prefix, bytes(algid["parameters"]).hex()))
    else:
        facts.append("%sparams -" % prefix)


def key_rsa_params(facts, prefix, der, oaep):
    # The members left at their defaults are absent ("-"): pyasn1 does not
    # fill them in.
    from pyasn1_modules import rfc4055, rfc5280
    schema = rfc4055.RSAES_OAEP_params() if oaep else rfc4055.RSASSA_PSS_params()
    params, _ = der_decoder.decode(der, asn1Spec=schema)

    def oid(algid):
        return str(algid["algorithm"]) if algid.isValue else "-"

    facts.append("%shash %s" % (prefix, oid(params["hashFunc" if oaep else "hashAlgorithm"])))
    mgf = params["maskGenFunc" if oaep else "maskGenAlgorithm"]
    facts.append("%smgf %s" % (prefix, oid(mgf)))
    if mgf.isValue:
        hash_alg, _ = der_decoder.decode(bytes(mgf["parameters"]), asn1Spec=rfc5280.AlgorithmIdentifier())
        facts.append("%smgfhash %s" % (prefix, oid(hash_alg)))
    if oaep:
        facts.append("%spsource %s" % (prefix, oid(params["pSourceFunc"])))
    else:
        for name in ("saltLength", "trailerField"):
            value = params[name]
            facts.append("%s%s %s" % (prefix, name, int(value) if value.isValue else "-"))


def key_rsa_private(facts, prefix, der):
    from pyasn1_modules import rfc8017
    key, _ = der_decoder.decode(der, asn1Spec=rfc8017.RSAPrivateKey())
    for name in ("version", "modulus", "publicExponent", "privateExponent", "prime1", "prime2",
                 "exponent1", "exponent2", "coefficient"):
        facts.append("%s%s %s" % (prefix, name, key_hex(key[name])))
    others = key["otherPrimeInfos"]
    for other in (others if others.isValue else []):
        facts.append("%sother %s %s %s" % (prefix, key_hex(other["prime"]), key_hex(other["exponent"]),
                                           key_hex(other["coefficient"])))


def key_facts(kind, der):
    from pyasn1.codec.ber import decoder as ber_decoder
    from pyasn1_modules import rfc5208, rfc8017, rfc8018
    facts = []
    if kind == "pkcs8":
        info, _ = der_decoder.decode(der, asn1Spec=rfc5208.PrivateKeyInfo())
        facts.append("version %d" % int(info["version"]))
        facts.append("alg %s" % info["privateKeyAlgorithm"]["algorithm"])
        key_params(facts, "alg", info["privateKeyAlgorithm"])
        facts.append("key %s" % bytes(info["privateKey"]).hex())
        attrs = info["attributes"]
        facts.append("attrs %d" % (len(attrs) if attrs.isValue else 0))
        # RSA keys (rsaEncryption, RSASSA-PSS) hold an RSAPrivateKey.
        key_rsa_private(facts, "rsa", bytes(info["privateKey"]))
        if str(info["privateKeyAlgorithm"]["algorithm"]) == "1.2.840.113549.1.1.10":
            key_rsa_params(facts, "pss", bytes(info["privateKeyAlgorithm"]["parameters"]), False)
    elif kind == "epki":
        info, _ = der_decoder.decode(der, asn1Spec=rfc5208.EncryptedPrivateKeyInfo())
        alg = info["encryptionAlgorithm"]
        facts.append("alg %s" % alg["algorithm"])
        key_params(facts, "alg", alg)
        facts.append("data %s" % bytes(info["encryptedData"]).hex())
        params = bytes(alg["parameters"])
        if str(alg["algorithm"]) == "1.2.840.113549.1.5.13":
            pbes2, _ = der_decoder.decode(params, asn1Spec=rfc8018.PBES2_params())
            kdf = pbes2["keyDerivationFunc"]
            facts.append("kdf %s" % kdf["algorithm"])
            pbkdf2, _ = der_decoder.decode(bytes(kdf["parameters"]), asn1Spec=rfc8018.PBKDF2_params())
            facts.append("salt %s" % bytes(pbkdf2["salt"]["specified"]).hex())
            facts.append("iter %d" % int(pbkdf2["iterationCount"]))
            facts.append("keylen %s" % (int(pbkdf2["keyLength"]) if pbkdf2["keyLength"].isValue else "-"))
            facts.append("prf %s" % pbkdf2["prf"]["algorithm"])
            scheme = pbes2["encryptionScheme"]
            facts.append("enc %s" % scheme["algorithm"])
            if str(scheme["algorithm"]) == "1.2.840.113549.3.2":
                rc2, _ = der_decoder.decode(bytes(scheme["parameters"]), asn1Spec=rfc8018.RC2_CBC_Parameter())
                facts.append("rc2version %d" % int(rc2["rc2ParameterVersion"]))
                facts.append("iv %s" % bytes(rc2["iv"]).hex())
            else:
                iv, _ = ber_decoder.decode(bytes(scheme["parameters"]))
                facts.append("iv %s" % bytes(iv).hex())
        else:
            pbe, _ = der_decoder.decode(params, asn1Spec=rfc8018.PBEParameter())
            facts.append("salt %s" % bytes(pbe["salt"]).hex())
            facts.append("iter %d" % int(pbe["iterationCount"]))
    elif kind == "rsapriv":
        key_rsa_private(facts, "", der)
    elif kind == "rsapub":
        key, _ = der_decoder.decode(der, asn1Spec=rfc8017.RSAPublicKey())
        facts.append("modulus %s" % key_hex(key["modulus"]))
        facts.append("publicExponent %s" % key_hex(key["publicExponent"]))
        facts.append("bits %d" % int(key["modulus"]).bit_length())
    elif kind in ("oaep", "pss"):
        key_rsa_params(facts, "", der, kind == "oaep")
    return facts


def key_main(folder):
    warnings.simplefilter("ignore")
    for f in sorted(os.listdir(folder)):
        if not f.endswith(".der"):
            continue
        der = open(os.path.join(folder, f), "rb").read()
        kind = f.split("_", 1)[0]
        print("item %s" % f)
        print("kind %s" % kind)
        print("der %s" % der.hex())
        for line in key_facts(kind, der):
            print(line)
        print("end")


# Signed messages: with "--signed <folder>", what pyasn1 reads from every
# ContentInfo there (<name>.der, BER allowed), in item ... end blocks:
#   expected <hex>               the DER form beside a streamed (BER) message
#   contenttype <dotted>         the outer content type
#   version <n>                  SignedData version
#   digestalgs <dotted ...>      the digest algorithms in order
#   econtenttype <dotted>
#   econtent <hex>|-             the encapsulated content octets (joined)
#   certs <n> / crls <n>         -1 when the set is absent
#   signer <version> <issuer|ski> <ski hex or serial hex> <digest> <signed attrs or -1>
#          <signature alg> <signature hex> <unsigned attrs or -1>
#   attr <signer index> <dotted> one signed attribute's type, in order
#   esscert <hash hex>           the first ESSCertID of a signing-certificate attribute


def signed_facts(der):
    from pyasn1.codec.ber import decoder as ber_decoder
    from pyasn1_modules import rfc2634, rfc5652
    info, _ = ber_decoder.decode(der, asn1Spec=rfc5652.ContentInfo())
    facts = ["contenttype %s" % info["contentType"]]
    sd, _ = ber_decoder.decode(bytes(info["content"]), asn1Spec=rfc5652.SignedData())
    facts.append("version %d" % int(sd["version"]))
    facts.append("digestalgs %s" % " ".join(str(a["algorithm"]) for a in sd["digestAlgorithms"]))
    encap = sd["encapContentInfo"]
    facts.append("econtenttype %s" % encap["eContentType"])
    facts.append("econtent %s" % (bytes(encap["eContent"]).hex() if encap["eContent"].isValue else "-"))
    for name in ("certificates", "crls"):
        value = sd[name]
        facts.append("%s %d" % ("certs" if name == "certificates" else name, len(value) if value.isValue else -1))
    for index, si in enumerate(sd["signerInfos"]):
        sid = si["sid"]
        if sid.getName() == "subjectKeyIdentifier":
            who = "ski %s" % bytes(sid["subjectKeyIdentifier"]).hex()
        else:
            who = "issuer %x" % int(sid["issuerAndSerialNumber"]["serialNumber"])
        signed = si["signedAttrs"]
        unsigned = si["unsignedAttrs"]
        facts.append("signer %d %s %s %d %s %s %d" % (
            int(si["version"]), who, si["digestAlgorithm"]["algorithm"],
            len(signed) if signed.isValue else -1, si["signatureAlgorithm"]["algorithm"],
            bytes(si["signature"]).hex(), len(unsigned) if unsigned.isValue else -1))
        for attr in (signed if signed.isValue else []):
            facts.append("attr %d %s" % (index, attr["attrType"]))
            if attr["attrType"] == rfc2634.id_aa_signingCertificate:
                cert, _ = ber_decoder.decode(bytes(attr["attrValues"][0]), asn1Spec=rfc2634.SigningCertificate())
                facts.append("esscert %s" % bytes(cert["certs"][0]["certHash"]).hex())
    return facts


def signed_main(folder):
    warnings.simplefilter("ignore")
    for f in sorted(os.listdir(folder)):
        if not f.endswith(".der"):
            continue
        der = open(os.path.join(folder, f), "rb").read()
        print("item %s" % f)
        print("der %s" % der.hex())
        # pyasn1 loses its way in the indefinite lengths of a streamed
        # message: its facts are read from the DER form beside it.
        expected = os.path.join(folder, f[:-len(".der")] + ".expected")
        if os.path.exists(expected):
            print("expected %s" % open(expected, "rb").read().hex())
            der = open(expected, "rb").read()
        for line in signed_facts(der):
            print(line)
        print("end")


# Envelopes: with "--enveloped <folder>", what pyasn1 reads from every
# ContentInfo there whose name does not begin with "refused_":
#   der <hex> / expected <hex>   as for --signed
#   contenttype <dotted>
#   version <n>
#   recipient ktri <version> <issuer serial hex|ski hex> <key alg> <encrypted key hex>
#   enccontenttype <dotted> / encalg <dotted> / enccontent <hex>


def enveloped_facts(der):
    from pyasn1.codec.ber import decoder as ber_decoder
    from pyasn1_modules import rfc5652
    info, _ = ber_decoder.decode(der, asn1Spec=rfc5652.ContentInfo())
    facts = ["contenttype %s" % info["contentType"]]
    if info["contentType"] == rfc5652.id_encryptedData:
        data, _ = ber_decoder.decode(bytes(info["content"]), asn1Spec=rfc5652.EncryptedData())
    else:
        data, _ = ber_decoder.decode(bytes(info["content"]), asn1Spec=rfc5652.EnvelopedData())
        for ri in data["recipientInfos"]:
            ktri = ri["ktri"]
            rid = ktri["rid"]
            if rid.getName() == "subjectKeyIdentifier":
                who = "ski " + bytes(rid["subjectKeyIdentifier"]).hex()
            else:
                who = "issuer %x" % int(rid["issuerAndSerialNumber"]["serialNumber"])
            facts.append("recipient ktri %d %s %s %s" % (int(ktri["version"]), who,
                                                        ktri["keyEncryptionAlgorithm"]["algorithm"],
                                                        bytes(ktri["encryptedKey"]).hex()))
    facts.append("version %d" % int(data["version"]))
    eci = data["encryptedContentInfo"]
    facts.append("enccontenttype %s" % eci["contentType"])
    facts.append("encalg %s" % eci["contentEncryptionAlgorithm"]["algorithm"])
    facts.append("enccontent %s" % bytes(eci["encryptedContent"]).hex())
    return facts


def enveloped_main(folder):
    warnings.simplefilter("ignore")
    for f in sorted(os.listdir(folder)):
        if not f.endswith(".der") or f.startswith("refused_"):
            continue
        der = open(os.path.join(folder, f), "rb").read()
        print("item %s" % f)
        print("der %s" % der.hex())
        expected = os.path.join(folder, f[:-len(".der")] + ".expected")
        if os.path.exists(expected):
            der = open(expected, "rb").read()
            print("expected %s" % der.hex())
        for line in enveloped_facts(der):
            print(line)
        print("end")


# PKCS#12 files and time-stamp answers (--pfx-tsp <folder>): for every
# pfx_*, tsr_* and tst_* file, its DER and what pyasn1 (with the RFC 7292,
# 3161 and 5652 modules) reads from it: integers in unsigned hex,
# identifiers dotted, absent members "-".


def pfx_facts(der):
    from pyasn1.type import univ
    from pyasn1_modules import rfc7292
    pfx, _ = der_decoder.decode(der, asn1Spec=rfc7292.PFX())
    facts = ["version %d" % int(pfx["version"]), "authtype %s" % pfx["authSafe"]["contentType"]]
    mac = pfx["macData"]
    if mac.isValue:
        facts.append("macalg %s" % mac["mac"]["digestAlgorithm"]["algorithm"])
        facts.append("macdigest %s" % bytes(mac["mac"]["digest"]).hex())
        facts.append("macsalt %s" % bytes(mac["macSalt"]).hex())
        facts.append("iterations %s" % (int(mac["iterations"]) if mac["iterations"].isValue else "-"))
    else:
        facts.append("macalg -")
    data, _ = der_decoder.decode(bytes(pfx["authSafe"]["content"]), asn1Spec=univ.OctetString())
    safe, _ = der_decoder.decode(bytes(data), asn1Spec=rfc7292.AuthenticatedSafe())
    facts.append("safes %d" % len(safe))
    for info in safe:
        kind = str(info["contentType"])
        if kind == "1.2.840.113549.1.7.1":
            inner, _ = der_decoder.decode(bytes(info["content"]), asn1Spec=univ.OctetString())
            bags, _ = der_decoder.decode(bytes(inner), asn1Spec=rfc7292.SafeContents())
            facts.append("safe %s %s" % (kind, ",".join(str(b["bagId"]) for b in bags)))
            for b in bags:
                attrs = b["bagAttributes"]
                facts.append("bag %s %d %s" % (b["bagId"], len(attrs) if attrs.isValue else 0,
                                               bytes(b["bagValue"]).hex()))
        else:
            facts.append("safe %s -" % kind)
    return facts


def tsr_facts(der):
    from pyasn1_modules import rfc3161
    resp, _ = der_decoder.decode(der, asn1Spec=rfc3161.TimeStampResp())
    status = resp["status"]
    facts = ["status %d" % int(status["status"])]
    for text in (status["statusString"] if status["statusString"].isValue else []):
        facts.append("text %s" % bytes(str(text), "utf-8").hex())
    if status["failInfo"].isValue:
        # Bit n of PKIFailureInfo as bit 31-n of an int.
        value = 0
        for n, bit in enumerate(list(status["failInfo"])[:32]):
            value |= bit << (31 - n)
        facts.append("failinfo %d" % (value - (1 << 32) if value & 0x80000000 else value))
    else:
        facts.append("failinfo -")
    facts.append("token %d" % (1 if resp["timeStampToken"].isValue else 0))
    return facts


def tst_facts(der):
    from pyasn1_modules import rfc3161
    tst, _ = der_decoder.decode(der, asn1Spec=rfc3161.TSTInfo())
    facts = ["version %d" % int(tst["version"]), "policy %s" % tst["policy"],
             "hashalg %s" % tst["messageImprint"]["hashAlgorithm"]["algorithm"],
             "hashed %s" % bytes(tst["messageImprint"]["hashedMessage"]).hex(),
             "serial %s" % key_hex(tst["serialNumber"])]
    text = str(tst["genTime"])
    whole, _, fraction = text.rstrip("Z").partition(".")
    import datetime
    instant = datetime.datetime.strptime(whole, "%Y%m%d%H%M%S")
    facts.append("gentime %d" % calendar.timegm(instant.timetuple()))
    facts.append("fraction %d" % (int(fraction) if fraction else 0))
    acc = tst["accuracy"]
    if acc.isValue and any(acc[n].isValue for n in ("seconds", "millis", "micros")):
        parts = [str(int(acc[n])) if acc[n].isValue else "-" for n in ("seconds", "millis", "micros")]
        facts.append("accuracy %s" % " ".join(parts))
    else:
        facts.append("accuracy -")
    facts.append("ordering %d" % (1 if tst["ordering"].isValue and bool(tst["ordering"]) else 0))
    facts.append("nonce %s" % (key_hex(tst["nonce"]) if tst["nonce"].isValue else "-"))
    from pyasn1.codec.der import encoder as der_encoder
    facts.append("tsa %s" % (der_encoder.encode(tst["tsa"]).hex() if tst["tsa"].isValue else "-"))
    exts = tst["extensions"]
    facts.append("extensions %d" % (len(exts) if exts.isValue else 0))
    return facts


def pfx_tsp_main(folder):
    warnings.simplefilter("ignore")
    makers = {"pfx": pfx_facts, "tsr": tsr_facts, "tst": tst_facts}
    for f in sorted(os.listdir(folder)):
        kind = f.split("_", 1)[0]
        if not f.endswith(".der") or kind not in makers:
            continue
        der = open(os.path.join(folder, f), "rb").read()
        print("item %s" % f)
        print("kind %s" % kind)
        print("der %s" % der.hex())
        for line in makers[kind](der):
            print(line)
        print("end")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--keys"]:
        key_main(sys.argv[2])
    elif sys.argv[1:2] == ["--signed"]:
        signed_main(sys.argv[2])
    elif sys.argv[1:2] == ["--enveloped"]:
        enveloped_main(sys.argv[2])
    elif sys.argv[1:2] == ["--pfx-tsp"]:
        pfx_tsp_main(sys.argv[2])
    else:
        main(sys.argv[1:])

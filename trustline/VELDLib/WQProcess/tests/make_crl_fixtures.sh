#!/usr/bin/env bash
# Makes the CRLs and certificates the CRL tests read, with openssl's own CA:
# a CA whose key usage allows CRL signing and one whose does not, a user
# certificate with an HTTP and an LDAP distribution point, and CRLs made by
# `openssl ca -gencrl` with an authority key identifier and a CRL number,
# entries revoked with a reason, a hold instruction and a compromise time.
# python3-cryptography's CRL builder, under the same CA key, makes the
# entries and scopes openssl ca cannot write (invalidity date, certificate
# issuer, an issuing distribution point with a full name or a scope).
# openssl's own verdicts (signature and revocation) are written beside them.
#
#   make_crl_fixtures.sh <output folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work"

ca() {
  # ca <name> <keyUsage> [openssl req -newkey argument]
  local name=$1 usage=$2 newkey=${3:-rsa:2048}
  mkdir -p "$name/new"
  : > "$name/index.txt"
  echo 1000 > "$name/serial"
  echo 05 > "$name/crlnumber"
  cat > "$name/ca.cnf" <<CNF
[ca]
default_ca = CA_default
[CA_default]
dir = $name
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
crlnumber = \$dir/crlnumber
certificate = \$dir/ca.pem
private_key = \$dir/key.pem
default_md = sha256
default_days = 30
default_crl_days = 7
policy = any
unique_subject = no
copy_extensions = none
crl_extensions = crl_ext
x509_extensions = user_ext
[any]
commonName = supplied
[crl_ext]
authorityKeyIdentifier = keyid:always, issuer:always
[user_ext]
basicConstraints = CA:FALSE
crlDistributionPoints = URI:http://crl.example.kr:8080/ca.crl, URI:ldap://ldap.example.kr/cn=CRL1
[req]
distinguished_name = dn
[dn]
[ca_ext]
basicConstraints = critical, CA:TRUE
subjectKeyIdentifier = hash
keyUsage = critical, $usage
CNF
  "$OPENSSL" req -x509 -newkey "$newkey" -nodes -keyout "$name/key.pem" -subj "/C=KR/O=Example/CN=$name" \
    -config "$name/ca.cnf" -extensions ca_ext -days 30 -out "$name/ca.pem" 2>/dev/null
}
ca goodca "keyCertSign, cRLSign"
ca nocrlsign "keyCertSign"
# CAs whose keys our key classes have no verifier for: RSA-4096 and P-256.
ca rsa4096ca "keyCertSign, cRLSign" rsa:4096
"$OPENSSL" genpkey -genparam -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -pkeyopt ec_param_enc:named_curve \
  -out p256.param 2>/dev/null
ca p256ca "keyCertSign, cRLSign" ec:p256.param

"$OPENSSL" req -new -newkey rsa:2048 -nodes -keyout user.key -subj "/CN=user" -out user.csr 2>/dev/null
issue() {
  # issue <ca> <name>
  "$OPENSSL" ca -batch -config "$1/ca.cnf" -in user.csr -out "$2.pem" -notext 2>/dev/null
}
issue goodca user1
issue goodca user2
issue goodca user3
issue goodca user4
"$OPENSSL" ca -config goodca/ca.cnf -revoke user1.pem -crl_reason keyCompromise 2>/dev/null
"$OPENSSL" ca -config goodca/ca.cnf -revoke user2.pem -crl_hold holdInstructionReject 2>/dev/null
"$OPENSSL" ca -config goodca/ca.cnf -revoke user3.pem -crl_compromise 20240102030405Z 2>/dev/null
"$OPENSSL" ca -gencrl -config goodca/ca.cnf -out crl.pem 2>/dev/null
"$OPENSSL" ca -gencrl -config nocrlsign/ca.cnf -out nocrlsign_crl.pem 2>/dev/null

for c in rsa4096ca p256ca; do
  "$OPENSSL" ca -gencrl -config $c/ca.cnf -out ${c}_crl.pem 2>/dev/null
  # openssl's verdict on the CRL under its CA: 1 verified.
  if "$OPENSSL" crl -in ${c}_crl.pem -noout -CAfile $c/ca.pem 2>&1 | grep -q "verify OK"; then
    echo 1 > "../${c}_crl.verified"
  else
    echo 0 > "../${c}_crl.verified"
  fi
done

for f in crl nocrlsign_crl rsa4096ca_crl p256ca_crl; do "$OPENSSL" crl -in $f.pem -outform DER -out "../$f.der"; done
for f in goodca/ca nocrlsign/ca rsa4096ca/ca p256ca/ca; do
  "$OPENSSL" x509 -in $f.pem -outform DER -out "../${f%/ca}_cert.der"
done
for u in user1 user2 user3 user4; do
  "$OPENSSL" x509 -in $u.pem -outform DER -out "../$u.der"
  # openssl's revocation verdict: 0 good, 1 revoked.
  if "$OPENSSL" verify -crl_check -CAfile goodca/ca.pem -CRLfile crl.pem $u.pem >/dev/null 2>&1; then
    echo 0 > "../$u.revoked"
  else
    echo 1 > "../$u.revoked"
  fi
  "$OPENSSL" x509 -in $u.pem -noout -serial | sed 's/serial=//' > "../$u.serial"
done
"$OPENSSL" crl -in crl.pem -noout -CAfile goodca/ca.pem 2>&1 | grep -q "verify OK" && echo 1 > ../crl.verified
# The same CRL with its outer signatureAlgorithm changed to
# sha1WithRSAEncryption; the TBSCertList still names sha256WithRSAEncryption
# and the signature is untouched. openssl's verdict beside it.
"$PYTHON" "$here/change_crl_algorithm.py" ../crl.der ../crl_outer_alg.der
if "$OPENSSL" crl -inform DER -in ../crl_outer_alg.der -noout -CAfile goodca/ca.pem 2>&1 | grep -q "verify OK"; then
  echo 1 > ../crl_outer_alg.verified
else
  echo 0 > ../crl_outer_alg.verified
fi
"$OPENSSL" crl -in crl.pem -noout -crlnumber | sed 's/crlNumber=0x//' > ../crl.number
"$OPENSSL" x509 -in goodca/ca.pem -noout -ext subjectKeyIdentifier | tail -1 | tr -d ' :' > ../goodca.skid
"$OPENSSL" x509 -in goodca/ca.pem -noout -serial | sed 's/serial=//' > ../goodca.serial

"$PYTHON" - goodca/key.pem goodca/ca.pem .. <<'PY'
import sys, datetime
from cryptography import x509
from cryptography.x509.oid import NameOID
from cryptography.hazmat.primitives import hashes, serialization
key = serialization.load_pem_private_key(open(sys.argv[1], "rb").read(), None)
ca = x509.load_pem_x509_certificate(open(sys.argv[2], "rb").read())
out = sys.argv[3]
now = datetime.datetime(2026, 1, 1, 12, 0, 0)
def build(name, entries, idp=None, number=7, aki=None):
    b = (x509.CertificateRevocationListBuilder().issuer_name(ca.subject)
         .last_update(now).next_update(now + datetime.timedelta(days=7))
         .add_extension(x509.CRLNumber(number), False))
    if aki is not None:
        b = b.add_extension(aki, False)
    for e in entries:
        b = b.add_revoked_certificate(e)
    if idp is not None:
        b = b.add_extension(idp, True)
    crl = b.sign(key, hashes.SHA256())
    open("%s/%s.der" % (out, name), "wb").write(crl.public_bytes(serialization.Encoding.DER))
def entry(serial, when, *exts):
    r = x509.RevokedCertificateBuilder().serial_number(serial).revocation_date(when)
    for e in exts:
        r = r.add_extension(e, False)
    return r.build()
issuer = x509.Name([x509.NameAttribute(NameOID.COUNTRY_NAME, "KR"),
                    x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Other"),
                    x509.NameAttribute(NameOID.COMMON_NAME, "other")])
build("py_entries", [
    entry(0x80, now, x509.InvalidityDate(datetime.datetime(2025, 12, 31, 23, 59, 59)),
          x509.CRLReason(x509.ReasonFlags.superseded)),
    entry(0x0102, now, x509.CertificateIssuer([x509.DirectoryName(issuer)])),
    entry(0x0103, now, x509.CertificateIssuer([x509.UniformResourceIdentifier("http://x/")])),
    entry(0x0104, now + datetime.timedelta(seconds=1)),
])
def idp(**kw):
    args = dict(full_name=None, relative_name=None, only_contains_user_certs=False,
                only_contains_ca_certs=False, only_some_reasons=None, indirect_crl=False,
                only_contains_attribute_certs=False)
    args.update(kw)
    return x509.IssuingDistributionPoint(**args)
build("py_idp_match", [], idp(full_name=[x509.UniformResourceIdentifier("http://crl.example.kr:8080/ca.crl")],
                              only_contains_user_certs=True))
build("py_idp_other", [], idp(full_name=[x509.UniformResourceIdentifier("http://elsewhere/ca.crl")]))
build("py_idp_ca_only", [], idp(only_contains_ca_certs=True))
build("py_idp_attr_only", [], idp(only_contains_attribute_certs=True))
# Authority key identifiers naming another issuer, or the right one with
# another serial number.
build("py_aki_other_issuer", [], aki=x509.AuthorityKeyIdentifier(
    None, [x509.DirectoryName(issuer)], ca.serial_number))
build("py_aki_other_serial", [], aki=x509.AuthorityKeyIdentifier(
    None, [x509.DirectoryName(ca.issuer)], ca.serial_number + 1))
PY

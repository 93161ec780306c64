#!/usr/bin/env bash
# Makes the certificates and CRLs the certificate and CRL facade tests read,
# with openssl's own CA: two CAs (one the other's stranger), user
# certificates with and without certificate policies and CRL distribution
# points, an expired one and one with a negative serial number, CRLs made by
# `openssl ca -gencrl`, and CRLs of python3-cryptography's builder under the
# first CA's key whose times or entries openssl ca cannot set (stale, not
# yet valid, issued before a certificate, entries with extensions or
# revoked after thisUpdate). Beside them: openssl's view of each
# certificate (x509 -dates -serial -issuer -subject -ext) and its
# revocation verdicts (verify -crl_check), and python3-cryptography's
# reading of each CRL. Also time-stamp tokens of `openssl ts -reply` under
# a TSA of the first CA, with openssl's text of each, and a certificate of
# the first CA whose subjectAltName carries identity data (an identifyData
# otherName) with a VID hashlib computed over a fresh random number.
#
#   make_cert_facade_fixtures.sh <output folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work"

ca() {
  # ca <name> <subject>
  local name=$1 subject=$2
  mkdir -p "$name/new"
  : > "$name/index.txt"
  echo 1000 > "$name/serial"
  echo 01 > "$name/crlnumber"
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
[any]
commonName = supplied
[crl_ext]
authorityKeyIdentifier = keyid:always
[full]
basicConstraints = CA:FALSE
certificatePolicies = 1.2.410.200004.5.2.1.2, 1.2.410.200004.5.2.1.1
crlDistributionPoints = URI:http://crl.example.kr:8080/cdp/$name.crl, URI:ldap://ldap.example.kr/cn=CRL1
[nopolicy]
basicConstraints = CA:FALSE
crlDistributionPoints = URI:http://crl.example.kr:8080/cdp/$name.crl
[nodp]
basicConstraints = CA:FALSE
certificatePolicies = 1.2.410.200004.5.2.1.1
[req]
distinguished_name = dn
[dn]
[ca_ext]
basicConstraints = critical, CA:TRUE
subjectKeyIdentifier = hash
keyUsage = critical, keyCertSign, cRLSign
CNF
  "$OPENSSL" req -x509 -newkey rsa:2048 -nodes -keyout "$name/key.pem" -subj "$subject" \
    -config "$name/ca.cnf" -extensions ca_ext -days 60 -out "$name/ca.pem" 2>/dev/null
}
ca ca1 "/C=KR/O=Facade Org/CN=ca1"
ca ca2 "/C=KR/O=Other Org/CN=ca2"
# An issuer whose DN text holds "o=" inside another component's value and
# ends in its organisation: "cn=ca3,ou=xo=y,o=Last Org".
ca ca3 "/O=Last Org/OU=xo=y/CN=ca3"

"$OPENSSL" req -new -newkey rsa:2048 -nodes -keyout user.key -subj "/CN=user" -out user.csr 2>/dev/null
issue() {
  # issue <ca> <name> <extensions> [openssl ca options]
  local ca=$1 name=$2 ext=$3
  shift 3
  "$OPENSSL" ca -batch -config "$ca/ca.cnf" -extensions "$ext" -in user.csr -out "$name.pem" -notext "$@" 2>/dev/null
}
issue ca1 good full
issue ca1 revoked full
issue ca1 nopolicy nopolicy
issue ca1 nodp nodp
issue ca1 expired full -startdate 20200701000000Z -enddate 20210101000000Z
issue ca2 stranger full
issue ca3 lastorg nodp
# A negative serial number (-129, octets FF 7F), which openssl writes when
# asked and revokes through the CA's database like any other.
"$OPENSSL" x509 -req -in user.csr -CA ca1/ca.pem -CAkey ca1/key.pem -set_serial -129 -days 30 \
  -extfile ca1/ca.cnf -extensions full -out negative.pem 2>/dev/null
"$OPENSSL" ca -config ca1/ca.cnf -revoke revoked.pem -crl_reason keyCompromise 2>/dev/null
printf 'R\t%s\t%s\t-81\tunknown\t/CN=user\n' 301231000000Z 250101000000Z >> ca1/index.txt
"$OPENSSL" ca -gencrl -config ca1/ca.cnf -out crl1.pem 2>/dev/null
"$OPENSSL" ca -gencrl -config ca2/ca.cnf -out crl2.pem 2>/dev/null

for c in crl1 crl2; do "$OPENSSL" crl -in $c.pem -outform DER -out "../$c.der"; done
# The first CA's CRL with its outer signatureAlgorithm changed (SHA-256 and
# SHA-1 with RSA swapped), the TBSCertList and the signature untouched, and
# openssl's verdict on the good certificate under it: "refused" expected.
"$PYTHON" "$here/../../VELDLib/WQProcess/tests/change_crl_algorithm.py" ../crl1.der ../crl1_outer_alg.der
"$OPENSSL" crl -inform DER -in ../crl1_outer_alg.der -out crl1_outer_alg.pem
if "$OPENSSL" verify -crl_check -CAfile ca1/ca.pem -CRLfile crl1_outer_alg.pem good.pem >/dev/null 2>&1; then
  echo accepted > ../crl1_outer_alg.verdict
else
  echo refused > ../crl1_outer_alg.verdict
fi
for c in ca1 ca2; do "$OPENSSL" x509 -in $c/ca.pem -outform DER -out "../$c.der"; done
for u in good revoked nopolicy nodp expired stranger negative lastorg; do
  "$OPENSSL" x509 -in $u.pem -outform DER -out "../$u.der"
  "$OPENSSL" x509 -in $u.pem -noout -dates -serial -issuer -subject -nameopt RFC2253 \
    -ext certificatePolicies,crlDistributionPoints > "../$u.x509.txt"
done
# openssl's revocation verdicts under the first CA's CRL: 0 good, 1 revoked.
for u in good revoked negative; do
  if verdict=$("$OPENSSL" verify -crl_check -CAfile ca1/ca.pem -CRLfile crl1.pem $u.pem 2>&1); then
    echo 0 > "../$u.verdict"
  else
    # Any failure but revocation is a broken fixture, not a verdict. A
    # here-string, not a pipe: grep -q leaving early must not fail the script.
    grep -q "certificate revoked" <<< "$verdict"
    echo 1 > "../$u.verdict"
  fi
done

# A time-stamp authority (time-stamping purpose, critical) under the first
# CA, and tokens of `openssl ts -reply -token_out` over one message: without
# a fraction of a second in genTime, with up to three digits, with a
# fraction that starts with a zero, and without a nonce. openssl's own text of each token is
# written beside it.
cat > tsa.cnf <<CNF
[tsa_ext]
basicConstraints = CA:FALSE
extendedKeyUsage = critical, timeStamping
certificatePolicies = 1.2.410.200004.5.2.1.1
[tsa]
default_tsa = tsa_default
[tsa_default]
serial = tsaserial
crypto_device = builtin
signer_cert = tsa.pem
signer_key = tsa.key
signer_digest = sha256
default_policy = 1.2.410.200004.99.1
other_policies = 1.2.410.200004.99.2
digests = sha1, sha256
accuracy = secs:1, millisecs:500
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha1
CNF
"$OPENSSL" req -new -newkey rsa:2048 -nodes -keyout tsa.key -subj "/CN=tsa" -out tsa.csr 2>/dev/null
"$OPENSSL" ca -batch -config ca1/ca.cnf -extfile tsa.cnf -extensions tsa_ext -in tsa.csr -out tsa.pem -notext 2>/dev/null
"$OPENSSL" x509 -in tsa.pem -outform DER -out ../tsa.der
echo 0A > tsaserial
printf 'a message to stamp' > message.txt
"$OPENSSL" ts -query -data message.txt -sha256 -cert -out query.tsq 2>/dev/null
"$OPENSSL" ts -query -data message.txt -sha256 -cert -no_nonce -out query_no_nonce.tsq 2>/dev/null
token() {
  # token <name> <digits> [query]: a token, and openssl's text of it
  sed "s/^ess_cert_id_alg.*/&\nclock_precision_digits = $2/" tsa.cnf > tsa_$2.cnf
  "$OPENSSL" ts -reply -config tsa_$2.cnf -queryfile "${3:-query.tsq}" -token_out -out "../$1.der" 2>/dev/null
  "$OPENSSL" ts -reply -token_in -in "../$1.der" -text > "../$1.txt" 2>/dev/null
}
token token_plain 0
token token_fraction 3
# A query without a nonce gives a token without one.
token token_no_nonce 0 query_no_nonce.tsq
# A fraction written with a leading zero (".05"), which openssl writes when
# the clock's milliseconds fall below 100: asked until one does.
for attempt in $(seq 1 400); do
  token token_lead0 2
  if grep -Eq "^Time stamp: .*:[0-9][0-9]\.0" ../token_lead0.txt; then break; fi
  if [ "$attempt" = 400 ]; then echo "no token with a leading-zero fraction" >&2; exit 1; fi
done
"$OPENSSL" dgst -sha256 -r message.txt | cut -d" " -f1 > ../message.sha256

# The identity data: VID = SHA-1(SHA-1(DER HashContent { PrintableString
# IDN, BIT STRING R })) in an IdentifyData { realName, userInfo { id-VID } },
# written into the otherName through openssl's config sections. The IDN and
# R that went in are kept beside the certificate (vid.values).
"$PYTHON" - vid.cnf ../vid.values <<'PY'
import sys, os, hashlib
def tlv(tag, body):
    assert len(body) < 128
    return bytes([tag, len(body)]) + body
idn, r = "8501011234567", os.urandom(20)
content = tlv(0x30, tlv(0x13, idn.encode()) + tlv(0x03, b"\0" + r))
digest = hashlib.sha1(hashlib.sha1(content).digest()).digest()
open(sys.argv[1], "w").write("""[vid_ext]
basicConstraints = CA:FALSE
subjectAltName = otherName:1.2.410.200004.10.1.1;SEQUENCE:identify
[identify]
realName = FORMAT:UTF8,UTF8:holder
userInfo = SEQUENCE:identify_info
[identify_info]
attr = SEQUENCE:identify_attr
[identify_attr]
type = OID:1.2.410.200004.10.1.1.1
value = SEQUENCE:vid
[vid]
hashAlg = SEQUENCE:vid_alg
virtualID = EXPLICIT:0,FORMAT:HEX,OCTETSTRING:%s
[vid_alg]
alg = OID:sha1
""" % digest.hex())
open(sys.argv[2], "w").write("idn=%s\nr=%s\n" % (idn, r.hex()))
PY
"$OPENSSL" ca -batch -config ca1/ca.cnf -extfile vid.cnf -extensions vid_ext -in user.csr -out vid.pem -notext 2>/dev/null
"$OPENSSL" x509 -in vid.pem -outform DER -out ../vid.der

"$PYTHON" - ca1/key.pem ca1/ca.pem .. <<'PY'
import sys, datetime
from cryptography import x509
from cryptography.x509.oid import NameOID
from cryptography.hazmat.primitives import hashes, serialization
key = serialization.load_pem_private_key(open(sys.argv[1], "rb").read(), None)
ca = x509.load_pem_x509_certificate(open(sys.argv[2], "rb").read())
out = sys.argv[3]
now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
day = datetime.timedelta(days=1)
aki = x509.AuthorityKeyIdentifier.from_issuer_public_key(key.public_key())
def build(name, last, nxt, entries=()):
    b = (x509.CertificateRevocationListBuilder().issuer_name(ca.subject)
         .last_update(last).next_update(nxt)
         .add_extension(x509.CRLNumber(9), False).add_extension(aki, False))
    for e in entries:
        b = b.add_revoked_certificate(e)
    crl = b.sign(key, hashes.SHA256())
    open("%s/%s.der" % (out, name), "wb").write(crl.public_bytes(serialization.Encoding.DER))
def entry(serial, when, *exts):
    r = x509.RevokedCertificateBuilder().serial_number(serial).revocation_date(when)
    for e in exts:
        r = r.add_extension(e, False)
    return r.build()
build("crl_stale", now - 10 * day, now - day)
build("crl_future", now + day, now + 8 * day)
build("crl_before_cert", now - 2 * day, now + 7 * day)
other = x509.Name([x509.NameAttribute(NameOID.COUNTRY_NAME, "KR"),
                   x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Other"),
                   x509.NameAttribute(NameOID.COMMON_NAME, "other")])
# A summer and a winter instant, so New York's offset differs between them.
summer = datetime.datetime(2025, 7, 1, 12, 0, 0, tzinfo=datetime.timezone.utc)
winter = datetime.datetime(2025, 1, 15, 3, 4, 5, tzinfo=datetime.timezone.utc)
build("crl_entries", now, now + 7 * day, [
    entry(0x0A, summer, x509.CRLReason(x509.ReasonFlags.key_compromise),
          x509.InvalidityDate(winter.replace(tzinfo=None)),
          x509.CertificateIssuer([x509.DirectoryName(other)])),
    entry(0xFF01, winter),
])
build("crl_bad_entry", now, now + 7 * day, [entry(0x0B, summer), entry(0x0C, now + day)])
PY

# python3-cryptography's reading of the CRLs the summaries are checked on
# (not the first CA's: cryptography refuses its negative serial number):
# version, signature OID, times (seconds since 1970), and one line per
# entry: serial hex, revocation time, reason, invalidity time, issuer.
"$PYTHON" - .. crl2 crl_entries <<'PY'
import sys, calendar, warnings
from cryptography import x509
warnings.simplefilter("ignore")  # the naive-datetime properties serve every version
# RFC 5280's reason codes (cryptography's enum order is not theirs).
codes = {x509.ReasonFlags.unspecified: 0, x509.ReasonFlags.key_compromise: 1,
         x509.ReasonFlags.ca_compromise: 2, x509.ReasonFlags.affiliation_changed: 3,
         x509.ReasonFlags.superseded: 4, x509.ReasonFlags.cessation_of_operation: 5,
         x509.ReasonFlags.certificate_hold: 6, x509.ReasonFlags.remove_from_crl: 8,
         x509.ReasonFlags.privilege_withdrawn: 9, x509.ReasonFlags.aa_compromise: 10}
out = sys.argv[1]
def secs(t):
    return calendar.timegm(t.utctimetuple())
for name in sys.argv[2:]:
    crl = x509.load_der_x509_crl(open("%s/%s.der" % (out, name), "rb").read())
    lines = ["signature=" + crl.signature_algorithm_oid.dotted_string,
             "issuer=" + crl.issuer.rfc4514_string(),
             "this=%d" % secs(crl.last_update), "next=%d" % secs(crl.next_update),
             "count=%d" % len(list(crl))]
    for r in crl:
        reason, invalidity, issuer = 0, 0, ""
        for e in r.extensions:
            if isinstance(e.value, x509.CRLReason):
                reason = codes[e.value.reason]
            elif isinstance(e.value, x509.InvalidityDate):
                invalidity = calendar.timegm(e.value.invalidity_date.utctimetuple())
            elif isinstance(e.value, x509.CertificateIssuer):
                issuer = e.value[0].value.rfc4514_string()
        lines.append("entry=%x|%d|%d|%d|%s" % (r.serial_number, secs(r.revocation_date), reason,
                                               invalidity, issuer))
    open("%s/%s.fields" % (out, name), "w").write("\n".join(lines) + "\n")
PY

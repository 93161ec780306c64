#!/usr/bin/env bash
# Makes the names, general names, X.400 addresses and extension values the
# name and extension tests read, with tools we did not write: distinguished
# names and certificate extension values by `openssl req`, a CRL's issuing
# distribution point by `openssl ca -gencrl`, X.400 addresses, EDI party
# names and delta information by `openssl asn1parse -genconf`. The request key is made afresh on each run.
#
#   make_name_fixtures.sh <output folder>
#
# The output folder gets:
#   dn/<case>.der     the subject Name of a request made with -subj
#   dn/<case>.openssl.txt  OpenSSL's text of that Name, for some cases
#   ext/<case>/<oid>.der  the extension values of a certificate or CRL
#   x400/<case>.der   hand-built ORAddress, EDIPartyName, GeneralName and
#                     DeltaInformation values
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
rm -rf "$out"
mkdir -p "$out/dn" "$out/ext" "$out/x400" "$out/work"
cd "$out/work"

"$OPENSSL" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out key.pem 2>/dev/null

# The subject Name of a request: the fourth element of its DER (the outer
# SEQUENCE, the request info, its version, then the subject).
subject() {
  # subject <case> <string mask> <subject> [req options...]
  local name=$1 mask=$2 subj=$3
  shift 3
  # privateAttr names a private attribute type for names outside our table.
  printf 'oid_section = oids\n[oids]\nprivateAttr = 1.3.6.1.4.1.55555.7\n[req]\ndistinguished_name = dn\nstring_mask = %s\nutf8 = yes\n[dn]\n' \
    "$mask" > "$name.cnf"
  "$OPENSSL" req -new -key key.pem -config "$name.cnf" -utf8 -subj "$subj" "$@" -outform DER -out "$name.csr"
  local offset
  offset=$("$OPENSSL" asn1parse -inform DER -in "$name.csr" | awk -F: 'NR == 4 { gsub(/ /, "", $1); print $1 }')
  "$OPENSSL" asn1parse -inform DER -in "$name.csr" -strparse "$offset" -noout -out "../dn/$name.der"
}

# PrintableString where the value allows it, else UTF8String.
printable_or_utf8=MASK:0x2002
subject basic "$printable_or_utf8" "/C=KR/O=Org/OU=Dev/CN=Kim"
subject basic_utf8 utf8only "/C=KR/O=Org/OU=Dev/CN=Kim"
subject korean "$printable_or_utf8" "/C=KR/O=한국정보인증/CN=홍길동"
subject hanja "$printable_or_utf8" "/C=KR/O=韓國 ★ ㈜/CN=金大中"
subject inner_comma "$printable_or_utf8" "/C=KR/O=A, Inc./CN=Kim"
subject all_attributes "$printable_or_utf8" \
  "/C=KR/ST=Gyeonggi/L=Seongnam/street=1 Main St/O=Org/OU=Unit/title=Dr/SN=Kim/GN=Gil/initials=GD/generationQualifier=III/businessCategory=Gov/serialNumber=1234/dnQualifier=q1/DC=example/emailAddress=a@b.kr/CN=Name"
subject multivalued "$printable_or_utf8" "/C=KR/O=Org/OU=Dev+CN=Kim" -multivalue-rdn
# Values in the string types only other encoders choose.
subject bmp MASK:0x0800 "/C=KR/CN=홍길동"
subject teletex MASK:0x0004 "/C=KR/CN=a_b"
# Attribute types outside our table (organizationIdentifier, pseudonym, a
# private one), one of them in a multi-valued RDN, and how OpenSSL writes
# the name with every type as its dotted identifier, last RDN first.
subject outside_table "$printable_or_utf8" \
  "/C=KR/2.5.4.97=NTRKR-1234567/O=Org/privateAttr=a b+2.5.4.65=홍길동/CN=Kim" -multivalue-rdn
"$OPENSSL" req -inform DER -in outside_table.csr -noout -subject \
  -nameopt oid,utf8,sep_comma_plus,dn_rev | sed 's/^subject=//' > ../dn/outside_table.openssl.txt

# Extension values, cut out of self-signed certificates: every extension
# of the certificate made with the lines given goes to
# ext/<case>/<dotted identifier>.der.
extensions() {
  # extensions <case> <extension lines>
  local name=$1 lines=$2
  cat > "$name.cnf" <<CNF
[req]
distinguished_name = dn
string_mask = utf8only
utf8 = yes
[dn]
[ext]
$lines
[dirsect]
C = KR
O = Org
CN = Kim
[dp_full]
fullname = URI:http://crl.example/a.crl
reasons = keyCompromise, CACompromise
CRLissuer = dirName:dirsect
[dp_relative]
relativename = rdnsect
[rdnsect]
CN = crl1
[policy]
policyIdentifier = 1.2.410.200004.5.2.1.1
CPS.1 = "http://cps.example/cps.html"
userNotice.1 = @notice
[notice]
explicitText = "UTF8:이용자 고지"
organization = "Example Org"
noticeNumbers = 1, 2, 300
CNF
  "$OPENSSL" req -x509 -new -key key.pem -config "$name.cnf" -extensions ext -subj "/CN=ext" \
    -days 1 -outform DER -out "$name.crt"
  cut_extensions "$name.crt" "$name"
}

# cut_extensions <certificate or CRL, DER> <case>: its extension values.
cut_extensions() {
  mkdir -p "../ext/$2"
  "$PYTHON" - "$1" "../ext/$2" <<'PY'
import sys
from pyasn1.codec.der import decoder
from pyasn1_modules import rfc5280
data = open(sys.argv[1], "rb").read()
try:
    whole, _ = decoder.decode(data, asn1Spec=rfc5280.Certificate())
    extensions = whole["tbsCertificate"]["extensions"]
except Exception:
    whole, _ = decoder.decode(data, asn1Spec=rfc5280.CertificateList())
    extensions = whole["tbsCertList"]["crlExtensions"]
for ext in extensions:
    open("%s/%s.der" % (sys.argv[2], ext["extnID"]), "wb").write(bytes(ext["extnValue"]))
PY
}
extensions every_name "subjectAltName = otherName:1.2.410.200004.10.1.1;UTF8:kim,email:user@example.com,DNS:www.example.com,dirName:dirsect,URI:http://example.com/a,IP:192.0.2.7,IP:2001:db8::1,RID:1.2.3.4"
extensions key_usage "extendedKeyUsage = serverAuth,clientAuth,codeSigning,emailProtection,ipsecEndSystem,ipsecTunnel,ipsecUser,timeStamping,OCSPSigning,1.2.410.200004.10.1.2,anyExtendedKeyUsage"
extensions cdp_uri "crlDistributionPoints = URI:http://crl.example/a.crl"
extensions cdp_all "crlDistributionPoints = dp_full, dp_relative"
extensions policies "certificatePolicies = ia5org, @policy, 1.2.3.4"
extensions ca_path "basicConstraints = critical, CA:TRUE, pathlen:3"
extensions not_ca "basicConstraints = CA:FALSE"
extensions key_ids "subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always, issuer:always"

# A CRL with an issuing distribution point, from `openssl ca -gencrl`.
mkdir -p ca
touch ca/index.txt
echo 01 > ca/crlnumber
cat > ca.cnf <<'CNF'
[ca]
default_ca = test_ca
[test_ca]
database = ca/index.txt
crlnumber = ca/crlnumber
certificate = key_ids.crt
private_key = key.pem
default_md = sha256
default_crl_days = 30
[idp_ext]
issuingDistributionPoint = critical, @idp
[idp]
fullname = URI:http://crl.example/a.crl
onlysomereasons = keyCompromise, CACompromise
onlyuser = TRUE
indirectCRL = TRUE
CNF
"$OPENSSL" x509 -inform DER -in key_ids.crt -out key_ids.pem
sed -i 's/^certificate = key_ids.crt$/certificate = key_ids.pem/' ca.cnf
"$OPENSSL" ca -batch -config ca.cnf -gencrl -crlexts idp_ext -out idp.crl 2> /dev/null
"$OPENSSL" crl -in idp.crl -outform DER -out idp_crl.der
cut_extensions idp_crl.der idp_crl

# X.400 addresses and EDI party names, every part present, in the tagging
# our records write (the x400Address and ediPartyName alternatives EXPLICIT).
cat > x400.cnf <<'CNF'
[oraddress_body]
standard = SEQUENCE:standard
domain = SEQUENCE:domain_attributes
extension = SET:extension_attributes
[standard]
country = EXPLICIT:1A,PRINTABLESTRING:KR
admd = EXPLICIT:2A,NUMERICSTRING:123
network = IMPLICIT:0,NUMERICSTRING:0123456789
terminal = IMPLICIT:1,PRINTABLESTRING:term-1
prmd = EXPLICIT:2,PRINTABLESTRING:private
organization = IMPLICIT:3,PRINTABLESTRING:Org
numeric_user = IMPLICIT:4,NUMERICSTRING:42
personal = IMPLICIT:5,SET:personal
units = IMPLICIT:6,SEQUENCE:units
[personal]
surname = IMPLICIT:0,PRINTABLESTRING:Kim
given = IMPLICIT:1,PRINTABLESTRING:Gil
initials = IMPLICIT:2,PRINTABLESTRING:GD
generation = IMPLICIT:3,PRINTABLESTRING:III
[units]
unit1 = PRINTABLESTRING:Dev
unit2 = PRINTABLESTRING:Ops
[domain_attributes]
attribute = SEQUENCE:domain_attribute
[domain_attribute]
type = PRINTABLESTRING:type
value = PRINTABLESTRING:value
[extension_attributes]
attribute = SEQUENCE:extension_attribute
[extension_attribute]
type = IMPLICIT:0,INTEGER:5
value = EXPLICIT:1,INTEGER:7
[small_body]
standard = SEQUENCE:small_standard
[small_standard]
country = EXPLICIT:1A,NUMERICSTRING:450
organization = IMPLICIT:3,PRINTABLESTRING:Org
[edi_body]
assigner = EXPLICIT:0,UTF8String:assigner
party = EXPLICIT:1,PRINTABLESTRING:party
[edi_party_only_body]
party = EXPLICIT:1,BMPSTRING:party
[delta_body]
location = IMPLICIT:6,IA5STRING:http://crl.example/delta.crl
next = GENERALIZEDTIME:20300101120000Z
CNF
# genconf <case> <top element>: the sections above under one top element.
genconf() {
  { echo "asn1 = $2"; cat x400.cnf; } > "$1.cnf"
  "$OPENSSL" asn1parse -genconf "$1.cnf" -noout -out "../x400/$1.der"
}
genconf oraddress SEQUENCE:oraddress_body
genconf small SEQUENCE:small_body
genconf gn_x400 EXPLICIT:3,SEQUENCE:oraddress_body
genconf edi SEQUENCE:edi_body
genconf edi_party_only SEQUENCE:edi_party_only_body
genconf gn_edi EXPLICIT:5,SEQUENCE:edi_body
genconf delta SEQUENCE:delta_body
cd ..
rm -rf work

#!/usr/bin/env bash
# Makes what the toolkit and shim tests need beyond the shared test PKI and
# the time-stamp splice fixtures, with the openssl command line: a chain
# through an intermediate CA, a version 1 certificate, and time-stamp tokens
# issued at chosen moments (the clock set by faketime) by the splice
# fixtures' TSA. Nothing here is the key of any real party.
#
#   make_toolkit_fixtures.sh <output folder> <test PKI folder> <stamp fixtures folder>
#
# Layout of the output folder:
#   chain/inter.pem       an intermediate CA under the test PKI's root
#   chain/leaf.der        a signing certificate under it, with authority
#                         information access, CRL distribution points and a
#                         policy
#   chain/v1.der          a version 1 certificate (no extensions) under the root
#   data.bin              the stamped data
#   tok/<name>.der        a token over data.bin issued at the time on the
#                         line "<name> <YYYY-MM-DD hh:mm:ss>" of tok/times (UTC)
#   tok/bare.der          a token without nonce and TSA name, issued now
#   tok/nocert.der        a token without the TSA's certificate, issued now
set -euo pipefail
out=${1:?output folder}
pki=${2:?test PKI folder}
stamp=${3:?stamp fixtures folder}
OPENSSL=${OPENSSL:-openssl}
rm -rf "$out"
mkdir -p "$out"/{chain,tok,work}
cd "$out"

cat > work/ext.cnf <<'CNF'
[inter]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[leaf]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=1.2.410.200004.5.2.1.1
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
authorityInfoAccess=caIssuers;URI:http://ca.example/inter.der,OCSP;URI:http://ocsp.example/
crlDistributionPoints=URI:http://ca.example/inter.crl
CNF
newkey() { "$OPENSSL" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

# issue <name> <subject> <CA certificate> <CA key> <serial> <output> [extension section]
issue() {
  local name=$1 subject=$2 ca=$3 cakey=$4 serial=$5 output=$6 section=${7:-}
  local ext=()
  [ -n "$section" ] && ext=(-extfile work/ext.cnf -extensions "$section")
  newkey "work/$name.key"
  "$OPENSSL" req -new -key "work/$name.key" -subj "$subject" -out "work/$name.csr"
  "$OPENSSL" x509 -req -in "work/$name.csr" -CA "$ca" -CAkey "$cakey" -set_serial "$serial" -days 60 -sha256 \
    "${ext[@]}" -out "$output" 2>/dev/null
}
issue inter "/C=KR/O=TestCA/CN=Test Intermediate CA" "$pki/ca/root.pem" "$pki/ca/root.key.pem" 0x2001 \
  chain/inter.pem inter
issue leaf "/C=KR/O=TestCA/OU=corporation/CN=chain user" chain/inter.pem work/inter.key 0x3001 work/leaf.pem leaf
issue v1 "/C=KR/O=TestCA/CN=plain user" "$pki/ca/root.pem" "$pki/ca/root.key.pem" 0x4001 work/v1.pem
for c in leaf v1; do "$OPENSSL" x509 -in "work/$c.pem" -outform DER -out "chain/$c.der"; done
# The version 1 certificate must really be one, or its test proves nothing.
"$OPENSSL" x509 -inform DER -in chain/v1.der -noout -text | grep -q 'Version: 1 (0x0)'

# The splice fixtures' TSA as they configured it, with a serial file of our
# own, and a section "bare" that names no TSA, gives no accuracy or ordering
# and has a policy of its own.
sed "s|^serial = .*|serial = $out/work/tsaserial|" "$stamp/work/tsa.cnf" > work/tsa.cnf
{
  echo "[bare]"
  sed -n '/^\[tsa1\]/,/^\[/{/^\[/d;p;}' work/tsa.cnf |
    sed -e 's/^default_policy = .*/default_policy = 1.2.3.4.2/' -e 's/^tsa_name = .*/tsa_name = no/' \
        -e '/^accuracy/d' -e '/^ordering/d'
} >> work/tsa.cnf
grep -q '^tsa_name = no' work/tsa.cnf
echo 1000 > work/tsaserial
printf 'Data stamped for the toolkit tests.\n' > data.bin

cat > tok/times <<'TIMES'
before_pivot 2012-07-13 07:04:59
at_pivot 2012-07-13 07:05:00
after_pivot 2013-01-01 00:00:00
leap_march 2012-03-01 05:00:00
plain_march 2011-03-01 05:00:00
new_year 2012-01-01 03:00:00
century_march 2000-03-01 03:00:00
TIMES
"$OPENSSL" ts -query -data data.bin -sha256 -cert -out work/q.tsq 2>/dev/null
while read -r name day time; do
  # An absolute time after -f stops the clock there.
  TZ=UTC faketime -f "$day $time" "$OPENSSL" ts -reply -config work/tsa.cnf -queryfile work/q.tsq \
    -token_out -out "tok/$name.der" 2>/dev/null
  # The clock must have been what we asked for.
  "$OPENSSL" ts -reply -in "tok/$name.der" -token_in -text 2>/dev/null |
    grep -q "^Time stamp: $(TZ=UTC date -d "$day $time" '+%b %e %H:%M:%S %Y') GMT"
done < tok/times
"$OPENSSL" ts -query -data data.bin -sha256 -cert -no_nonce -out work/bare.tsq 2>/dev/null
"$OPENSSL" ts -reply -config work/tsa.cnf -section bare -queryfile work/bare.tsq -token_out -out tok/bare.der 2>/dev/null
"$OPENSSL" ts -query -data data.bin -sha256 -out work/nocert.tsq 2>/dev/null
"$OPENSSL" ts -reply -config work/tsa.cnf -queryfile work/nocert.tsq -token_out -out tok/nocert.der 2>/dev/null
"$OPENSSL" ts -verify -data data.bin -in tok/nocert.der -token_in -CAfile "$stamp/ca.pem" \
  -untrusted "$stamp/work/tsa.pem" >/dev/null 2>&1
for t in tok/*.der; do
  [ "$t" = tok/nocert.der ] && continue
  "$OPENSSL" ts -verify -data data.bin -in "$t" -token_in -CAfile "$stamp/ca.pem" >/dev/null 2>&1
done
echo "toolkit fixtures in $out"

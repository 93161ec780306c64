#!/usr/bin/env bash
# Makes two test time-stamp authorities with the openssl command line and
# PDFs that carry their document time-stamps. Nothing here is the key of any
# real party; everything is made afresh on every run.
#
#   make_tsa_fixtures.sh <output folder>
#
# Layout of the output folder:
#   roots/root1.pem, roots/root1.der   the root of TSA 1 (certificate number 1)
#   roots/root2.pem                    the root of TSA 2 (certificate number 2)
#   tsa1/, tsa2/                       the authorities (certificate, key, openssl ts config)
#   pdf/plain.pdf        a page without a time-stamp
#   pdf/stamped.pdf      a page time-stamped by TSA 1 (with .covered and .token beside it)
#   pdf/tampered.pdf     stamped.pdf with one covered byte changed
#   pdf/appended.pdf     stamped.pdf with bytes added after it
#   pdf/badsig.pdf       stamped.pdf with the TSA's signature value changed
#   pdf/foreign.pdf      a page time-stamped by TSA 2
#   pdf/gap.pdf          a time-stamp whose byte range leaves out more than its contents
#   qtsa.conf            settings naming roots 1 and 2 and the store folder store/
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"/{roots,tsa1,tsa2,pdf,store}
cd "$out"

for n in 1 2; do
  "$OPENSSL" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "roots/root$n.key" -out "roots/root$n.pem" \
    -days 3650 -subj "/C=KR/O=Test TSA Root $n/CN=Test TSA Root $n" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  "$OPENSSL" x509 -in "roots/root$n.pem" -outform DER -out "roots/root$n.der"
  "$OPENSSL" req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "tsa$n/tsa.key" -out "tsa$n/tsa.csr" \
    -subj "/C=KR/O=Test TSA $n/CN=Test Time-Stamp Authority $n" 2>/dev/null
  printf 'extendedKeyUsage=critical,timeStamping\nkeyUsage=critical,digitalSignature\nbasicConstraints=CA:FALSE\n' \
    > "tsa$n/ext.cnf"
  "$OPENSSL" x509 -req -in "tsa$n/tsa.csr" -CA "roots/root$n.pem" -CAkey "roots/root$n.key" -CAcreateserial \
    -days 3650 -extfile "tsa$n/ext.cnf" -out "tsa$n/tsa.pem" 2>/dev/null
  echo 01 > "tsa$n/serial"
  cat > "tsa$n/ts.cnf" <<CNF
[ tsa$n ]
dir = $out/tsa$n
serial = \$dir/serial
crypto_device = builtin
signer_cert = \$dir/tsa.pem
signer_key = \$dir/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.55555.7.$n
digests = sha256, sha1
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CNF
done

stamp() { python3 "$HERE/stamp_pdf.py" "$@"; }
stamp pdf/plain.pdf tsa1/ts.cnf tsa1 --no-stamp
stamp pdf/stamped.pdf tsa1/ts.cnf tsa1
stamp pdf/foreign.pdf tsa2/ts.cnf tsa2
stamp pdf/gap.pdf tsa1/ts.cnf tsa1 --gap 5

python3 - <<'PY'
data = open("pdf/stamped.pdf", "rb").read()
at = data.index(b"(Issued document)")
open("pdf/tampered.pdf", "wb").write(data[:at + 3] + b"x" + data[at + 4:])
open("pdf/appended.pdf", "wb").write(data + b"% added after the time-stamp\n")
token = open("pdf/stamped.pdf.token", "rb").read()
hexed = token.hex().upper().encode()
start = data.index(b"/Contents <") + len(b"/Contents <")
assert data[start:start + len(hexed)] == hexed
# The signature value is the token's last field: change its last byte.
last = start + len(hexed) - 2
flipped = b"%02X" % (int(data[last:last + 2], 16) ^ 0x01)
open("pdf/badsig.pdf", "wb").write(data[:last] + flipped + data[last + 2:])
PY

cat > qtsa.conf <<CNF
[RootCertificates]
1=$out/roots/root1.der
2=$out/roots/root2.pem
[Store]
Folder=$out/store
CNF

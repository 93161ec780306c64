#!/usr/bin/env bash
# Makes the time-stamp answers and tokens the time-stamp tests read: a small
# CA, a TSA certificate under it whose extendedKeyUsage is timeStamping
# (and others with serverAuth only, with none, and a second TSA), answers
# of `openssl ts -reply` (a full one with accuracy, ordering, the TSA's name
# and a two-digit fraction over a SHA-1 query; a plain one over SHA-256
# without nonce; one without certificates; a refusal of an unknown policy)
# with their bare tokens, openssl's field print-outs (`ts -reply -text`, also
# of the hand-made token_hand.der) and
# openssl's verdicts (`ts -verify -CAfile`, verdict_<name>.txt: OK or
# FAILED), then the hand-made tokens and answers of craft_timestamp.py.
# Keys are throwaway.
#
#   make_timestamp_fixtures.sh <output folder>
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work"

cat > tsa.cnf <<'CNF'
[req]
distinguished_name = dn
[dn]
[ca_ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
[tsa_ext]
basicConstraints = CA:FALSE
extendedKeyUsage = critical,timeStamping
[serverauth_ext]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
[noeku_ext]
basicConstraints = CA:FALSE
[tsa]
default_tsa = full
[full]
dir = .
serial = $dir/tsaserial
crypto_device = builtin
signer_cert = tsa.pem
certs = tsa.pem
signer_key = tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
other_policies = 1.2.3.4.5.6
digests = sha1, sha256
accuracy = secs:1, millisecs:500, microsecs:100
clock_precision_digits = 2
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
[plain]
dir = .
serial = $dir/tsaserial
crypto_device = builtin
signer_cert = tsa.pem
certs = tsa.pem
signer_key = tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
ordering = no
tsa_name = no
ess_cert_id_chain = no
CNF

"$OPENSSL" req -x509 -new -newkey rsa:2048 -nodes -keyout ca.key -subj "/C=KR/O=Trustline Test/CN=stamp CA" \
  -days 30 -config tsa.cnf -extensions ca_ext -out ca.pem 2>/dev/null
issue() {
  # issue <stem> <subject> <extension section>
  "$OPENSSL" req -new -newkey rsa:2048 -nodes -keyout "$1.key" -subj "$2" -config tsa.cnf -out "$1.csr" 2>/dev/null
  "$OPENSSL" x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -set_serial "$4" -days 30 \
    -extfile tsa.cnf -extensions "$3" -out "$1.pem" 2>/dev/null
}
issue tsa "/C=KR/O=Trustline Test/CN=test TSA" tsa_ext 0x1001
issue tsa_second "/C=KR/O=Trustline Test/CN=second TSA" tsa_ext 0x1002
issue tsa_serverauth "/C=KR/O=Trustline Test/CN=server" serverauth_ext 0x1003
issue tsa_noeku "/C=KR/O=Trustline Test/CN=no usage" noeku_ext 0x1004
"$OPENSSL" x509 -in ca.pem -outform DER -out ../ca.der
"$OPENSSL" x509 -in tsa.pem -outform DER -out ../tsa.der
printf 'stamped data' > data
cp data ../data

echo 0100 > tsaserial
"$OPENSSL" ts -query -data data -sha1 -cert -out full.tsq 2>/dev/null
"$OPENSSL" ts -query -data data -sha256 -cert -no_nonce -out plain.tsq 2>/dev/null
"$OPENSSL" ts -query -data data -sha256 -out nocerts.tsq 2>/dev/null
"$OPENSSL" ts -query -data data -sha256 -cert -tspolicy 1.2.3.4.99 -out policy.tsq 2>/dev/null
"$OPENSSL" ts -reply -config tsa.cnf -section full -queryfile full.tsq -out ../tsr_full.der 2>/dev/null
"$OPENSSL" ts -reply -config tsa.cnf -section plain -queryfile plain.tsq -out ../tsr_plain.der 2>/dev/null
"$OPENSSL" ts -reply -config tsa.cnf -section plain -queryfile nocerts.tsq -out ../tsr_nocerts.der 2>/dev/null
"$OPENSSL" ts -reply -config tsa.cnf -section full -queryfile policy.tsq -out ../tsr_policy.der 2>/dev/null
for name in full plain nocerts policy; do
  "$OPENSSL" ts -reply -in "../tsr_$name.der" -text -out "../tsr_$name.txt" 2>/dev/null
done
for name in full plain nocerts; do
  "$OPENSSL" ts -reply -in "../tsr_$name.der" -token_out -out "../token_$name.der" 2>/dev/null
done
cp ../token_full.der token_full.der

"$PYTHON" "$here/craft_timestamp.py" . ..
"$OPENSSL" ts -reply -token_in -in ../token_hand.der -token_out -text -out ../token_hand.txt 2>/dev/null

# openssl's verdict on every answer and token, the CA as the only anchor.
verdict() {
  # verdict <file> <ts -verify input options>
  if "$OPENSSL" ts -verify -data data "${@:2}" -CAfile ca.pem >/dev/null 2>&1; then
    echo OK > "../verdict_$1.txt"
  else
    echo FAILED > "../verdict_$1.txt"
  fi
}
for f in ../tsr_*.der; do
  name=$(basename "$f" .der)
  verdict "$name" -in "$f"
done
for f in ../token_*.der; do
  name=$(basename "$f" .der)
  verdict "$name" -token_in -in "$f"
done
cd "$out"
rm -rf "$out/work"

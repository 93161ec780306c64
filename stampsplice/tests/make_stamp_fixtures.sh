#!/usr/bin/env bash
# Makes the splice tests' signatures and tokens with the openssl command line:
# a test CA, two signers and a TSA, CMS signatures in DER and BER, and for
# each signature an RFC 3161 token over its first signer's signature value.
# Nothing here is the key of any real party; everything is made afresh.
#
#   make_stamp_fixtures.sh <output folder>
#
# Layout of the output folder:
#   msg.txt, ca.pem             the signed content, the CA every cert chains to
#   sd/<name>.der               signatures as ContentInfo
#   bare/<name>.der             the same SignedData without its ContentInfo, byte for byte
#   tok/<name>.der              a token over the first signer's signature of sd/<name>.der
#   sig/<name>.bin              that signature value
#   names                       the signature names, one per line
#     attached_der, detached_der, attached_noattr, detached_noattr: DER from openssl
#     attached_ber, attached_ber_noattr: BER (indefinite lengths, chunked content)
#     detached_ber: attached_ber with its content cut out
#     longlen: attached_der with a 4-octet length on its certificates field
#     two_signers: two SignerInfos
#   pair/<case>.without.der, pair/<case>.with.der (and bare/pair_<case>.*):
#     DER made by pyasn1 from attached_der or two_signers, before and after the
#     token of tok/<base>.der joins the first signer's unsigned attributes
#       none     no unsigned attributes before
#       between  a small and a large attribute before; the token sorts between
#       first    a large attribute before; the token sorts first
#       second   the second signer already holds a token
#   other/no_token.der          first signer with one unsigned attribute, not a token
#   other/empty_token.der       first signer with a token attribute of no value
#   other/no_signer.der         a certificates-only SignedData (no SignerInfo)
#   other/two_tokens.der        the large attribute of pair/first and one token
#                               attribute holding the tokens of attached_der and
#                               two_signers; other/token_a.der and
#                               other/token_b.der hold one of them each
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PY=/usr/bin/python3
HERE=$(cd "$(dirname "$0")" && pwd)
FIX="$PY $HERE/stamp_fixture.py"
# Python starts once per batch of fixture-tool commands.
batch() { $FIX - > /dev/null; }
rm -rf "$out"
mkdir -p "$out"/{sd,bare,tok,sig,pair,other,work}
cd "$out"

cat > work/ext.cnf <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[signer]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[tsa]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=critical,timeStamping
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF

{ printf '[req]\ndistinguished_name=dn\n[dn]\n'; cat work/ext.cnf; } > work/req.cnf
"$OPENSSL" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout work/ca.key -out ca.pem -days 30 \
  -subj "/C=KR/O=Stamp Test/CN=Stamp Test CA" -config work/req.cnf -extensions ca \
  2>/dev/null
issue() {  # name, subject, extension section, key algorithm options...
  local name=$1 subject=$2 section=$3
  shift 3
  "$OPENSSL" req -new -config work/req.cnf -newkey "$@" -nodes -keyout "work/$name.key" -out "work/$name.csr" -subj "$subject" 2>/dev/null
  "$OPENSSL" x509 -req -in "work/$name.csr" -CA ca.pem -CAkey work/ca.key -CAcreateserial -CAserial work/ca.srl \
    -days 30 -extfile work/ext.cnf -extensions "$section" -out "work/$name.pem" 2>/dev/null
}
issue signer1 "/C=KR/O=Stamp Test/CN=Signer One" signer rsa:2048
issue signer2 "/C=KR/O=Stamp Test/CN=Signer Two" signer ec -pkeyopt ec_paramgen_curve:P-256
issue tsa "/C=KR/O=Stamp Test/CN=Stamp Test TSA" tsa ec -pkeyopt ec_paramgen_curve:P-256

printf 'Document for the time-stamp splice tests.\r\n' > msg.txt

sign() {  # name, extra cms options...
  local name=$1
  shift
  "$OPENSSL" cms -sign -binary -in msg.txt -signer work/signer1.pem -inkey work/signer1.key \
    -outform DER -out "sd/$name.der" "$@"
}
sign attached_der -nodetach
sign detached_der
sign attached_noattr -nodetach -noattr
sign detached_noattr -noattr
sign attached_ber -nodetach -stream
sign attached_ber_noattr -nodetach -stream -noattr
sign two_signers -nodetach -signer work/signer2.pem -inkey work/signer2.key
batch <<'CMDS'
detach sd/attached_ber.der sd/detached_ber.der
longlen sd/attached_der.der sd/longlen.der
CMDS
names="attached_der detached_der attached_noattr detached_noattr attached_ber attached_ber_noattr detached_ber longlen two_signers"
for name in $names; do
  echo "bare sd/$name.der bare/$name.der"
  echo "signature sd/$name.der sig/$name.bin"
done | batch

# The BER fixtures must really be BER, or the tests would prove nothing.
"$OPENSSL" asn1parse -inform DER -in sd/attached_ber.der | grep 'l=inf' >/dev/null
"$OPENSSL" asn1parse -inform DER -in sd/detached_ber.der | grep 'l=inf' >/dev/null

cat > work/tsa.cnf <<CNF
[tsa]
default_tsa = tsa1
[tsa1]
serial = $out/work/tsaserial
crypto_device = builtin
signer_cert = $out/work/tsa.pem
certs = $out/ca.pem
signer_key = $out/work/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CNF
echo 01 > work/tsaserial

for name in $names; do
  # Every signature must verify as made, before the splice touches it.
  content=()
  case $name in detached_*) content=(-content msg.txt) ;; esac
  "$OPENSSL" cms -verify -noverify -binary -inform DER -in "sd/$name.der" "${content[@]}" -out /dev/null 2>/dev/null
  "$OPENSSL" ts -query -data "sig/$name.bin" -sha256 -cert -out work/q.tsq 2>/dev/null
  "$OPENSSL" ts -reply -config work/tsa.cnf -queryfile work/q.tsq -token_out -out "tok/$name.der" 2>/dev/null
  "$OPENSSL" ts -verify -data "sig/$name.bin" -in "tok/$name.der" -token_in -CAfile ca.pem \
    -untrusted work/tsa.pem >/dev/null 2>&1
done
printf '%s\n' $names > names

tst=1.2.840.113549.1.9.16.2.14
tok=tok/attached_der.der
pair() {  # case, base signature, signer, attributes before...
  local case=$1 base=$2 signer=$3
  shift 3
  echo "attrs sd/$base.der pair/$case.without.der $signer $*"
  echo "attrs pair/$case.without.der pair/$case.with.der 0 $tst=$tok"
  echo "bare pair/$case.without.der bare/pair_$case.without.der"
  echo "bare pair/$case.with.der bare/pair_$case.with.der"
}
{
  pair none attached_der 0
  pair between attached_der 0 "1.2.3.4.1=@1" "1.2.3.4.2=@3000"
  pair first attached_der 0 "1.2.3.4.2=@3000"
  pair second two_signers 1 "$tst=tok/two_signers.der"
  echo "attrs sd/attached_der.der other/no_token.der 0 1.2.3.4.1=@1"
  echo "attrs sd/attached_der.der other/empty_token.der 0 $tst=-"
  echo "attrs sd/attached_der.der other/two_tokens.der 0 1.2.3.4.2=@3000 $tst=$tok,tok/two_signers.der"
  echo "attrs sd/attached_der.der other/token_a.der 0 1.2.3.4.2=@3000 $tst=$tok"
  echo "attrs sd/attached_der.der other/token_b.der 0 1.2.3.4.2=@3000 $tst=tok/two_signers.der"
} | batch
"$OPENSSL" crl2pkcs7 -nocrl -certfile ca.pem -outform DER -out other/no_signer.der
for f in pair/*.der other/*token*.der; do
  "$OPENSSL" cms -verify -noverify -binary -inform DER -in "$f" -out /dev/null 2>/dev/null
done
echo "stamp fixtures in $out"

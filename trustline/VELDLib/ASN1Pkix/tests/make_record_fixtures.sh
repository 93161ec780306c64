#!/usr/bin/env bash
# Makes the certificates and CRLs the record tests read, with the openssl
# command line: version 1 and version 3 certificates over RSA and EC keys,
# one with many extensions and a validity past 2050, one from before 1970,
# and CRLs of a small CA with and without entries and extensions. Every key
# is made afresh on each run; nothing here is the key of any real party.
#
#   make_record_fixtures.sh <output folder>
#
# The output folder gets <name>.der for every certificate and CRL, and
# <name>.tbs.der beside it: the to-be-signed body cut out by
# `openssl asn1parse -strparse`, for comparing the records' re-encoding.
# It also keeps the CA's key (ca/key.pem) and public key (ca/public.pem),
# so that tests can sign bodies of their own and check signatures.
set -euo pipefail
out=${1:?output folder}
OPENSSL=${OPENSSL:-openssl}
PYTHON=${PYTHON:-python3}
rm -rf "$out"
mkdir -p "$out/work/ca/newcerts"
cd "$out/work"

"$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.key 2>/dev/null
"$OPENSSL" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.key 2>/dev/null
"$OPENSSL" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out ec384.key 2>/dev/null

cat > ext.cnf <<'CNF'
[req]
distinguished_name = dn
string_mask = utf8only
utf8 = yes
[dn]
[many]
basicConstraints = critical,CA:TRUE,pathlen:2
keyUsage = critical,digitalSignature,nonRepudiation,keyCertSign,cRLSign
extendedKeyUsage = serverAuth,clientAuth,timeStamping,1.2.410.200004.10.1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always,issuer:always
subjectAltName = @alt
issuerAltName = email:ca@example.com
crlDistributionPoints = URI:http://crl.example/a.crl,URI:ldap://dir.example/cn=CRL
authorityInfoAccess = OCSP;URI:http://ocsp.example/,caIssuers;URI:http://ca.example/ca.der
certificatePolicies = @policy,1.2.410.200004.5.2.1.2
nameConstraints = permitted;DNS:example.com,excluded;IP:10.0.0.0/255.0.0.0
policyConstraints = requireExplicitPolicy:1
inhibitAnyPolicy = 3
1.2.3.4.5 = critical,DER:30:03:02:01:07
[alt]
DNS.1 = www.example.com
DNS.2 = *.example.org
email.1 = user@example.com
IP.1 = 192.0.2.7
IP.2 = 2001:db8::1
URI.1 = https://example.com/path
RID.1 = 1.2.3.4
dirName.1 = altdn
otherName.1 = 1.2.410.200004.10.1.1;UTF8:kim
[altdn]
C = KR
O = Alt Org
[policy]
policyIdentifier = 1.2.410.200004.5.2.1.1
CPS.1 = "http://cps.example/cps.html"
userNotice.1 = @notice
[notice]
explicitText = "UTF8:이용자 고지"
organization = "Example Org"
noticeNumbers = 1,2,300
[ec]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
subjectKeyIdentifier = hash
[caext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[user]
basicConstraints = CA:FALSE
CNF

cut_tbs() {
  # The first component of the certificate or CRL, cut at its offset.
  local der=$1 offset
  offset=$("$OPENSSL" asn1parse -inform DER -in "$der" | awk -F: 'NR == 2 { gsub(/ /, "", $1); print $1 }')
  "$OPENSSL" asn1parse -inform DER -in "$der" -strparse "$offset" -noout -out "${der%.der}.tbs.der"
}

cert() {
  # cert <name> <key> <subject> <days> <extension section or ""> [openssl req options...]
  local name=$1 key=$2 subject=$3 days=$4 section=$5
  shift 5
  local ext=()
  if [[ -n $section ]]; then ext=(-config ext.cnf -extensions "$section"); else ext=(-config /dev/null); fi
  "$OPENSSL" req -x509 -new -key "$key" -subj "$subject" -days "$days" "${ext[@]}" -utf8 \
    -outform DER -out "../$name.der" "$@"
  cut_tbs "../$name.der"
}

# Version 1 (no extensions), RSA and EC.
cert v1_rsa rsa.key "/C=KR/O=Trustline Test/CN=v1 rsa" 30 "" -sha256 -set_serial 1
cert v1_ec ec.key "/CN=v1 ec" 365 "" -sha384 -set_serial 0x7f
# Version 3 with many extensions and a validity past 2050, a multi-valued
# RDN, a Korean UTF8String and a 20-octet serial number.
cert v3_rsa_many rsa.key "/C=KR/ST=Seoul/O=Trustline Test/OU=Records+CN=many extensions/CN=홍길동/emailAddress=hong@example.com" \
  12000 many -sha256 -set_serial 0x00aabbccddeeff00112233445566778899aabbcc
cert v3_ec_many ec384.key "/C=KR/O=Trustline Test/CN=ec many" 20000 many -sha384 -set_serial 2
cert v3_ec ec.key "/CN=ec leaf" 10 ec -sha256 -set_serial 0x80
# A serial number whose top bit is set without a sign octet: negative.
cert v3_negative_serial ec.key "/CN=negative serial" 10 ec -sha256 -set_serial -1234
# Valid in 1965: an instant before 1970 in UTCTime.
if command -v faketime > /dev/null; then
  faketime '1965-06-01 00:00:00' "$OPENSSL" req -x509 -new -key ec.key -subj "/CN=before 1970" \
    -days 30 -config /dev/null -outform DER -out ../v1_before_1970.der -set_serial 3
  cut_tbs ../v1_before_1970.der
else
  echo "faketime is required" >&2
  exit 1
fi

# A small CA and its CRLs.
cat > ca.cnf <<'CNF'
[ca]
default_ca = test_ca
[test_ca]
dir = ca
database = ca/index.txt
new_certs_dir = ca/newcerts
serial = ca/serial
certificate = ca/ca.pem
private_key = rsa.key
default_md = sha256
default_crl_days = 30
policy = anything
unique_subject = no
[anything]
commonName = supplied
[crlext]
authorityKeyIdentifier = keyid:always
issuerAltName = URI:http://ca.example/
CNF
# The same CA numbering its CRLs.
sed 's|^serial = ca/serial|serial = ca/serial\ncrlnumber = ca/crlnumber|' ca.cnf > ca_numbered.cnf
touch ca/index.txt
echo 1000 > ca/serial
"$OPENSSL" req -x509 -new -key rsa.key -subj "/C=KR/O=Trustline Test/CN=Test CRL CA" -days 365 \
  -config ext.cnf -extensions caext -out ca/ca.pem -set_serial 1
issue() {
  "$OPENSSL" req -new -key ec.key -subj "/CN=$1" -config /dev/null -out "ca/$1.csr"
  "$OPENSSL" ca -batch -config ca.cnf -extfile ext.cnf -extensions user -days 30 \
    -in "ca/$1.csr" -out "ca/$1.pem" 2> /dev/null
}
gencrl() {
  # gencrl <name> <config> [openssl ca options...]
  local name=$1 config=$2
  shift 2
  "$OPENSSL" ca -batch -config "$config" -gencrl -out "ca/$name.pem" "$@" 2> /dev/null
  "$OPENSSL" crl -in "ca/$name.pem" -outform DER -out "../$name.der"
  cut_tbs "../$name.der"
}
# No entries: without extensions (a version 1 CRL), then with them.
gencrl crl_v1_empty ca.cnf
echo 01 > ca/crlnumber
gencrl crl_v2_empty_ext ca_numbered.cnf -crlexts crlext
for n in one two three four five; do issue "$n"; done
"$OPENSSL" ca -batch -config ca.cnf -revoke ca/one.pem 2> /dev/null
# Entries without entry extensions, CRL without extensions.
gencrl crl_v1_entries ca.cnf
"$OPENSSL" ca -batch -config ca.cnf -revoke ca/two.pem -crl_reason keyCompromise 2> /dev/null
"$OPENSSL" ca -batch -config ca.cnf -revoke ca/three.pem -crl_compromise 20200101120000Z 2> /dev/null
"$OPENSSL" ca -batch -config ca.cnf -revoke ca/four.pem -crl_hold 1.2.840.10040.2.2 2> /dev/null
"$OPENSSL" ca -batch -config ca.cnf -revoke ca/five.pem -crl_reason superseded 2> /dev/null
# Entries with entry extensions, CRL with extensions and a CRL number.
echo 2a > ca/crlnumber
gencrl crl_v2_entries_ext ca_numbered.cnf -crlexts crlext
# The same without CRL extensions (entries keep theirs).
gencrl crl_v2_entries_noext ca.cnf
mkdir -p ../ca
cp rsa.key ../ca/key.pem
"$OPENSSL" pkey -in rsa.key -pubout -out ../ca/public.pem
cd ..
rm -rf work

# Keys and their password-protected forms, for the PKCS#8, password-based
# encryption and RSA key records: keys/<kind>_<name>.der, where the kind
# (pkcs8, epki, rsapriv, rsapub, oaep, pss) says which record reads it.
# The passwords and keys are throwaway.
key_fixtures() {
  local dir=$1
  mkdir -p "$dir/work"
  (
    cd "$dir/work"
    # genpkey writes the PKCS#1 form in DER; pkcs8 -topk8 wraps it.
    "$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -outform DER -out ../rsapriv_1024.der 2>/dev/null
    "$OPENSSL" pkcs8 -topk8 -nocrypt -in ../rsapriv_1024.der -inform DER -outform DER -out ../pkcs8_rsa1024.der
    "$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.pem 2>/dev/null
    "$OPENSSL" pkcs8 -topk8 -nocrypt -in rsa.pem -outform DER -out ../pkcs8_rsa2048.der
    local pass=(-passout pass:fixture)
    "$OPENSSL" pkcs8 -topk8 -in rsa.pem -v2 aes-128-cbc -v2prf hmacWithSHA1 "${pass[@]}" -outform DER -out ../epki_pbes2_sha1.der
    "$OPENSSL" pkcs8 -topk8 -in rsa.pem -v2 aes-128-cbc -v2prf hmacWithSHA256 "${pass[@]}" -outform DER -out ../epki_pbes2_sha256.der
    "$OPENSSL" pkcs8 -topk8 -in rsa.pem -v1 PBE-SHA1-3DES "${pass[@]}" -outform DER -out ../epki_pbes1_3des.der
    "$OPENSSL" pkcs8 -topk8 -in rsa.pem -v2 rc2-cbc "${pass[@]}" -provider legacy -provider default \
      -outform DER -out ../epki_pbes2_rc2.der
    "$OPENSSL" rsa -in rsa.pem -traditional -outform DER -out ../rsapriv_2048.der 2>/dev/null
    "$OPENSSL" rsa -in rsa.pem -RSAPublicKey_out -outform DER -out ../rsapub_2048.der 2>/dev/null
    "$OPENSSL" rsa -in ../pkcs8_rsa1024.der -inform DER -RSAPublicKey_out -outform DER -out ../rsapub_1024.der 2>/dev/null
    "$OPENSSL" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -pkeyopt rsa_keygen_primes:3 -out rsa3.pem 2>/dev/null
    "$OPENSSL" rsa -in rsa3.pem -traditional -outform DER -out ../rsapriv_3primes.der 2>/dev/null
    "$OPENSSL" genpkey -algorithm RSA-PSS -pkeyopt rsa_keygen_bits:1024 -pkeyopt rsa_pss_keygen_md:sha256 \
      -pkeyopt rsa_pss_keygen_saltlen:32 -outform DER -out ../pkcs8_rsapss.der 2>/dev/null
    "$OPENSSL" req -x509 -new -key rsa.pem -subj "/CN=oaep recipient" -days 10 -config /dev/null -out recip.pem
    echo "content" > content.txt
    "$OPENSSL" cms -encrypt -in content.txt -recip recip.pem -keyopt rsa_padding_mode:oaep \
      -keyopt rsa_oaep_md:sha256 -aes128 -outform DER -out cms_oaep.der
    # The parameters that follow an algorithm's identifier, cut out of the
    # files that carry them.
    "$PYTHON" - cms_oaep.der 2a864886f70d010107 ../oaep_sha256.der <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
oid = bytes.fromhex("06" + "%02x" % (len(sys.argv[2]) // 2) + sys.argv[2])
at = data.index(oid) + len(oid)
n = data[at + 1]
head = 2
if n & 0x80:
    head += n & 0x7F
    n = int.from_bytes(data[at + 2:at + head], "big")
open(sys.argv[3], "wb").write(data[at:at + head + n])
PY
  )
  rm -rf "$dir/work"
}
key_fixtures "$out/keys"

# Keys for the DSA, KCDSA and elliptic-curve key records, in dsa_ec_keys/: DSA
# domain parameters (Dss-Parms); EC private keys on two prime curves and a
# binary one, each with its [0] named curve and [1] public key; named-curve
# parameters; the first key again with explicit parameters; an ECDSA
# signature value over SHA-1. All made afresh on each run.
mkdir -p dsa_ec_keys
"$OPENSSL" dsaparam -outform DER -out dsa_ec_keys/dsaparam.der 1024 2> /dev/null
for curve in prime256v1 secp160r1 sect163k1; do
  "$OPENSSL" ecparam -name "$curve" -genkey -noout -outform DER -out "dsa_ec_keys/ec_$curve.der"
done
"$OPENSSL" ecparam -name prime256v1 -outform DER -out dsa_ec_keys/ecparam_named.der
"$OPENSSL" ec -inform DER -in dsa_ec_keys/ec_prime256v1.der -param_enc explicit -outform DER \
  -out dsa_ec_keys/ec_explicit.der 2> /dev/null
"$OPENSSL" ec -inform DER -in dsa_ec_keys/ec_prime256v1.der -out dsa_ec_keys/ec.pem 2> /dev/null
printf 'signed by the EC key' > dsa_ec_keys/data
"$OPENSSL" dgst -sha1 -sign dsa_ec_keys/ec.pem -out dsa_ec_keys/ecdsa_sig.der dsa_ec_keys/data
rm dsa_ec_keys/ec.pem dsa_ec_keys/data

# Signed messages for the content-info, signed-data and signer-info records,
# in signed/, every one a ContentInfo: CMS SignedData from `openssl cms
# -sign` (signed attributes, none, binary, by key identifier, two signers,
# an EC signer, streamed), PKCS#7 from `openssl smime -sign`, certificate
# and CRL carriers from `openssl crl2pkcs7`, and a time-stamp token (ESS
# signing certificate, TSTInfo content) from `openssl ts -reply`. The
# streamed message is BER; <name>.expected beside it holds the DER that
# openssl writes for the same message, which is what the records write.
signed_fixtures() {
  local dir=$1
  mkdir -p "$dir/work"
  (
    cd "$dir/work"
    cat > signed.cnf <<'CNF'
[req]
distinguished_name = dn
[dn]
[signer]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
subjectKeyIdentifier = hash
[tsaext]
basicConstraints = CA:FALSE
extendedKeyUsage = critical,timeStamping
subjectKeyIdentifier = hash
[tsa]
default_tsa = tsa1
[tsa1]
serial = tsaserial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
ess_cert_id_chain = no
CNF
    mkcert() {  # mkcert <name> <keyalg options> <subject> <section>
      "$OPENSSL" req -x509 -newkey "$2" -nodes -keyout "$1.key" -subj "$3" -days 30 \
        -config signed.cnf -extensions "$4" -out "$1.pem" 2>/dev/null
    }
    mkcert rsa rsa:2048 "/C=KR/O=Trustline Test/CN=cms signer" signer
    mkcert rsa2 rsa:1024 "/CN=second signer" signer
    "$OPENSSL" ecparam -name prime256v1 -out p256.param
    mkcert ec ec:p256.param "/CN=ec signer" signer
    mkcert tsa rsa:2048 "/CN=test tsa" tsaext
    printf 'Signed content for the record tests.\nSecond line.\n' > content.txt
    sign() {  # sign <output> [openssl cms options...]
      local output=$1
      shift
      "$OPENSSL" cms -sign -nodetach -outform DER -in content.txt -out "../$output" "$@"
    }
    sign cms_attrs.der -signer rsa.pem -inkey rsa.key
    sign cms_noattr.der -signer rsa.pem -inkey rsa.key -noattr
    sign cms_binary.der -signer rsa.pem -inkey rsa.key -binary -md sha384
    sign cms_keyid.der -signer rsa.pem -inkey rsa.key -keyid
    sign cms_two_signers.der -signer rsa.pem -inkey rsa.key -signer rsa2.pem -inkey rsa2.key -nocerts
    sign cms_ec.der -signer ec.pem -inkey ec.key -md sha256
    sign cms_stream.der -signer rsa.pem -inkey rsa.key -stream
    "$OPENSSL" cms -cmsout -inform DER -in ../cms_stream.der -outform DER -out ../cms_stream.expected
    "$OPENSSL" smime -sign -nodetach -outform DER -in content.txt -signer rsa.pem -inkey rsa.key \
      -out ../pkcs7_smime.der
    "$OPENSSL" crl -inform DER -in ../../crl_v2_entries_ext.der -out crl.pem
    "$OPENSSL" x509 -inform DER -in ../../v3_ec.der -out v3_ec.pem
    cat rsa.pem v3_ec.pem > chain.pem
    "$OPENSSL" crl2pkcs7 -in crl.pem -certfile chain.pem -outform DER -out ../p7_certs_crls.der
    "$OPENSSL" crl2pkcs7 -in crl.pem -outform DER -out ../p7_crls_only.der
    "$OPENSSL" crl2pkcs7 -nocrl -certfile chain.pem -outform DER -out ../p7_certs_only.der
    echo 01 > tsaserial
    "$OPENSSL" ts -query -data content.txt -sha256 -cert -out query.tsq
    "$OPENSSL" ts -reply -config signed.cnf -queryfile query.tsq -signer tsa.pem -inkey tsa.key \
      -out reply.tsr 2>/dev/null
    "$OPENSSL" ts -reply -in reply.tsr -token_out -out ../ts_token.der
  )
  rm -rf "$dir/work"
}
signed_fixtures "$PWD/signed"

# Envelopes for the enveloped-data records, in enveloped/, every one a
# ContentInfo from `openssl cms`: key transport to one RSA recipient by
# issuer and serial number (AES-128, triple DES), by key identifier, to two
# recipients, streamed (BER, segmented content; <name>.expected holds the
# DER openssl writes for it), and an EncryptedData under a secret key. The
# refused_ files carry kekri and kari in the IMPLICIT tags of the published
# module, which the records refuse.
enveloped_fixtures() {
  local dir=$1
  mkdir -p "$dir/work"
  (
    cd "$dir/work"
    printf '[req]\ndistinguished_name = dn\n[dn]\n[recip]\nsubjectKeyIdentifier = hash\n' > recip.cnf
    "$OPENSSL" req -x509 -newkey rsa:2048 -nodes -keyout r1.key -subj "/CN=recipient one" -days 30 \
      -config recip.cnf -extensions recip -out r1.pem 2>/dev/null
    "$OPENSSL" req -x509 -newkey rsa:1024 -nodes -keyout r2.key -subj "/CN=recipient two" -days 30 \
      -config recip.cnf -extensions recip -out r2.pem 2>/dev/null
    "$OPENSSL" ecparam -name prime256v1 -out p256.param
    "$OPENSSL" req -x509 -newkey ec:p256.param -nodes -keyout ec.key -subj "/CN=ec recipient" -days 30 \
      -config recip.cnf -extensions recip -out ec.pem 2>/dev/null
    head -c 2000 /dev/zero | tr '\0' 'e' > content.txt
    enc() {  # enc <output> [openssl cms options...]
      local output=$1
      shift
      "$OPENSSL" cms -encrypt -binary -in content.txt -outform DER -out "../$output" "$@"
    }
    enc ktri_aes128.der -aes128 r1.pem
    enc ktri_des3.der -des3 r1.pem
    enc ktri_keyid.der -aes128 -keyid r1.pem
    enc ktri_two.der -aes256 r1.pem r2.pem
    enc ktri_stream.der -aes128 -stream r1.pem
    "$OPENSSL" cms -cmsout -inform DER -in ../ktri_stream.der -outform DER -out ../ktri_stream.expected
    "$OPENSSL" cms -EncryptedData_encrypt -binary -in content.txt -aes128 \
      -secretkey 000102030405060708090a0b0c0d0e0f -outform DER -out ../encrypted_data.der
    enc refused_kekri.der -aes128 -secretkey 000102030405060708090a0b0c0d0e0f -secretkeyid 0a0b0c0d
    enc refused_kari.der -aes128 ec.pem
  )
  rm -rf "$dir/work"
}
enveloped_fixtures "$PWD/enveloped"

# PKCS#12 files and time-stamp answers, in pfx_tsp/: pfx_<name>.der made by
# `openssl pkcs12 -export -legacy` (with a MAC, without one, with a MAC of
# one iteration); tsr_<name>.der answers of a small TSA of our own and
# tst_<name>.der the TSTInfo inside each granted one (accuracy in seconds,
# milliseconds and microseconds, ordering, a nonce, the TSA's name, a time
# with a fraction of a second; and a plain one); tsr_rejected.der refuses a
# digest the TSA does not take (failInfo badAlg). Keys and passwords are
# throwaway.
pfx_tsp_fixtures() {
  local dir=$1
  mkdir -p "$dir/work"
  (
    cd "$dir/work"
    "$OPENSSL" req -x509 -new -newkey rsa:2048 -nodes -keyout user.key -subj "/C=KR/O=Trustline Test/CN=pfx user" \
      -days 30 -config /dev/null -out user.pem 2>/dev/null
    local pass=(-passout pass:fixture)
    "$OPENSSL" pkcs12 -export -legacy -inkey user.key -in user.pem -name "pfx user" "${pass[@]}" -out ../pfx_legacy.der
    "$OPENSSL" pkcs12 -export -legacy -inkey user.key -in user.pem -nomac "${pass[@]}" -out ../pfx_nomac.der
    "$OPENSSL" pkcs12 -export -legacy -inkey user.key -in user.pem -nomaciter "${pass[@]}" -out ../pfx_nomaciter.der
    cat > tsa.cnf <<'CNF'
[req]
distinguished_name = dn
[dn]
[tsaext]
basicConstraints = CA:FALSE
extendedKeyUsage = critical,timeStamping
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
clock_precision_digits = 3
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
    "$OPENSSL" req -x509 -new -newkey rsa:2048 -nodes -keyout tsa.key -subj "/C=KR/O=Trustline Test/CN=test TSA" \
      -days 30 -config tsa.cnf -extensions tsaext -out tsa.pem 2>/dev/null
    echo 0100 > tsaserial
    printf 'stamped data' > data
    "$OPENSSL" ts -query -data data -sha256 -cert -out full.tsq
    "$OPENSSL" ts -query -data data -sha256 -no_nonce -out plain.tsq
    "$OPENSSL" ts -query -data data -sha512 -out rejected.tsq
    "$OPENSSL" ts -reply -config tsa.cnf -section full -queryfile full.tsq -out ../tsr_full.der 2>/dev/null
    "$OPENSSL" ts -reply -config tsa.cnf -section plain -queryfile plain.tsq -out ../tsr_plain.der 2>/dev/null
    "$OPENSSL" ts -reply -config tsa.cnf -section full -queryfile rejected.tsq -out ../tsr_rejected.der 2>/dev/null
    for name in full plain; do
      "$OPENSSL" ts -reply -in "../tsr_$name.der" -token_out -out "token_$name.der"
      "$OPENSSL" cms -verify -noverify -certfile tsa.pem -inform DER -in "token_$name.der" -out "../tst_$name.der" 2>/dev/null
    done
  )
  rm -rf "$dir/work"
}
pfx_tsp_fixtures "$out/pfx_tsp"

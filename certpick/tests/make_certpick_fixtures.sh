#!/usr/bin/env bash
# Makes the certificate folders of a test machine with the openssl command
# line: certificates of several CAs (yessign, SignKorea, KICA, CrossCert,
# NCASign, TradeSign, Government of Korea, KISA and an unknown one) in the
# NPKI folder layout (one folder per certificate, signCert.der beside
# signPri.key) and the GPKI layout (<name>_sig.cer beside <name>_sig.key),
# valid, expired and not yet valid, with several policies. Nothing here is
# the key of any real party; everything is made afresh on every run.
#
#   make_certpick_fixtures.sh <output folder>
#
# Output:
#   machine/c/...   drive C: of the test machine (copy it under a test's root)
#   trust/          the CA certificates and their CRLs (a core trust folder)
#   plain/<id>.der  every user certificate, for the oracles
#   certs.txt       "<id>|<Windows path of the certificate file>", one a line
#   certpath/<case>.pub  CA paths ("Certpath.pub"), well formed and not
#   removable/      the root of a removable drive with certificate folders
#   keys/           the keys (PEM) and their protected forms (*.seed.der,
#                   *.pbes2.der) that the folders hold
#   password        the password of every encrypted key
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD='test1234!'
# shellcheck source=../../outside/pkicommon/tests/key_file_functions.sh
source "$HERE/../../outside/pkicommon/tests/key_file_functions.sh"

rm -rf "$out"
mkdir -p "$out"/{machine/c,trust,plain,keys,ca,work}
cd "$out"
printf '%s' "$PASSWORD" > password
: > certs.txt

npki='Program Files/NPKI'
user_npki='Users/user/AppData/LocalLow/NPKI'

cat > work/ext.cnf <<'CNF'
[ca_ext]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=$ENV::CERT_POLICY
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[km]
basicConstraints=CA:FALSE
keyUsage=critical,keyEncipherment,dataEncipherment
certificatePolicies=$ENV::CERT_POLICY
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF
export CERT_POLICY=1.2.3.4

# One key for every CA and two for the users keep the run short; each
# certificate still has its own issuer and serial number.
newkey keys/ca.pem
newkey keys/user.pem
newkey keys/small.pem 1024
# Each user key protected once in each form; the folders take copies.
for k in user small; do
  seed_p8 "keys/$k.pem" "keys/$k.seed.der"
  pbes2_p8 "keys/$k.pem" "keys/$k.pbes2.der"
done

# make_ca <id> <subject>: a self-signed CA valid 2000 to 2099, its database
# and an empty CRL valid over the same years.
make_ca() {
  local id=$1 subject=$2 dir=ca/$1
  mkdir -p "$dir/db"
  : > "$dir/db/index.txt"
  echo 1000 > "$dir/db/serial"
  echo 01 > "$dir/db/crlnumber"
  cat > "$dir/ca.cnf" <<CNF
[ca]
default_ca=this
[this]
dir=$out/$dir/db
database=\$dir/index.txt
serial=\$dir/serial
crlnumber=\$dir/crlnumber
new_certs_dir=\$dir
certificate=$out/$dir/cert.pem
private_key=$out/keys/ca.pem
default_md=sha256
policy=anything
unique_subject=no
copy_extensions=none
preserve=yes
[anything]
countryName=optional
organizationName=optional
organizationalUnitName=optional
commonName=optional
CNF
  "$OPENSSL" req -new -key keys/ca.pem -utf8 -subj "$subject" -out work/ca.csr
  "$OPENSSL" ca -batch -config "$dir/ca.cnf" -selfsign -utf8 -notext -extfile work/ext.cnf -extensions ca_ext \
    -startdate 20000101000000Z -enddate 20991231235959Z -in work/ca.csr -out "$dir/cert.pem" 2>/dev/null
  "$OPENSSL" x509 -in "$dir/cert.pem" -outform DER -out "trust/$id.der"
  "$OPENSSL" ca -batch -config "$dir/ca.cnf" -gencrl -crl_lastupdate 20000101000000Z \
    -crl_nextupdate 20991231000000Z -out work/crl.pem 2>/dev/null
  "$OPENSSL" crl -in work/crl.pem -outform DER -out "trust/$id.crl"
}

# issue <ca id> <key> <subject> <policy> <start> <end> <extension section> <out.der> [digest]
issue() {
  local ca=$1 key=$2 subject=$3 policy=$4 start=$5 end=$6 section=$7 der=$8 md=${9:-sha256}
  "$OPENSSL" req -new -key "keys/$key.pem" -utf8 -subj "$subject" -out work/user.csr
  CERT_POLICY=$policy "$OPENSSL" ca -batch -config "ca/$ca/ca.cnf" -utf8 -notext -preserveDN -md "$md" \
    -extfile work/ext.cnf -extensions "$section" -startdate "$start" -enddate "$end" \
    -in work/user.csr -out work/user.pem 2>/dev/null
  "$OPENSSL" x509 -in work/user.pem -outform DER -out "$der"
}

VALID=(20200101000000Z 20491231235959Z)
EXPIRED=(20190101000000Z 20210101000000Z)
FUTURE=(20900101000000Z 20950101000000Z)

# npki <id> <ca id> <CA folder> <folder name> <key> <subject> <policy> <start> <end> [root]
# A signing certificate with its SEED-form key in its own NPKI folder.
npki() {
  local id=$1 ca=$2 cafolder=$3 name=$4 key=$5 subject=$6 policy=$7 start=$8 end=$9 root=${10:-$npki}
  local dir="machine/c/$root/$cafolder/USER/$name"
  mkdir -p "$dir"
  issue "$ca" "$key" "$subject" "$policy" "$start" "$end" sign "plain/$id.der"
  cp "plain/$id.der" "$dir/signCert.der"
  cp "keys/$key.seed.der" "$dir/signPri.key"
  listed "$id" "$root/$cafolder/USER/$name/signCert.der"
}

# listed <id> <path under C:\ with "/">
listed() { printf '%s|C:\\%s\n' "$1" "${2//\//\\}" >> certs.txt; }

make_ca yessign "/C=KR/O=yessign/OU=AccreditedCA/CN=yessignCA Test"
make_ca signkorea "/C=KR/O=SignKorea/OU=AccreditedCA/CN=SignKorea Test CA"
make_ca kica "/C=KR/O=KICA/OU=AccreditedCA/CN=signGATE Test CA"
make_ca crosscert "/C=KR/O=CrossCert/OU=AccreditedCA/CN=CrossCert Test CA"
make_ca ncasign "/C=KR/O=NCASign/OU=AccreditedCA/CN=NCASign Test CA"
make_ca tradesign "/C=KR/O=TradeSign/OU=AccreditedCA/CN=TradeSign Test CA"
make_ca gov "/C=KR/O=Government of Korea/OU=GPKI/CN=CA Test"
make_ca kisa "/C=KR/O=KISA/OU=Korea Certification Authority Central/CN=KISA Test RootCA"
make_ca other "/C=KR/O=Test Other CA/CN=Other Test CA"

# The same yessign certificate in the user's folder (scanned first) and in
# the machine's: listed once.
npki hong yessign yessign 'cn=hong()0001,ou=personal4IB,o=yessign,c=kr' user \
  "/C=KR/O=yessign/OU=personal4IB/CN=홍길동()0001" 1.2.410.200005.1.1.1 "${VALID[@]}" "$user_npki"
dup="machine/c/$npki/yessign/USER/cn=hong()0001,ou=personal4IB,o=yessign,c=kr"
mkdir -p "$dup"
cp "machine/c/$user_npki/yessign/USER/cn=hong()0001,ou=personal4IB,o=yessign,c=kr/"* "$dup/"
listed hong_copy "$npki/yessign/USER/cn=hong()0001,ou=personal4IB,o=yessign,c=kr/signCert.der"
# Its key-management pair beside it (PBES2 key).
issue yessign user "/C=KR/O=yessign/OU=personal4IB/CN=홍길동()0001" 1.2.410.200005.1.1.1 "${VALID[@]}" km \
  plain/hong_km.der
for d in "$dup" "machine/c/$user_npki/yessign/USER/cn=hong()0001,ou=personal4IB,o=yessign,c=kr"; do
  cp plain/hong_km.der "$d/kmCert.der"
  cp keys/user.pbes2.der "$d/kmPri.key"
done

npki corp yessign yessign 'cn=acme corp()0002,ou=corporation4EC,o=yessign,c=kr' user \
  "/C=KR/O=yessign/OU=corporation4EC/CN=Acme Corp()0002" 1.2.410.200005.1.1.5 "${EXPIRED[@]}"
npki future signkorea SignKorea 'cn=future user,ou=personal,o=SignKorea,c=KR' user \
  "/C=KR/O=SignKorea/OU=personal/CN=Future User" 1.2.410.200004.5.1.1.5 "${FUTURE[@]}"
npki kica kica KICA 'cn=lee kica,ou=personal,o=KICA,c=KR' small \
  "/C=KR/O=KICA/OU=personal/CN=Lee KICA" 1.2.410.200004.5.2.1.2 "${VALID[@]}"
npki cross crosscert CrossCert 'cn=park cross,ou=personal,o=CrossCert,c=KR' user \
  "/C=KR/O=CrossCert/OU=personal/CN=Park Cross" 1.2.410.200004.5.4.1.1 "${VALID[@]}"
npki nca ncasign NCASign 'cn=choi nca,ou=personal,o=NCASign,c=KR' user \
  "/C=KR/O=NCASign/OU=personal/CN=Choi NCA" 1.2.410.200004.5.3.1.9 "${VALID[@]}"
npki trade tradesign TradeSign 'cn=jung trade,ou=personal,o=TradeSign,c=KR' user \
  "/C=KR/O=TradeSign/OU=personal/CN=Jung Trade" 1.2.410.200012.1.1.1 "${VALID[@]}"
# A CN value with a comma (quoted in the DN text) and another CA's "o=" in it.
npki quoted crosscert CrossCert 'cn=kim quoted,ou=personal,o=CrossCert,c=KR' user \
  "/C=KR/O=CrossCert/OU=personal/CN=Kim\, o=yessign" 1.2.410.200004.5.4.1.2 "${VALID[@]}"
npki kisa kisa KISA 'cn=kisa server,o=KISA,c=KR' user \
  "/C=KR/O=KISA/CN=KISA Server" 1.2.410.200004.5.1.1.7 "${VALID[@]}"
npki other other Other 'cn=other user,o=Test Other CA,c=KR' user \
  "/C=KR/O=Test Other CA/CN=Other User" 1.2.3.4.5 "${VALID[@]}"

# A certificate folder without its key, and one whose key file is empty.
npki nokey yessign yessign 'cn=no key,o=yessign,c=kr' user \
  "/C=KR/O=yessign/OU=personal4IB/CN=No Key" 1.2.410.200005.1.1.1 "${VALID[@]}"
rm "machine/c/$npki/yessign/USER/cn=no key,o=yessign,c=kr/signPri.key"
npki emptykey yessign yessign 'cn=empty key,o=yessign,c=kr' user \
  "/C=KR/O=yessign/OU=personal4IB/CN=Empty Key" 1.2.410.200005.1.1.1 "${VALID[@]}"
: > "machine/c/$npki/yessign/USER/cn=empty key,o=yessign,c=kr/signPri.key"

# A government certificate pair in the GPKI layout.
gpki="machine/c/gpki/certificate/class2"
mkdir -p "$gpki"
issue gov user "/C=KR/O=Government of Korea/OU=Test Office/CN=gov user" 1.2.410.100001.2.2.1 "${VALID[@]}" sign \
  plain/gov.der
cp plain/gov.der "$gpki/govuser_sig.cer"
cp keys/user.seed.der "$gpki/govuser_sig.key"
issue gov user "/C=KR/O=Government of Korea/OU=Test Office/CN=gov user" 1.2.410.100001.2.2.1 "${VALID[@]}" km \
  plain/gov_env.der
cp plain/gov_env.der "$gpki/govuser_env.cer"
cp keys/user.pbes2.der "$gpki/govuser_env.key"
listed gov "gpki/certificate/class2/govuser_sig.cer"

# --- the disk stores -------------------------------------------------
pse='Program Files/NVL/PSE'
# A certificate of the picker's own folder, and another party's
# key-management certificate (no key) in the other-party folder.
mkdir -p "machine/c/$pse/MyCert/cn=mine,o=Test Other CA,c=KR" "machine/c/$pse/OtherCert/cn=peer,o=yessign,c=kr"
issue other user "/C=KR/O=Test Other CA/CN=Mine" 1.2.3.4.6 "${VALID[@]}" sign plain/mine.der
cp plain/mine.der "machine/c/$pse/MyCert/cn=mine,o=Test Other CA,c=KR/signCert.der"
cp keys/user.seed.der "machine/c/$pse/MyCert/cn=mine,o=Test Other CA,c=KR/signPri.key"
issue yessign user "/C=KR/O=yessign/OU=personal4IB/CN=Peer" 1.2.410.200005.1.1.1 "${VALID[@]}" km plain/peer.der
cp plain/peer.der "machine/c/$pse/OtherCert/cn=peer,o=yessign,c=kr/kmCert.der"

# CA paths ("Certpath.pub": a SEQUENCE of certificates) for the CA folder,
# well formed and not.
mkdir -p certpath
"$OPENSSL" x509 -in ca/yessign/cert.pem -outform DER -out work/yessign_ca.der
"$OPENSSL" x509 -in ca/crosscert/cert.pem -outform DER -out work/crosscert_ca.der
"$OPENSSL" x509 -in ca/kisa/cert.pem -outform DER -out work/kisa_ca.der
/usr/bin/python3 - work certpath <<'PY'
import sys
work, out = sys.argv[1], sys.argv[2]
def der_len(n):
    if n < 0x80:
        return bytes([n])
    b = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([0x80 | len(b)]) + b
def seq(content, length=None):
    return b'\x30' + der_len(len(content) if length is None else length) + content
ca = {n: open(f'{work}/{n}_ca.der', 'rb').read() for n in ('yessign', 'crosscert', 'kisa')}
cases = {
    'one': seq(ca['yessign']),
    'two': seq(ca['kisa'] + ca['crosscert']),
    'three': seq(ca['kisa'] + ca['crosscert'] + ca['yessign']),
    'kisa': seq(ca['kisa']),
    # The outer length claims more than there is.
    'outer_past_end': seq(ca['yessign'], len(ca['yessign']) + 1),
    # The last element runs past the end of the bytes.
    'element_past_end': seq(ca['kisa'] + ca['crosscert'][:-1]),
    # A length in five octets.
    'long_length': b'\x30\x85\x00' + len(ca['yessign']).to_bytes(4, 'big') + ca['yessign'],
    # The indefinite form, which DER never uses.
    'indefinite': b'\x30\x80' + ca['yessign'] + b'\x00\x00',
    # An element that is not a SEQUENCE.
    'not_sequence': seq(ca['yessign'] + b'\x02\x01\x05'),
    'empty_sequence': seq(b''),
}
for name, data in cases.items():
    open(f'{out}/{name}.pub', 'wb').write(data)
PY
for name in one two three kisa element_past_end; do
  mkdir -p "machine/c/$pse/CACert/$name"
  cp "certpath/$name.pub" "machine/c/$pse/CACert/$name/Certpath.pub"
done

# A CrossCert certificate signed with SHA-1, and one whose subject would
# steer a path if it became a folder name as it is.
issue crosscert user "/C=KR/O=CrossCert/OU=personal/CN=SHA One" 1.2.410.200004.5.4.1.1 "${VALID[@]}" sign \
  plain/sha1.der sha1
issue crosscert user "/C=KR/O=CrossCert/OU=personal/CN=..\/..\/evil:x" 1.2.410.200004.5.4.1.1 "${VALID[@]}" \
  sign plain/evil.der

# A removable drive: a CrossCert certificate, one in the drive's own
# folder and a GPKI pair in class 1.
rem=removable
mkdir -p "$rem/NPKI/CrossCert/USER/cn=park cross,ou=personal,o=CrossCert,c=KR" "$rem/VANTO/cn=mine" \
  "$rem/gpki/certificate/class1"
cp plain/cross.der "$rem/NPKI/CrossCert/USER/cn=park cross,ou=personal,o=CrossCert,c=KR/signCert.der"
cp keys/user.seed.der "$rem/NPKI/CrossCert/USER/cn=park cross,ou=personal,o=CrossCert,c=KR/signPri.key"
cp plain/mine.der "$rem/VANTO/cn=mine/signCert.der"
cp keys/user.seed.der "$rem/VANTO/cn=mine/signPri.key"
cp plain/gov.der "$rem/gpki/certificate/class1/govuser_sig.cer"
cp keys/user.seed.der "$rem/gpki/certificate/class1/govuser_sig.key"

rm -rf work
echo "fixtures ready in $out"

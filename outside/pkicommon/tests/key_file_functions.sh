# Shell functions that make test keys and the password-protected key files of
# Korean certificate folders with the openssl command line. Sourced by the
# fixture scripts, which set PASSWORD first (and OPENSSL to override the
# command). Scratch files go to ./work of the current folder.
KEY_FUNCTIONS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
OPENSSL=${OPENSSL:-openssl}

# newkey <out.pem> [bits]
newkey() { "$OPENSSL" genpkey -algorithm RSA -pkeyopt "rsa_keygen_bits:${2:-2048}" -out "$1" 2>/dev/null; }

# Encrypts a PKCS#8 key into the SEED-CBC password form of Korean certificate
# folders (pbeWithSHA1AndSEED-CBC, 1.2.410.200004.1.15): PBKDF1 with SHA-1
# gives 20 bytes; the first 16 are the key, the first 16 bytes of SHA-1 over
# the last 4 are the IV.
# seed_p8 <key.pem> <out.der>
seed_p8() {
  mkdir -p work
  "$OPENSSL" pkcs8 -topk8 -nocrypt -in "$1" -outform DER -out work/p8.der
  seed_p8_der work/p8.der "$2"
}

# The same for an unencrypted PKCS#8 structure given as DER, kept byte for
# byte (attributes included).
# seed_p8_der <plain.der> <out.der>
seed_p8_der() {
  local plain=$1 der=$2
  local salt iter=2048 kiv key iv enc
  mkdir -p work
  salt=$("$OPENSSL" rand -hex 8)
  kiv=$(/usr/bin/python3 "$KEY_FUNCTIONS_DIR/seed_key_derive.py" "$PASSWORD" "$salt" "$iter")
  key=${kiv% *}; iv=${kiv#* }
  enc=$("$OPENSSL" enc -seed-cbc -K "$key" -iv "$iv" -provider legacy -provider default \
        -in "$plain" | od -An -v -tx1 | tr -d ' \n')
  cat > work/seed.cnf <<CNF
asn1=SEQUENCE:epki
[epki]
alg=SEQUENCE:alg
data=FORMAT:HEX,OCTETSTRING:$enc
[alg]
oid=OID:1.2.410.200004.1.15
params=SEQUENCE:params
[params]
salt=FORMAT:HEX,OCTETSTRING:$salt
iter=INTEGER:$iter
CNF
  "$OPENSSL" asn1parse -genconf work/seed.cnf -out "$der" >/dev/null
}

# The standard PBES2 form (AES-256-CBC, PBKDF2 with HMAC-SHA256).
# pbes2_p8 <key.pem> <out.der>
pbes2_p8() {
  "$OPENSSL" pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 -iter 2048 \
    -in "$1" -outform DER -out "$2" -passout "pass:$PASSWORD"
}

# Sets up a small `openssl ca` database for a CA, so that certificates can be
# issued with exact validity bounds (-startdate, -enddate), revoked and listed
# in a CRL: "$OPENSSL" ca -config <db folder>/ca.cnf ...
# ca_database <db folder (absolute)> <CA certificate .pem> <CA key .pem>
ca_database() {
  local db=$1
  mkdir -p "$db"
  : > "$db/index.txt"
  echo 1000 > "$db/serial"
  echo 1000 > "$db/crlnumber"
  cat > "$db/ca.cnf" <<CNF
[ca]
default_ca=this
[this]
dir=$db
database=\$dir/index.txt
serial=\$dir/serial
crlnumber=\$dir/crlnumber
new_certs_dir=\$dir
certificate=$2
private_key=$3
default_md=sha256
default_crl_days=30
policy=anything
unique_subject=no
copy_extensions=none
[anything]
countryName=optional
organizationName=optional
organizationalUnitName=optional
commonName=supplied
CNF
}


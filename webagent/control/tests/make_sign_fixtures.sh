#!/usr/bin/env bash
# Signed data for the signing and verifying tests, made with the openssl
# command line from the test PKI (outside/pkicommon/tests/make_pki_fixtures.sh
# output), and the machine folders the flows read:
#
#   make_sign_fixtures.sh <pki folder> <output folder>
#
#   content.bin          the content (binary: a zero byte, 0xFF, Korean text)
#   attached.der         content inside, signed by plain/npki_sign
#   detached.der         the same signer, content left out
#   gov_attached.der     content inside, signed by the government-style user
#   revoked_attached.der content inside, signed by the certificate the CRL lists
#   machine/c/...        drive C: of a test machine: the core's trust folder
#                        (test CA and its CRL), the government roots, the
#                        signing profile "sign_rx.ini", and the certificate
#                        folders the picker lists on the hard disk: the
#                        test CA's user in the folder of other issuers
#                        (PSE\MyCert), the government user in GPKI class 2
set -euo pipefail
# shellcheck source=machine_functions.sh
source "$(dirname "$0")/machine_functions.sh"
pki=${1:?pki folder}
out=${2:?output folder}
rm -rf "$out"
mkdir -p "$out"
printf 'sign test\000\377 \355\225\234\352\270\200 content\n' > "$out/content.bin"
sign() { # <output> <signer> <extra options...>
  local file=$1 who=$2
  shift 2
  openssl cms -sign -binary -md sha256 -in "$out/content.bin" -signer "$pki/plain/$who.pem" \
    -inkey "$pki/plain/$who.key.pem" -outform DER -out "$out/$file" "$@"
}
sign attached.der npki_sign -nodetach
sign detached.der npki_sign
sign gov_attached.der gpki_sig -nodetach
sign revoked_attached.der revoked -nodetach

nvl="$out/machine/c/Program Files/NVL"
program_folder "$nvl" "$pki"
own="$nvl/PSE/MyCert/cn=hong()0001,ou=personal,o=TestCA,c=KR"
gpki="$out/machine/c/gpki/certificate/class2"
mkdir -p "$own" "$gpki"
cp "$pki/npki/user/signCert.der" "$pki/npki/user/signPri.key" "$own/"
cp "$pki/gpki/user_sig.cer" "$pki/gpki/user_sig.key" "$gpki/"

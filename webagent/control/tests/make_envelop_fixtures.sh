#!/usr/bin/env bash
# Enveloped data for the enveloping and opening tests, made with the openssl
# command line from the test PKI (outside/pkicommon/tests/make_pki_fixtures.sh
# output), and the machine folders the flows read:
#
#   make_envelop_fixtures.sh <pki folder> <output folder>
#
#   content.bin        the content (binary: a zero byte, 0xFF, Korean text)
#   for_npki.der       enveloped for the test CA's key-management certificate
#   for_gov.der        enveloped for the government-style key-management one
#   for_both.der       enveloped for both of them
#   text.txt           a text content, and text_for_gov.der: it enveloped
#                      for the government-style certificate
#   machine/c/...      drive C: of a test machine: the core's trust folder
#                      (test CA and its CRL), the government roots, the
#                      profile "sign_rx.ini", the test CA's user (signing and
#                      key-management pairs) in PSE\MyCert, where the
#                      certificate dialogs list it, and the government user's
#                      pairs in GPKI class 2
set -euo pipefail
# shellcheck source=machine_functions.sh
source "$(dirname "$0")/machine_functions.sh"
pki=${1:?pki folder}
out=${2:?output folder}
rm -rf "$out"
mkdir -p "$out"
printf 'envelop test\000\377 \355\225\234\352\270\200 content\r\n' > "$out/content.bin"
printf 'opened as text' > "$out/text.txt"
envelop() { # <content> <output> <recipient>...
  local content=$1 file=$2
  shift 2
  local recips=()
  for who in "$@"; do recips+=(-recip "$pki/plain/$who.pem"); done
  openssl cms -encrypt -binary -aes-256-cbc -in "$out/$content" -outform DER -out "$out/$file" "${recips[@]}"
}
envelop content.bin for_npki.der npki_km
envelop content.bin for_gov.der gpki_env
envelop content.bin for_both.der npki_km gpki_env
envelop text.txt text_for_gov.der gpki_env

c="$out/machine/c"
nvl="$c/Program Files/NVL"
program_folder "$nvl" "$pki"
dn='cn=hong()0001,ou=personal,o=TestCA,c=KR'
own="$nvl/PSE/MyCert/$dn"
mkdir -p "$own"
cp "$pki"/npki/user/{signCert.der,signPri.key,kmCert.der,kmPri.key} "$own/"
gpki="$c/gpki/certificate/class2"
mkdir -p "$gpki"
cp "$pki"/gpki/{user_sig.cer,user_sig.key,user_env.cer,user_env.key} "$gpki/"

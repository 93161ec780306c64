#!/usr/bin/env bash
# Makes the private-key seeds of the target, which are not committed: a
# fresh test key in the SEED-CBC and PBES2 password forms of certificate
# folders, each behind the byte that sends an input to the key reader.
#   seeds.sh <out folder>
set -euo pipefail
out=${1:?output folder}
HERE=$(cd "$(dirname "$0")" && pwd)
PASSWORD='test1234!'
# shellcheck source=../../../../pkicommon/tests/key_file_functions.sh
source "$HERE/../../../../pkicommon/tests/key_file_functions.sh"
mkdir -p "$out"
cd "$out"
newkey key.pem 1024
seed_p8 key.pem seed.der
pbes2_p8 key.pem pbes2.der
for k in seed pbes2; do
  { printf '\001'; cat $k.der; } > "key-$k"
done
rm -rf key.pem seed.der pbes2.der work

#!/usr/bin/env bash
# Makes what the selection dialog's tests add to the picker's certificate
# folders, with the openssl command line: two yessign certificates that run
# out 30 and 31 days (and half a day) from now, with their keys, on the root
# of a removable drive. Made afresh on every run, since "now" moves.
#
#   make_select_fixtures.sh <picker fixtures folder> <output folder>
#
# Output:
#   drive/NPKI/yessign/USER/<name>/   signCert.der + signPri.key of each
#   plain/days30.der, plain/days31.der
set -euo pipefail
src=${1:?picker fixtures folder}
out=${2:?output folder}
OPENSSL=${OPENSSL:-openssl}
rm -rf "$out"
mkdir -p "$out"/{plain,work}
cd "$out"
# Signed by the picker's yessign test CA, through its own configuration.
cat > work/ext.cnf <<CNF
[sign]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation
certificatePolicies=1.2.410.200005.1.1.1
CNF
now=$(date -u +%s)
for days in 30 31; do
  name="cn=days${days}()00${days},ou=personal4IB,o=yessign,c=kr"
  end=$(date -u -d "@$((now + days * 86400 + 43200))" +%Y%m%d%H%M%SZ)
  "$OPENSSL" req -new -key "$src/keys/user.pem" -utf8 -subj "/C=KR/O=yessign/OU=personal4IB/CN=days${days}()00${days}" \
    -out work/user.csr
  "$OPENSSL" ca -batch -config "$src/ca/yessign/ca.cnf" -utf8 -notext -preserveDN -extfile work/ext.cnf -extensions sign \
    -startdate 20200101000000Z -enddate "$end" -in work/user.csr -out work/user.pem 2>/dev/null
  "$OPENSSL" x509 -in work/user.pem -outform DER -out "plain/days$days.der"
  dir="drive/NPKI/yessign/USER/$name"
  mkdir -p "$dir"
  cp "plain/days$days.der" "$dir/signCert.der"
  cp "$src/keys/user.seed.der" "$dir/signPri.key"
done
rm -rf work
echo "selection fixtures ready in $out"

# Shell functions that lay down the folders of a test machine's drive C: the
# control's flows read. Sourced by the fixture scripts.

# The control's program folder: the crypto core's trust folder (the test CA
# and its CRL), the government roots and an empty signing profile
# "sign_rx.ini".
# program_folder <NVL folder> <pki folder>
program_folder() {
  local nvl=$1 pki=$2
  mkdir -p "$nvl/CaCert" "$nvl/PSE/CaCert/GPKIRootCA"
  cp "$pki"/trust/* "$nvl/CaCert/"
  cp "$pki"/gpkiroot/*.der "$nvl/PSE/CaCert/GPKIRootCA/"
  printf '[VXTCore]\n' > "$nvl/sign_rx.ini"
}

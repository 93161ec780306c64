# FindCryptographyVectors
# The published known-answer files (RSA examples, certificates and CRLs,
# hash and cipher suites) that python3-cryptography-vectors installs; some
# tests check us against them. Python says where its package lives, so the
# tests never guess a system path.
#   CRYPTOGRAPHY_VECTORS_DIR  the package folder (holding x509/, asymmetric/, ...)

# The interpreter the tests run is the one asked.
find_package(OraclePython REQUIRED)
set(_hint)
execute_process(
    COMMAND ${ORACLE_PYTHON} -c
      "import os, cryptography_vectors; print(os.path.dirname(cryptography_vectors.__file__))"
    OUTPUT_VARIABLE _hint OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
# A marker file the tests read, so an empty or partial folder does not pass.
find_path(CRYPTOGRAPHY_VECTORS_DIR NAMES x509/letsencryptx3.pem
  HINTS ${_hint} NO_DEFAULT_PATH)
unset(_hint)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(CryptographyVectors
  REQUIRED_VARS CRYPTOGRAPHY_VECTORS_DIR
  REASON_FAILURE_MESSAGE
    "the tests need the Debian package python3-cryptography-vectors (scripts/deps.sh installs it)")

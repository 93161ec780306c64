# FindOraclePython
# The Python interpreter the test oracles and check scripts run on: the first
# python3 on the search path that imports the modules scripts/deps.sh installs
# from Debian (pyasn1 and its modules, cryptography, pycryptodome as
# Cryptodome, cryptography_vectors). A pyenv or virtualenv python3
# that comes earlier on the PATH usually lacks them and is passed over.
#   ORACLE_PYTHON  the interpreter's path

function(_oracle_python_has_modules result candidate)
  execute_process(COMMAND ${candidate} -c "import pyasn1, pyasn1_modules, cryptography, Cryptodome, cryptography_vectors"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_program(ORACLE_PYTHON NAMES python3 NAMES_PER_DIR VALIDATOR _oracle_python_has_modules)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OraclePython
  REQUIRED_VARS ORACLE_PYTHON
  REASON_FAILURE_MESSAGE
    "the tests need a python3 with Debian's python3-pyasn1-modules, python3-cryptography, python3-pycryptodome and python3-cryptography-vectors (scripts/deps.sh installs them)")

// Helpers of the validation-client tests: byte strings from hex, and the
// outside oracles (Python's struct packing, iconv) the expectations come from.
#pragma once

#include <string>

#include "ByteString.h"
#include "ByteStringTestSupport.h"
#include "TestSupport.h"

namespace wiretest {

using bytestring_tests::BS;
using bytestring_tests::FromHex;
using bytestring_tests::Hex;
using bytestring_tests::Str;

// The oracle runners every component's tests share: a Python 3 program's
// output, and a UTF-8 text in code page 949 by iconv.
using testing_support::Cp949;
using testing_support::Python;

}  // namespace wiretest

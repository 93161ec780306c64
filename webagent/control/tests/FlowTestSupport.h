// Test code only: what the tests of the certificate flows (signing,
// verifying, enveloping, opening) share when they drive the control as a
// page does: a machine of their own made from a fixture's drive C:, the
// result taken back with GetData, and the error state a failure leaves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PageDriver.h"
#include "SignFixtures.h"
#include "WinPath.h"

namespace flow_test {

// A machine of the test's own, with a copy of a fixture's drive C:.
struct Machine {
  winpath::Machine m;
  std::unique_ptr<winpath::ScopedMachine> scoped;
  Machine(const std::string& name, const std::string& drive_c, const std::string& module_folder = "") {
    m.root = testing_support::ScratchDir(name);
    std::filesystem::create_directories(m.root + "/c");
    std::filesystem::copy(drive_c, m.root + "/c", std::filesystem::copy_options::recursive);
    m.module_folder = module_folder;
    scoped = std::make_unique<winpath::ScopedMachine>(m);
  }
  std::string Host(const std::string& windows_path) const { return winpath::ToHost(windows_path); }
};

inline std::vector<uint8_t> Vec(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline int32_t SetInput(page::ControlPage& p, const std::string& bytes) {
  return p.Run("SetDataBin", {page::Bytes(Vec(bytes))}).Long();
}

// The page's GetData, with the result as bytes whatever its type: Base64
// text decoded, a result file read from the machine.
struct Taken {
  int32_t rc = -1;
  int32_t type = -1;
  std::string raw;    // the text or bytes GetData gave
  std::string bytes;  // what they stand for
};
inline Taken TakeResult(page::ControlPage& p) {
  ScopedVariant type, value;
  Taken t;
  t.rc = p.Run("GetData", {page::Ref(&type.v), page::Ref(&value.v)}).Long();
  t.type = type.v.vt == VT_I4 ? type.v.lVal : -1;
  if (t.rc != 0) return t;
  if (value.v.vt == VT_BSTR) {
    t.raw = AnsiFromBstr(value.v.bstrVal);
    t.bytes = t.type == kOutFile ? sign_fixtures::Slurp(winpath::ToHost(t.raw)) : sign_fixtures::Base64Decode(t.raw);
  } else if (value.v.vt == (VT_ARRAY | VT_UI1)) {
    void* data = nullptr;
    SafeArrayAccessData(value.v.parray, &data);
    t.raw.assign(static_cast<const char*>(data), value.v.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(value.v.parray);
    t.bytes = t.raw;
  }
  return t;
}

// The error state a failure leaves: the code, and the control's own text for
// it, or (text empty) the outside library's text, which must say something.
inline void ExpectError(page::ControlPage& p, int32_t code, const std::string& text) {
  EXPECT_EQ(p.ErrCode(), code);
  if (text.empty()) {
    EXPECT_FALSE(p.ErrText().empty());
  } else {
    EXPECT_EQ(p.ErrText(), text);
  }
}

}  // namespace flow_test

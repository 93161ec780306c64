// A SoftHSM2 token of its own for one test, and the pkcs11-tool command line
// over it (the oracles of the token tests). Test code only.
#pragma once

#include <string>

#include "TestSupport.h"

namespace testing_support {

class SoftToken {
 public:
  static constexpr const char* kHostLibrary = "/usr/lib/softhsm/libsofthsm2.so";
  // The library as the machine names it once MapLibraryDrive ran.
  static constexpr const char* kLibraryPath = "S:\\libsofthsm2.so";

  // A fresh token folder and configuration under the test's scratch folder,
  // SOFTHSM2_CONF pointing at it, and one token initialised with the label
  // and PINs. Throws when SoftHSM2 is missing or refuses.
  explicit SoftToken(const std::string& name, const std::string& label = "Test Token",
                     const std::string& pin = "5678", const std::string& so_pin = "1234");

  // Maps drive S: of the current machine to SoftHSM2's folder and B: to the
  // build's bin folder (where the test token library lies). Call it after
  // the test's machine is set up.
  static void MapLibraryDrives();

  // pkcs11-tool over this token's SoftHSM2 with the arguments (which the
  // caller quotes); throws when it fails.
  std::string Tool(const std::string& args) const;
  // The same, logged in as the user.
  std::string ToolLoggedIn(const std::string& args) const;

  unsigned long slot_id() const { return slot_id_; }
  const std::string& pin() const { return pin_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string pin_;
  unsigned long slot_id_ = 0;
};

}  // namespace testing_support

// The texts the certificate dialogs take apart: issuer DNs and validity
// texts of certificates from disk, government file names, drive entries.
// Any bytes; what each result must keep is checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CKmCertListDlg.h"
#include "CSelectDiskDlg.h"
#include "GovernmentCert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string caption = IssuerCaption(text);
  if (caption.empty() != text.empty()) __builtin_trap();
  HasDnAttribute(text, "");
  IsGovernmentIssuer(text);

  // A key path differs from its certificate path in the last three bytes
  // only.
  const std::string key = KeyPathOfCert(text);
  if (!key.empty() && (key.size() != text.size() || key.compare(0, size - 3, text, 0, size - 3) != 0))
    __builtin_trap();

  const std::string expiry = ExpiryText(text);
  if (expiry.size() > text.size() || text.compare(0, expiry.size(), expiry) != 0) __builtin_trap();

  const std::string drive = DriveOfEntry(text);
  if (drive.size() > text.size() || (!drive.empty() && text.find(drive) == std::string::npos)) __builtin_trap();
  return 0;
}

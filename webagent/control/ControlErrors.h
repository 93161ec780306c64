// The error codes of the web control and their texts, as a page reads them
// with GetErrCode and GetErrString. Texts are code page 949.
#pragma once

#include <cstdint>
#include <string>

namespace ctl_err {

constexpr int32_t kNoResultPath = 16;
constexpr int32_t kCreateFile = 17;
constexpr int32_t kNoInput = 18;
constexpr int32_t kNoOutput = 19;
constexpr int32_t kNoOrgData = 20;
constexpr int32_t kCertCancelled = 21;
constexpr int32_t kProfileRefused = 22;   // with the barcode library's reply as text
constexpr int32_t kPrinterListOpen = 32;
constexpr int32_t kPrinterListFormat = 33;
constexpr int32_t kPrinterNotListed = 34;
constexpr int32_t kMarkFailed = 35;
constexpr int32_t kEncrypt = 36;
constexpr int32_t kDecrypt = 37;
constexpr int32_t kNoCertFile = 38;
constexpr int32_t kNoKeyFile = 39;
constexpr int32_t kNoFile = 50;
constexpr int32_t kElevation = 52;
constexpr int32_t kPrinterChange = 53;
constexpr int32_t kPrinterRestore = 54;
constexpr int32_t kDownload = 55;
constexpr int32_t kNoCoreService = 56;
constexpr int32_t kNoCertData = 57;
constexpr int32_t kBarcodeOption = 58;  // a barcode matrix wider than the engine draws
constexpr int32_t kFileRead = 0x4005;
constexpr int32_t kFileMissing = 0x4006;
constexpr int32_t kBadArgument = 0x7003;

// The control's own text for one of the codes above ("" for codes whose text
// comes from elsewhere).
const std::string& Text(int32_t code);
// The text of a failed Voxgrid call (the code is the engine's).
const std::string& VoxgridText();

}  // namespace ctl_err

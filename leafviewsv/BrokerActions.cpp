/*
 * Carries out the broker's actions: printer queue and orientation settings through the spooler,
 * the device-mode reply, and the time-stamp certificate, verification and information calls
 * through the time-stamp libraries. Each library action first passes LibrariesReady, takes the
 * function table from TimeStamp(), traces its start and result, and returns a number for the
 * caller to send on. Printer handles live in a Printer guard, so every early return closes them.
 */
#include "BrokerActions.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "AsciiText.h"
#include "BrokerTexts.h"
#include "HostFile.h"
#include "Spooler.h"
#include "TimeStampLibs.h"
#include "Trace.h"
#include "WinPath.h"

static_assert(sizeof(QTSA_TIMESTAMP_LIST) == 324, "the verification's result area is 324 bytes");

namespace leafviewsv {
namespace {

constexpr int32_t kVerifyKind = QTSA_KIND_VERIFY;
constexpr int32_t kInfoKind = QTSA_KIND_INFO;
constexpr int32_t kFileServiceId = 2;
// IsRootCertificateInStore answers with one of these two values. Any other answer ends the install
// as -1.
constexpr int kStoreHasIt = 2700;
constexpr int kStoreLacksIt = 2701;

// The queue bits cleared when the flag is not 0; direct printing is set in their place.
constexpr DWORD kQueueBitsCleared[] = {PRINTER_ATTRIBUTE_WORK_OFFLINE, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS,
                                       PRINTER_ATTRIBUTE_ENABLE_DEVQ, PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST,
                                       PRINTER_ATTRIBUTE_QUEUED};
// A writable array because pDatatype is a non-const char pointer. Being static, it stays valid
// until SetPrinterA has read the record.
char g_raw[] = "RAW";

struct Printer {
  HANDLE handle = nullptr;
  ~Printer() {
    if (handle) ClosePrinter(handle);
  }
};

// Every action that needs the libraries starts here; a failed load leaves
// none of them loaded.
bool LibrariesReady() {
  // Only 1 counts as loaded. Any other value releases whatever part did load before the failure is
  // reported.
  if (LoadTimeStampLibs() == 1) return true;
  ReleaseTimeStampLibs();
  Trace(texts::kLoadFailed);
  return false;
}

}  // namespace

int SetPrinterMode(const std::string& printer, int32_t orientation, int32_t flag) {
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  Printer p;
  if (!OpenPrinterA(printer.c_str(), &p.handle, &defaults)) return 0;
  DWORD need = 0;
  // The first call, with no buffer, only reports the needed size in need. Zero means the level-2
  // record cannot be read.
  GetPrinterA(p.handle, 2, nullptr, 0, &need);
  if (need == 0) return 0;
  std::vector<uint64_t> block((need + 7) / 8);   // aligned for the record's pointers
  auto* bytes = reinterpret_cast<BYTE*>(block.data());
  // The second call fills the record. Its text and device-mode pointers point into this same
  // block, so the block must outlive SetPrinterA.
  if (!GetPrinterA(p.handle, 2, bytes, need, &need)) return 0;
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(bytes);
  if (flag != 0) {
    if (!info->pDatatype || !ascii::EqualNoCase(info->pDatatype, "RAW")) info->pDatatype = g_raw;
    for (DWORD bit : kQueueBitsCleared) info->Attributes &= ~bit;
    info->Attributes |= PRINTER_ATTRIBUTE_DIRECT;
  } else {
    info->Attributes &= ~PRINTER_ATTRIBUTE_DIRECT;
  }
  // The new orientation is written into the record's own device mode and goes back to the spooler
  // with the record.
  if ((orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE) && info->pDevMode)
    info->pDevMode->dmOrientation = static_cast<int16_t>(orientation);
  // Command 0 writes the changed level-2 record back. SetPrinterA's result is returned unchanged.
  return SetPrinterA(p.handle, 2, bytes, 0);
}

std::vector<uint8_t> DeviceModeReply(const std::string& printer) {
  // Four zero bytes mean a length of 0. Every early return sends exactly this.
  std::vector<uint8_t> reply(4, 0);
  Printer p;
  if (!OpenPrinterA(printer.c_str(), &p.handle, nullptr)) return reply;
  // With no output buffer and mode 0, the call returns the size the device mode needs. Anything
  // smaller than DEVMODEA counts as unreadable.
  const LONG size = DocumentPropertiesA(nullptr, p.handle, printer.c_str(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEA))) return reply;
  // One byte more than the device mode, zeroed: the reply carries that byte
  // and nothing from beyond the block.
  std::vector<uint64_t> block((static_cast<size_t>(size) + 1 + 7) / 8, 0);
  auto* dm = reinterpret_cast<DEVMODEA*>(block.data());
  if (DocumentPropertiesA(nullptr, p.handle, printer.c_str(), dm, nullptr, DM_OUT_BUFFER) != IDOK) return reply;
  const size_t whole = size_t{dm->dmSize} + dm->dmDriverExtra;
  // The length is capped at the size that was asked for, so reading whole plus one stays inside
  // the zeroed block. Example: size 220, dmSize 156 and dmDriverExtra 64 give whole 220 and length
  // 221; byte 221 is the extra zero.
  if (whole > static_cast<size_t>(size)) return reply;
  const uint32_t length = static_cast<uint32_t>(whole + 1);
  // The length is written low byte first.
  for (int i = 0; i < 4; ++i) reply[i] = static_cast<uint8_t>(length >> (8 * i));
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  reply.insert(reply.end(), bytes, bytes + length);
  return reply;
}

int InstallTimeStampCert(int32_t n) {
  if (!LibrariesReady()) return 0;
  const TimeStampFunctions& ts = TimeStamp();
  Trace(texts::kInstallBegin, n);
  int r = ts.IsRootCertificateInStore(n);
  Trace(texts::kIsInStore, r);
  // The store is asked again only after AddRootCertificateToStore returns 1. Otherwise r keeps the
  // add's result, which is never kStoreHasIt, so the install ends as -1.
  if (r == kStoreLacksIt) {
    r = ts.AddRootCertificateToStore(n);
    Trace(texts::kAddToStore, r);
    if (r == 1) {
      r = ts.IsRootCertificateInStore(n);
      Trace(texts::kIsInStore, r);
    }
  }
  const int result = r == kStoreHasIt ? 1 : -1;
  Trace(texts::kActionEnd, result);
  return result;
}

int VerifySign(const uint8_t* pdf, int32_t service_id, int32_t length) {
  if (!LibrariesReady()) return -1;
  const TimeStampFunctions& ts = TimeStamp();
  Trace(texts::kVerifyBegin, service_id);
  uint32_t document = 0;
  // DocOpenMemory returns 1 with a document handle. Any other value becomes the action's result
  // unchanged.
  int r = ts.DocOpenMemory(pdf, length, 1, &document);
  Trace(texts::kOpenMemory, r);
  if (r == 1) {
    const QTSA_PDF_PARAM param{document, 0, kVerifyKind, 0};
    QTSA_TIMESTAMP_LIST area;
    // The result area is zeroed before verification. The area is freed and the document closed
    // whatever the verification returned.
    std::memset(&area, 0, sizeof area);
    r = ts.VerifyTimeStampEx(&param, &area);
    Trace(texts::kVerifyTimeStamp, r);
    ts.FreeTimeStampListEx(&area);
    ts.DocClose(document);
  }
  Trace(texts::kActionEnd, r);
  return r;
}

int VerifySignFile(const std::string& path) {
  Trace(texts::kVerifyFileBegin, path.c_str());
  int r = 0;
  const std::string host = winpath::ToHost(path);
  // Regular files only: a FIFO or device under the name is passed over at
  // once, as a missing file is.
  std::vector<uint8_t> bytes;
  // A path that maps to no host path is treated as a missing file, so r stays 0.
  const hostfile::ReadStatus read =
      host.empty() ? hostfile::ReadStatus::kNotFound : hostfile::ReadRegularFile(host, bytes, INT32_MAX);
  switch (read) {
    case hostfile::ReadStatus::kOk:
      // ReadRegularFile was capped at INT32_MAX bytes, so the size fits the int32_t length.
      r = VerifySign(bytes.data(), kFileServiceId, static_cast<int32_t>(bytes.size()));
      break;
    case hostfile::ReadStatus::kTooLarge:
    case hostfile::ReadStatus::kNoMemory:
      TraceAlways(texts::kMemAllocError);
      r = -1;
      break;
    case hostfile::ReadStatus::kReadFailed:
      TraceAlways(texts::kFileReadError);
      r = -1;
      break;
    // A missing file, or any status not listed above, leaves r at 0 without a trace of its own.
    default:
      break;
  }
  Trace(texts::kActionEnd, r);
  return r;
}

int ShowInfoMem(const uint8_t* pdf, HWND window, int32_t length, int32_t verify_status) {
  if (!LibrariesReady()) return 0;
  const TimeStampFunctions& ts = TimeStamp();
  Trace(texts::kShowInfoBegin, verify_status);
  int r = 0;
  if (ts.getinfo) {
    // r becomes 1 as soon as the library has getinfo, so a null or empty document, or one that
    // fails to open, still returns 1 without showing anything.
    r = 1;
    uint32_t document = 0;
    if (pdf && length > 0 && ts.DocOpenMemory(pdf, length, 1, &document) == 1) {
      const QTSA_PDF_PARAM param{document, 0, kInfoKind, 0};
      ts.getinfo(&param, window ? window : GetDesktopWindow(), verify_status);
      ts.DocClose(document);
    }
  }
  Trace(texts::kActionEnd, r);
  return r;
}

}  // namespace leafviewsv

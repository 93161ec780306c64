// What the broker does for its pipe commands and command-line switches. The
// actions report only through their results (sent back as "%d") and the
// trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Window.h"

namespace leafviewsv {

// The printer's queue attributes and orientation. flag not 0: data type
// "RAW" (kept when it is that in any case), printed directly, no offline,
// kept-job, device-queue, complete-first or queued bits; flag 0: only the
// direct bit is cleared. Orientation 1 or 2 goes into the printer's device
// mode, any other value leaves it. The spooler's result (not 0 on
// success), or 0.
int SetPrinterMode(const std::string& printer, int32_t orientation, int32_t flag);

// The GETDEV reply: a 4-byte little-endian length L, then L bytes: the
// printer's device mode with its driver bytes and one zero byte more. L is
// 0 (and nothing follows) when the device mode cannot be read.
std::vector<uint8_t> DeviceModeReply(const std::string& printer);

// 1: the time-stamp root certificate n is in the user's store (added when
// it was not); -1: it is not and could not be added, or the store could not
// be asked; 0: the libraries could not be loaded.
int InstallTimeStampCert(int32_t n);

// The document-open result when it is not 1, else the verification result;
// -1 when the libraries could not be loaded. The service id only shows in
// the trace.
int VerifySign(const uint8_t* pdf, int32_t service_id, int32_t length);

// VerifySign of the whole file (service id 2); -1 when it cannot be read or
// held in memory, 0 when it cannot be opened.
int VerifySignFile(const std::string& path);

// 1 when the library has its information window (shown for the document
// when there is one), 0 when it has none or the libraries could not be
// loaded. A window handle of 0 stands for the desktop.
int ShowInfoMem(const uint8_t* pdf, HWND window, int32_t length, int32_t verify_status);

}  // namespace leafviewsv

// The three qtsa time-stamp libraries, found beside the program (or in its
// "qtsa" or "WebAgent" subfolder, all three in one folder), loaded by their
// absolute path on first use and bound by name. They stay loaded for the
// life of the process; a failed load leaves none, and the next action tries
// again.
#pragma once

#include "qtsa.h"
#include "qtsapdflibw.h"
#include "qtsautil.h"

namespace leafviewsv {

struct TimeStampFunctions {
  decltype(&QTSAPDFDocOpenFile) DocOpenFile = nullptr;
  decltype(&QTSAPDFDocOpenMemory) DocOpenMemory = nullptr;
  decltype(&QTSAPDFDocClose) DocClose = nullptr;
  decltype(&QTSAPDFVerifyTimeStampEx) VerifyTimeStampEx = nullptr;
  decltype(&QTSAPDFFreeTimeStampListEx) FreeTimeStampListEx = nullptr;
  decltype(&QTSAPDFGetTimeStampListEx) GetTimeStampListEx = nullptr;
  decltype(&qtsapdflibw_getinfo) getinfo = nullptr;   // may be missing
  decltype(&QTSAVerifyTimeStampTokenEx) VerifyTimeStampTokenEx = nullptr;
  decltype(&QTSAUIsRootCertificateInStore) IsRootCertificateInStore = nullptr;
  decltype(&QTSAUAddRootCertificateToStore) AddRootCertificateToStore = nullptr;
  decltype(&QTSAUDeleteRootCertificateFromStore) DeleteRootCertificateFromStore = nullptr;
};

// 1 when the libraries are loaded and bound, -1 otherwise (with the lines
// the search and the binding print).
int LoadTimeStampLibs();
// Releases all three (utility, PDF, base library, in that order).
void ReleaseTimeStampLibs();
// The bound functions; valid after LoadTimeStampLibs answered 1.
const TimeStampFunctions& TimeStamp();

}  // namespace leafviewsv

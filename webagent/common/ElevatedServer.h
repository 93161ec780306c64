// The web control's elevated COM server, which changes printer settings and
// fetches the printer lists with administrator rights for the control: its
// interface and the proxy the control calls it through. The server is the
// local server program "ElevatedServer" (../elevated), reached through
//   CoGetObject("Elevation:Administrator!new:{E8850F08-...}", ...)
// (see LocalServer.h): "ElevatedServer -RegServer" registers it on the
// machine, "-Embedding" serves it. Each object keeps the printer settings it
// changed per printer name until they are restored. The control calls the
// four methods below by their vtable slots (7 to 10); their HRESULTs say
// only whether the call reached the server.
#pragma once

#include <cstdint>

#include "Unknown.h"

extern const CLSID CLSID_ElevatedServer;
extern const IID IID_IElevatedServer;

struct IElevatedServer : IDispatch {
  // Slot 7: sets the printer's default print quality for anti-copy marks
  // (1200 dpi or more when the last SetLookupResult was 1 and the driver
  // offers it, else 600). *result: 0 set to 600, 1200 set to 1200 or more,
  // 1 failed.
  virtual HRESULT ChangePrinterSettings(BSTR printer_name, BSTR driver_name, int32_t* result) = 0;
  // Slot 8: puts back what the object's first change of that printer found.
  // *result: 0 done, 1 failed (nothing saved, or the spooler refused).
  virtual HRESULT RestorePrinterSettings(BSTR printer_name, BSTR driver_name, int32_t* result) = 0;
  // Slot 9: fetches the three printer lists from `base_url` into the
  // control's folder and records `version`, all or nothing. *result: 0 done,
  // 1 failed.
  virtual HRESULT DownloadLists(BSTR base_url, BSTR version, int32_t* result) = 0;
  // Slot 10: the control's 1200-dpi lookup for the next change (1 listed).
  virtual HRESULT SetLookupResult(int32_t found) = 0;

 protected:
  ~IElevatedServer() = default;
};

// Makes the server's proxy known to CoGetObject in this process (what
// registering the server's proxy/stub module does). Safe to call often.
void RegisterElevatedServerProxy();

// The machine's print spooler: the printers it knows, their queue settings
// and their default device modes, with the Win32 calls the bundle makes.
//
// The printers live in the machine's registry (Registry.h), where Windows
// keeps them: one key per printer under
//   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\<name>
// with "Printer Driver", "Port", "Datatype" (REG_SZ), "Attributes"
// (REG_DWORD), "Default DevMode" (REG_BINARY: the DEVMODEA and its driver
// bytes) and, standing in for what the driver would report, "Resolutions"
// (REG_BINARY: pairs of little-endian 32-bit x, y dpi). A device mode that is
// not dmSize == sizeof(DEVMODEA) followed by exactly dmDriverExtra bytes
// counts as absent; the driver's defaults stand in for it.
//
// The driver: when a device mode is merged in (DocumentPropertiesA with
// DM_IN_BUFFER), a positive print quality that is not the x of one of the
// printer's resolutions becomes the largest listed x below it (the smallest
// listed when none is below). Orientation is taken when it is 1 or 2.
//
// Printer names compare without regard to ASCII case; a name holding "\" is
// never a local printer. Failures are FALSE, -1 or 0 as the calls document;
// there is no last-error code. SetPrinterA needs a handle opened with
// PRINTER_ACCESS_ADMINISTER (PRINTER_ALL_ACCESS); OpenPrinterA without
// defaults gives PRINTER_ACCESS_USE. Structures keep the Win32 layout, with
// this platform's pointer size in PRINTER_INFO_2A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef void* HANDLE;
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef struct WindowObject* HWND;

extern "C" {

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

struct DEVMODEA {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  char dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmNup;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA keeps the Win32 layout");
static_assert(offsetof(DEVMODEA, dmPrintQuality) == 58, "DEVMODEA keeps the Win32 layout");
static_assert(offsetof(DEVMODEA, dmYResolution) == 64, "DEVMODEA keeps the Win32 layout");

struct PRINTER_INFO_2A {
  char* pServerName;
  char* pPrinterName;
  char* pShareName;
  char* pPortName;
  char* pDriverName;
  char* pComment;
  char* pLocation;
  DEVMODEA* pDevMode;
  char* pSepFile;
  char* pPrintProcessor;
  char* pDatatype;
  char* pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct PRINTER_DEFAULTSA {
  char* pDatatype;
  DEVMODEA* pDevMode;
  DWORD DesiredAccess;
};

constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x4;
constexpr DWORD PRINTER_ACCESS_USE = 0x8;
constexpr DWORD PRINTER_ALL_ACCESS = 0xF000C;

constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x1;
constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x2;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_DEVQ = 0x80;
constexpr DWORD PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x100;
constexpr DWORD PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x200;
constexpr DWORD PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x400;

constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_COPIES = 0x100;
constexpr DWORD DM_PRINTQUALITY = 0x400;
constexpr DWORD DM_COLOR = 0x800;
constexpr DWORD DM_DUPLEX = 0x1000;
constexpr DWORD DM_YRESOLUTION = 0x2000;

constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;

// DocumentPropertiesA modes and its answer.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;   // no dialog here: ignored
constexpr DWORD DM_IN_BUFFER = 8;
constexpr LONG IDOK = 1;

// DeviceCapabilitiesA: the resolutions, as pairs of LONG (x, y).
constexpr WORD DC_ENUMRESOLUTIONS = 13;

// A local printer by name. FALSE for an unknown name; *phPrinter is then null.
BUNDLE_EXPORT BOOL OpenPrinterA(const char* pPrinterName, HANDLE* phPrinter, const PRINTER_DEFAULTSA* pDefault);
// FALSE for a handle that is not open.
BUNDLE_EXPORT BOOL ClosePrinter(HANDLE hPrinter);
// Level 2 only: a PRINTER_INFO_2A whose texts and device mode follow it in
// the same buffer. *pcbNeeded is always set; FALSE when cbBuf is smaller.
BUNDLE_EXPORT BOOL GetPrinterA(HANDLE hPrinter, DWORD Level, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded);
// Level 2, command 0: keeps the port, driver and data type when given, the
// attributes, and the device mode when pDevMode is set (it must be a whole
// DEVMODEA). Other fields are not kept.
BUNDLE_EXPORT BOOL SetPrinterA(HANDLE hPrinter, DWORD Level, BYTE* pPrinter, DWORD Command);
// fMode 0: the size of the printer's device mode with its driver bytes.
// DM_IN_BUFFER merges pDevModeInput's fields (dmFields) into the printer's
// device mode for this call; DM_OUT_BUFFER writes the result to
// pDevModeOutput (which may be the input). Answers IDOK, or -1. The
// printer's stored settings change only through SetPrinterA.
BUNDLE_EXPORT LONG DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, const char* pDeviceName, DEVMODEA* pDevModeOutput,
                                       const DEVMODEA* pDevModeInput, DWORD fMode);
// The count of the capability's entries (written to pOutput when it is not
// null), or -1 for an unknown printer or capability.
BUNDLE_EXPORT int DeviceCapabilitiesA(const char* pDevice, const char* pPort, WORD fwCapability, char* pOutput,
                                      const DEVMODEA* pDevMode);

}  // extern "C"

// Setting up the machine's printers (an installer's or a test's work).
namespace spooler {

struct Resolution {
  int32_t x = 600;
  int32_t y = 600;
};

struct PrinterSetup {
  std::string name;                 // code page 949, without "\"
  std::string driver = "Generic / Text Only";
  std::string port = "LPT1:";
  std::string datatype = "RAW";
  DWORD attributes = PRINTER_ATTRIBUTE_QUEUED;
  std::vector<Resolution> resolutions = {{300, 300}, {600, 600}};
  int16_t orientation = DMORIENT_PORTRAIT;
  int16_t print_quality = 600;
  int16_t y_resolution = 600;
  std::vector<uint8_t> driver_extra;   // private driver bytes after the DEVMODEA
  bool with_devmode = true;            // false: no "Default DevMode" stored
};

// Adds the printer or replaces it whole.
BUNDLE_EXPORT bool InstallPrinter(const PrinterSetup& setup);
BUNDLE_EXPORT bool RemovePrinter(std::string_view name);

}  // namespace spooler

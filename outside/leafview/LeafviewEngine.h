// Stand-in for the PDF viewer engine that the viewer plug-in hosts.
//
// An engine is a 32-bit handle (0 = none) from LEAFVIEW_Alloc. It opens a PDF
// from a file, a file: URL or bytes loaded into memory (through Poppler),
// answers page count, current page and zoom, saves a copy, keeps properties
// and per-document form-data strings, and tells its host window about printed
// (41), saved (2560) and signed (2561) documents by posting WM_USER+100.
// Once its window is destroyed (alone or with the host window) it forgets the
// host and posts nothing more until the next LEAFVIEW_Create.
// File names (and the paths of file: URLs) are paths of the Windows machine
// that the platform's path layer maps, like every file name of the bundle.
// In a file: URL and in LoadPDFEnc's path, a run of percent-escapes that is
// valid UTF-8 of characters code page 949 holds is read as UTF-8, any other
// run as code page 949 bytes.
// Documents and form data are read only from regular files of at most 256 MiB
// (a folder, a device or a FIFO fails at once, without waiting); saved files
// replace what was at their name.
// Texts are code page 949. Every call tolerates handle 0 or a freed handle:
// numbers answer -1 (or 0 for counts), texts answer "". Returned texts stay
// valid until the next call on the same engine.
//
// With LEAFVIEW_REFUSE_ALLOC=1 in the environment, LEAFVIEW_Alloc answers 0.
// When the environment variable LEAFVIEW_TRACE names a file, every call is
// appended to it as one line "Function|argument|argument...".
#pragma once

#include <cstdint>

#include "Window.h"

extern "C" {

typedef uint32_t LEAFVIEW_HANDLE;
typedef int (*LEAFVIEW_EVENT_HANDLER)(void* context, const char* event, const char* params);
typedef int (*LEAFVIEW_EVENT_HANDLER_EX)(void* context, const char* event, const char* text, int handOver);

// The message the engine posts to its host window, and its three events.
constexpr UINT LEAFVIEW_WM_DOCEVENT = WM_USER + 100;
constexpr int LEAFVIEW_EVENT_PRINTED = 41;
constexpr int LEAFVIEW_EVENT_SAVED = 2560;
constexpr int LEAFVIEW_EVENT_SIGNED = 2561;
// Menu commands that print and sign the open document.
constexpr int LEAFVIEW_CMD_PRINT = 41;
constexpr int LEAFVIEW_CMD_SIGN = 2561;

BUNDLE_EXPORT LEAFVIEW_HANDLE LEAFVIEW_Alloc(int reserved);
BUNDLE_EXPORT void LEAFVIEW_Free(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_SetProperty(LEAFVIEW_HANDLE engine, const char* name, const char* value);
BUNDLE_EXPORT const char* LEAFVIEW_GetProperty(LEAFVIEW_HANDLE engine, const char* name);
BUNDLE_EXPORT int LEAFVIEW_ApplyProperty(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_SetEventHandler(LEAFVIEW_HANDLE engine, LEAFVIEW_EVENT_HANDLER handler, void* context);
BUNDLE_EXPORT int LEAFVIEW_SetEventHandlerEx(LEAFVIEW_HANDLE engine, LEAFVIEW_EVENT_HANDLER_EX handler,
                                             void* context);
BUNDLE_EXPORT int LEAFVIEW_Create(LEAFVIEW_HANDLE engine, HWND parent, int x, int y, int visible);
BUNDLE_EXPORT int LEAFVIEW_SetExtent(LEAFVIEW_HANDLE engine, int width, int height, int flag);
BUNDLE_EXPORT HWND LEAFVIEW_GetWindow(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_TranslateFrameAccelerator(LEAFVIEW_HANDLE engine, UINT message, WPARAM wParam,
                                                     LPARAM lParam);
BUNDLE_EXPORT int LEAFVIEW_Close(LEAFVIEW_HANDLE engine);

BUNDLE_EXPORT int LEAFVIEW_PostMenuCommand(LEAFVIEW_HANDLE engine, int command);
BUNDLE_EXPORT int LEAFVIEW_SendMenuCommand(LEAFVIEW_HANDLE engine, int command);
// Percent-encodes every byte but letters, digits and "-_.~".
BUNDLE_EXPORT const char* LEAFVIEW_EncodeParam(LEAFVIEW_HANDLE engine, const char* text);
// Named requests with "key=value&..." parameters (values percent-encoded).
BUNDLE_EXPORT const char* LEAFVIEW_ProcessMsg(LEAFVIEW_HANDLE engine, const char* message, const char* params);

BUNDLE_EXPORT int LEAFVIEW_Open(LEAFVIEW_HANDLE engine, const char* path, int flags);
BUNDLE_EXPORT int LEAFVIEW_OpenURL(LEAFVIEW_HANDLE engine, const char* url);
BUNDLE_EXPORT int LEAFVIEW_OpenURLEnc(LEAFVIEW_HANDLE engine, const char* url, const char* key, const char* data);
// Reads the file into memory and opens the document from there.
BUNDLE_EXPORT int LEAFVIEW_LoadPDF(LEAFVIEW_HANDLE engine, const char* path);
// As LoadPDF, with the path percent-encoded.
BUNDLE_EXPORT int LEAFVIEW_LoadPDFEnc(LEAFVIEW_HANDLE engine, const char* encodedPath);
BUNDLE_EXPORT int LEAFVIEW_GetCurPage(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_SetCurPage(LEAFVIEW_HANDLE engine, int page);
BUNDLE_EXPORT int LEAFVIEW_GetNumPages(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_Save(LEAFVIEW_HANDLE engine, const char* path);
BUNDLE_EXPORT int LEAFVIEW_ShowToolbar(LEAFVIEW_HANDLE engine, int show);
BUNDLE_EXPORT int LEAFVIEW_ShowPanel(LEAFVIEW_HANDLE engine, const char* panel, int show);
BUNDLE_EXPORT int LEAFVIEW_GetZoom(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_SetZoom(LEAFVIEW_HANDLE engine, int percent);
BUNDLE_EXPORT int LEAFVIEW_ZoomIn(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_ZoomOut(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_SetSkin(LEAFVIEW_HANDLE engine, const char* skin);
BUNDLE_EXPORT int LEAFVIEW_SetSecData(LEAFVIEW_HANDLE engine, const char* key, const char* data);

// Form data: "name=value&..." strings (percent-encoded values) kept per document.
BUNDLE_EXPORT int LEAFVIEW_FormDataImport(LEAFVIEW_HANDLE engine, const char* path);
BUNDLE_EXPORT int LEAFVIEW_FormDataExport(LEAFVIEW_HANDLE engine, const char* path);
BUNDLE_EXPORT int LEAFVIEW_FormDataImportString(LEAFVIEW_HANDLE engine, const char* data);
BUNDLE_EXPORT const char* LEAFVIEW_FormDataExportString(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT const char* LEAFVIEW_GetRequiredDataString(LEAFVIEW_HANDLE engine);
// The number of required fields still empty (0: all filled); -1 without a document.
BUNDLE_EXPORT int LEAFVIEW_CheckRequiredFields(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_ShowField(LEAFVIEW_HANDLE engine);
BUNDLE_EXPORT int LEAFVIEW_SignReset(LEAFVIEW_HANDLE engine);

}  // extern "C"

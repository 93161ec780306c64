/*
 * qtsapdflibw.dll: the document time-stamps of a PDF (signature dictionaries
 * of the AcroForm with /SubFilter /ETSI.RFC3161). Each one's /ByteRange must
 * start at 0 and leave out exactly its /Contents hex string; its token must
 * cover those bytes. Codes and settings are in qtsa.h.
 *
 * Documents and time-stamp lists are 32-bit handles (0 is none). The
 * information window is a dialog of the platform (Dialog.h).
 */
#pragma once

#include <stdint.h>

#include "Window.h"
#include "qtsa.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QTSA_KIND_INFO 10   /* parameter block of the information window */
#define QTSA_KIND_VERIFY 30 /* parameter block of the time-stamp checks */

typedef struct QTSA_PDF_PARAM {
  uint32_t document;
  uint32_t flags;    /* 0 */
  uint32_t kind;     /* QTSA_KIND_... */
  uint32_t reserved; /* 0 */
} QTSA_PDF_PARAM;

/* The result area of a check or listing: 324 bytes. */
typedef struct QTSA_TIMESTAMP_LIST {
  int32_t count;      /* document time-stamps found */
  int32_t verified;   /* how many of them check out */
  int32_t result;     /* the call's result */
  uint32_t list;      /* the details, for QTSAPDFGetTimeStampEx; 0 = none */
  char genTime[32];   /* the last time-stamp's generation time */
  char tsaName[276];  /* its TSA */
} QTSA_TIMESTAMP_LIST;

/* 1 with *document set, or an error. With `copy` not 0 the library keeps
 * its own copy of the bytes; with 0 they must stay until the document is
 * closed. An empty document is QTSA_ERR_NOT_PDF. */
BUNDLE_EXPORT int QTSAPDFDocOpenMemory(const unsigned char* pdf, int length, int copy, uint32_t* document);
BUNDLE_EXPORT int QTSAPDFDocOpenFile(const char* path, int flags, uint32_t* document);
/* 1, or QTSA_ERR_ARGUMENT for a handle that is not open. */
BUNDLE_EXPORT int QTSAPDFDocClose(uint32_t document);

/* Checks every document time-stamp (kind QTSA_KIND_VERIFY): QTSA_OK when
 * all check out and the last one covers the document to its end, else the
 * first failure. `result` must be zero-filled; release it with
 * QTSAPDFFreeTimeStampListEx. */
BUNDLE_EXPORT int QTSAPDFVerifyTimeStampEx(const QTSA_PDF_PARAM* param, QTSA_TIMESTAMP_LIST* result);
/* Lists the time-stamps without checking trust or imprint. */
BUNDLE_EXPORT int QTSAPDFGetTimeStampListEx(const QTSA_PDF_PARAM* param, QTSA_TIMESTAMP_LIST* result);
/* Entry `index` of a list: 1, or QTSA_ERR_ARGUMENT. */
BUNDLE_EXPORT int QTSAPDFGetTimeStampEx(const QTSA_TIMESTAMP_LIST* result, int index, QTSA_TOKEN_INFO* info);
BUNDLE_EXPORT void QTSAPDFFreeTimeStampListEx(QTSA_TIMESTAMP_LIST* result);

/* Shows the document's time-stamps and the caller's verify status in the
 * information window (kind QTSA_KIND_INFO), over `parent` when that is a
 * window of this process. Answers the id of the button that closed it, or
 * QTSA_ERR_ARGUMENT. */
BUNDLE_EXPORT int qtsapdflibw_getinfo(const QTSA_PDF_PARAM* param, HWND parent, int verifyStatus);

#ifdef __cplusplus
}
#endif

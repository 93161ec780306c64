/* The certificate-interface library (libVIZOV.so): the PIN prompt and the
 * certificate viewer that programs show over their own dialogs.
 *
 * Contract:
 * - Both are dialogs of the platform's dialog layer, so whoever answers the
 *   program's dialogs answers them too (a handler, an answer script).
 * - Records are checked first: a null record, or one whose size field is not
 *   the size of the record, is refused with -1 and shows nothing.
 * - Pointer and handle fields take the width of a pointer: the PIN record is
 *   280 bytes and the viewer record 48 bytes in a 32-bit process, larger in
 *   a 64-bit one. Callers fill the size field with sizeof.
 * - Texts are code page 949.
 * - The token pickers take the crypto core's driver records (VXTCore.h). A
 *   driver's token counts as connected when the record says its token is
 *   present, or when one of the driver's extra texts names a USB device
 *   ("USB\VID_xxxx&PID_xxxx") that is plugged in: the machine's registry
 *   holds the key HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Enum\<that
 *   text>". So a token whose driver is not installed is still seen.
 */
#ifndef VIZOV_H
#define VIZOV_H

#include <stdint.h>

#include "VXTCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

#define RUX_PIN_MAX 256

/* The PIN prompt. */
typedef struct RUX_PIN_INFO {
  uint32_t size;            /* sizeof(RUX_PIN_INFO) */
  uint32_t reserved;        /* 0 */
  void* owner;              /* the window the prompt opens over */
  const char* title;        /* the prompt's caption; null: none */
  const char* prompt;       /* the line above the box; null: none */
  void* icon;               /* the icon shown beside the line: a resource id */
  char pin[RUX_PIN_MAX];    /* out: the PIN, NUL-terminated */
} RUX_PIN_INFO;

/* Shows the prompt: 1 with the PIN typed (cut to RUX_PIN_MAX - 1 bytes) in
 * `pin`, 0 when the prompt was cancelled (`pin` untouched), -1 for a record
 * it refuses. */
BUNDLE_EXPORT int RUX_UI_GetPIN(RUX_PIN_INFO* info);

#define RUX_VIEW_DEFAULT 0x18u    /* flags every caller passes */
#define RUX_VIEW_KM_CERT 0x20u    /* a key-management certificate is given */

/* The certificate viewer. */
typedef struct RUX_VIEW_CERT_INFO {
  uint32_t size;                  /* sizeof(RUX_VIEW_CERT_INFO) */
  uint32_t flags;                 /* RUX_VIEW_DEFAULT, | RUX_VIEW_KM_CERT */
  uint32_t reserved1;             /* 0 */
  void* owner;                    /* the window the viewer opens over */
  uint32_t kind;                  /* 7 */
  uint32_t reserved2[2];          /* 0, 0 */
  const char* user_folder;        /* the user's certificate folder */
  const unsigned char* cert;      /* DER (or PEM) certificate */
  uint32_t cert_size;
  const unsigned char* km_cert;   /* the key-management certificate, or null */
  uint32_t km_cert_size;
} RUX_VIEW_CERT_INFO;

/* Shows the certificate's fields (and the key-management certificate's on a
 * page of its own when RUX_VIEW_KM_CERT is set) until the viewer is closed:
 * 0; -1 for a record it refuses or a certificate that cannot be read (a
 * message box says so). */
BUNDLE_EXPORT int RUX_UI_ViewCertificate(const RUX_VIEW_CERT_INFO* info);

/* The number of connected tokens among `count` driver records (see the
 * contract above); *index receives the index of the first record whose token
 * is connected (untouched when none is). 0 for null or empty records. */
BUNDLE_EXPORT int RUX_UI_GetConnectedSecurityTokenCount(const P11DriverRecord* records, int count, int* index);

/* Lets the user choose one of the connected tokens (dialog RUX_DLG_SELECT_TOKEN,
 * one row per connected driver: name and description): 1 with the chosen
 * record's index in *index, 0 when cancelled or no token is connected, -1
 * for null arguments. */
BUNDLE_EXPORT int RUX_UI_SelectSecurityToken(void* owner, const P11DriverRecord* records, int count, int* index);

/* A token slot as the picker lists it (136 bytes). */
typedef struct RUX_ST_SLOT_INFO {
  uint32_t slotId;
  uint32_t value;
  char description[64];     /* NUL-terminated */
  char label[64];           /* the token's label, NUL-terminated */
} RUX_ST_SLOT_INFO;

/* Lets the user choose one of `count` slots (dialog RUX_DLG_SELECT_SLOT, one
 * row per slot: label and description): 1 with the chosen slot's index in
 * *index, 0 when cancelled, -1 for null arguments or no slots. */
BUNDLE_EXPORT int RUX_UI_SelectSTSlot(void* owner, const RUX_ST_SLOT_INFO* slots, int count, int* index);

/* The viewer's and the prompt's dialogs, for the programs that answer them. */
#define RUX_DLG_PIN 3001          /* the PIN prompt */
#define RUX_PIN_ICON 3011
#define RUX_PIN_PROMPT 3012
#define RUX_PIN_BOX 3013
#define RUX_DLG_VIEWER 3002       /* the viewer: one page per certificate */
#define RUX_DLG_VIEWER_PAGE 3003
#define RUX_VIEW_FIELDS 3021      /* list of field and value */
#define RUX_VIEW_VALUE 3022       /* the selected field's whole value */
#define RUX_DLG_SELECT_TOKEN 3004 /* the token picker */
#define RUX_DLG_SELECT_SLOT 3005  /* the slot picker */
#define RUX_SELECT_LIST 3031      /* the pickers' list */

#ifdef __cplusplus
}
#endif

#endif /* VIZOV_H */

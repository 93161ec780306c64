/* The smart-card reader library (libSKCommIC.so): a card of named files in
 * named folders ("maps"), behind a PIN with a retry counter.
 *
 * Contract:
 * - The card in the reader is the folder "smartcard" under the machine's
 *   root (the platform's path layer): a card is inserted when that folder
 *   holds a card's PIN record, which scard_FormatCard writes.
 * - Every file holds at most SCARD_FILE_MAX bytes. Map and file names are
 *   1 to 32 letters, digits or "_". A file never written reads as empty.
 * - Every read and write names the PIN; a wrong PIN counts down the card's
 *   retries, the right one sets them back; with none left the card is
 *   locked and every PIN is refused. The PIN is kept as a salted PBKDF2
 *   hash, never in clear.
 * - Reads fill one SCARD_FILE_MAX buffer per name and set each length; a
 *   file longer than the buffer gets length -1 and fails the call (the
 *   other files are still read). Writes check every length first and write
 *   all files or none; a write that names a file twice is refused.
 * - Functions return 0 on success, else an SCARD_ERR_ code, which
 *   scard_GetLastErrorCode repeats.
 */
#ifndef SKCOMMIC_H
#define SKCOMMIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

#define SCARD_FILE_MAX 2048

enum {
  SCARD_ERR_NO_CARD = 0x6A01,      /* no card in the reader */
  SCARD_ERR_PIN = 0x6A02,          /* wrong PIN */
  SCARD_ERR_PIN_LOCKED = 0x6A03,   /* no retries left */
  SCARD_ERR_REQUEST = 0x6A04,      /* a null pointer, a bad name, too many names, a name twice in a write */
  SCARD_ERR_FILE_SIZE = 0x6A05,    /* a file longer than SCARD_FILE_MAX */
  SCARD_ERR_IO = 0x6A06            /* the card could not be read or written */
};

/* The request of the multi-file calls. */
typedef struct ScardFileRequest {
  const char* pin;
  const char* folder;         /* the map, such as "map00" */
  const char* const* names;   /* file names, ended by a null pointer (at most 16) */
} ScardFileRequest;

/* 0 when a card is in the reader. */
BUNDLE_EXPORT int scard_CheckCardExist(void);
BUNDLE_EXPORT int scard_GetFile_Multi_Ex(const ScardFileRequest* request, unsigned char** buffers,
                                         int32_t* lengths);
BUNDLE_EXPORT int scard_PutFile_Multi_Ex(const ScardFileRequest* request, unsigned char** buffers,
                                         int32_t* lengths);
BUNDLE_EXPORT int scard_Verify_Pin(const char* pin);
BUNDLE_EXPORT int scard_CleanUp(void);
BUNDLE_EXPORT int scard_GetLastErrorCode(void);

/* Issuing a card (not a reader call): a blank card in the reader with the
 * PIN and its number of retries (1 to 15). */
BUNDLE_EXPORT int scard_FormatCard(const char* pin, int retries);

#ifdef __cplusplus
}
#endif

#endif /* SKCOMMIC_H */

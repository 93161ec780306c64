/* Codemint, the printed-document marks library: profile loading, barcode
 * issuing and the reply strings of its exports. Replies live in the library's
 * static buffers until the next call of the same export (of any flat export
 * for the flat family). Byte and text results handed out through char** or
 * unsigned char** are the caller's, released with CMX_Free. */
#ifndef CODEMINT_H
#define CODEMINT_H

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Profile-handle family. */
BUNDLE_EXPORT const char* CMX_LoadProfile(const char* path, void** handle);
BUNDLE_EXPORT int CMX_FreeProfile(void* handle);
BUNDLE_EXPORT const char* CMX_adTest(void);
BUNDLE_EXPORT void CMX_Free(void* pointer);
BUNDLE_EXPORT void* CMX_javaBate_javaBate(void* pointer);
/* A "REXP" item of the reserve and item texts, handed out; its length or 0. */
BUNDLE_EXPORT int CMX_AddFile(const char* reserve, const char* item, const char* kind, void** out);

/* Barcode issuing. Text arguments may be null (taken as empty). Output mode
 * 0 hands the output out (one zero byte after it), 1 writes files; input
 * mode 1 reads the document specification, 0 the raw items. */
BUNDLE_EXPORT const char* CMX_CreateMatrix(void* handle, const char* serial, const char* docName,
                                           const char* pageNames, const char* docSpec, const char* outFiles);
BUNDLE_EXPORT const char* CMX_CreateMatrix2Bin(void* handle, const char* serial, const char* docName,
                                               const char* pageNames, int outputMode, unsigned char** out,
                                               int* outLength, const char* outFiles, int inputMode,
                                               const char* docSpec, const unsigned char* items, int itemsLength);
/* As CMX_CreateMatrix2Bin, the output handed out as Base64 text. */
BUNDLE_EXPORT const char* CMX_CreateMatrix2Bin64B(void* handle, const char* serial, const char* docName,
                                                  const char* pageNames, int outputMode, char** out,
                                                  int* outLength, const char* outFiles, int inputMode,
                                                  const char* docSpec, const unsigned char* items,
                                                  int itemsLength);
/* Signed through the signing profile or with the CA chain; initPath
 * configures the crypto core. */
BUNDLE_EXPORT const char* CMX_CreateMatrixForJQ(void* handle, const char* serial, const char* docName,
                                                const char* pageNames, const char* docSpec,
                                                const char* outFiles, const char* initPath);
/* Every field of the specification takes the source text as its value. */
BUNDLE_EXPORT const char* CMX_CreateMatrix1_OrgDataByte(void* handle, const char* serial, const char* docName,
                                                        const char* pageNames, const char* docSpec,
                                                        const char* sourceText, const char* outFiles);
/* The compressed (and, with signing on, signed) payload of one kind of
 * data, without pages. data may begin with "CERTID%<id>$"; length counts the
 * bytes after it. */
BUNDLE_EXPORT const char* CMX_getCompressed2BinData(void* handle, const char* serial, const char* docName,
                                                    const char* pageNames, const char* kind, const char* data,
                                                    int length, char** out, int* outLength);
/* One image of data the caller signed. */
BUNDLE_EXPORT const char* CMX_CreateMatrixSignedOrgData(void* handle, const char* serial, const char* docName,
                                                        const char* pageName, const unsigned char* signedData,
                                                        int length, char** out, int* outLength, const char* kind);

/* Flat family: one process-wide profile, every reply in one shared buffer.
 * Each barcode export is its CMX_ twin on that profile. */
BUNDLE_EXPORT const char* LoadProfile1(const char* path);
/* "OK$" exactly when the profile text was loaded; otherwise a failure reply
 * and no profile stays loaded. */
BUNDLE_EXPORT const char* LoadProfileData(const char* xml);
/* Frees the profile and the last Base64 answer; 0. */
BUNDLE_EXPORT int FreeProfile(void);
BUNDLE_EXPORT const char* CreateMatrix1(const char* serial, const char* docName, const char* pageNames,
                                        const char* docSpec, const char* outFiles);
BUNDLE_EXPORT const char* CreateMatrix2Bin(const char* serial, const char* docName, const char* pageNames,
                                           int outputMode, unsigned char** out, int* outLength,
                                           const char* outFiles, int inputMode, const char* docSpec,
                                           const unsigned char* items, int itemsLength);
/* Frees the block *block holds and empties the holder; 0. */
BUNDLE_EXPORT int FreeCreateMatrix2Bin(void** block);
BUNDLE_EXPORT const char* CreateMatrix1OrgDataByte(const char* serial, const char* docName, const char* pageNames,
                                                   const char* docSpec, const char* sourceText,
                                                   const char* outFiles);
BUNDLE_EXPORT const char* getCompressed2BinData(const char* serial, const char* docName, const char* pageNames,
                                                const char* kind, const char* data, int length, char** out,
                                                int* outLength);
BUNDLE_EXPORT const char* CreateMatrixSignedOrgData(const char* serial, const char* docName,
                                                    const char* pageName, const unsigned char* signedData,
                                                    int length, const char* kind, char** out, int* outLength);
/* "OK$<Base64>$" of a file or of bytes (or the failure reply), kept by the
 * library until the next of these calls or FreeProfile. */
BUNDLE_EXPORT const char* File2B64Str1(const char* path);
BUNDLE_EXPORT const char* StrData2B64Str1(const void* data, int length);
/* Every field of the specification takes the bytes as its value; page files. */
BUNDLE_EXPORT const char* CreateMatrix1_OrgDataByte2BinFile(const char* serial, const char* docName,
                                                            const char* pageNames, const char* docSpec,
                                                            const unsigned char* data, int length,
                                                            const char* outFiles);
/* One kind of data as unlabelled page images (page records when the profile
 * turns images off). The out-parameters are set (null, 0) as soon as the
 * payload is compressed. */
BUNDLE_EXPORT const char* CreateMatrix1_OrgDataByte2Bin(const char* serial, const char* docName,
                                                        const char* pageNames, const char* kind,
                                                        const unsigned char* data, int length, char** out,
                                                        int* outLength);

/* Crypto toolbox over the crypto core. Results that return int are 0 or a
 * cause (0x020000 bad argument, 0x0C0000 out of memory, ...) or the core's
 * own result; failures of the hash, session-key, cipher and initialisation
 * wrappers are recorded in the error triple. Handed-out blocks are released
 * with CMX_Free. */
/* Form 0: lower-case hex text of the digest; other forms as the core gives them. */
BUNDLE_EXPORT int CMX_QXHash(int algorithm, int form, const char* text, char** out);
/* A random key: 16 bytes for algorithm 10, else 8; reply "OK$" or a failure. */
BUNDLE_EXPORT const char* CMX_QXGenSymKey(int algorithm, char** out, int* outLength);
/* Base64 of the 16-byte key of a text (cut or padded with "0" to 16 bytes)
 * under the crypto core's configured session-key mask; needs CMX_QXInit. */
BUNDLE_EXPORT int CMX_QXGenSessionKey(const char* text, char** out);
/* Keys are Base64 text: 8 bytes for algorithm 0, 16 for algorithm 10. The
 * int after the key is not read. */
BUNDLE_EXPORT int CMX_QXEncryptFile(int algorithm, int form, const char* key, int unused, const char* inPath,
                                    const char* outPath);
BUNDLE_EXPORT int CMX_QXDecryptFile(int algorithm, int form, const char* key, int unused, const char* inPath,
                                    const char* outPath);
/* Enciphering hands out Base64 text; deciphering takes it. */
BUNDLE_EXPORT int CMX_QXEncryptData(int algorithm, int unused1, const char* key, int unused2,
                                    const unsigned char* data, int length, char** out, int* outLength);
BUNDLE_EXPORT int CMX_QXDecryptData(int algorithm, int unused1, const char* key, int unused2,
                                    const unsigned char* data, int length, char** out, int* outLength);
/* The crypto core's configuration file; 0, or the core's result. */
BUNDLE_EXPORT int CMX_QXInit(const char* configPath);
BUNDLE_EXPORT const char* CMX_QXVersion(void);
BUNDLE_EXPORT int CMX_QXBase64Encode(const unsigned char* data, int length, char** out, int* outLength);
/* The bytes with one zero byte after them. */
BUNDLE_EXPORT int CMX_QXBase64Decode(const char* text, int length, char** out);
BUNDLE_EXPORT int CMX_QXBase64EncodeFile(const char* path, char** out);
/* 0 and a reply "OK$<Base64>$"; 2 and a failure reply; 1 or 3 and none. */
BUNDLE_EXPORT int CMX_FileToB64Str(const char* path, char** reply);

/* The error triple (operation, cause, library code) and its texts. */
BUNDLE_EXPORT void SetErrorNum(int operation, int cause, int library);
BUNDLE_EXPORT int InitErrorNum(void);
/* The triple's cause plus its library code. */
BUNDLE_EXPORT int CMX_QXGetErrorNum(void);
BUNDLE_EXPORT int CMX_QXVXTCoreGetErrorNum(void);
/* The core's error text when the triple holds a library code, else the
 * cause's text ("NONE" when it has none); valid until the next call. */
BUNDLE_EXPORT const char* CMX_QXGetErrorMsg(void);
/* "operation|cause|core message" for an error number, as a new text
 * released with CMX_Free; null when out of memory. */
BUNDLE_EXPORT char* CMX_GetErrorMsgFromNum(int number);

/* Anti-copy-mark placeholders (Markweave makes the marks): "OK$$". */
BUNDLE_EXPORT const char* CMX_mwxQXCopyProtectorDelete(void);
BUNDLE_EXPORT const char* CMX_mwxQXCopyProtectorMakeFile(void);
BUNDLE_EXPORT const char* CMX_mwxQXCopyProtectorMakeData(void);

/* Trace hooks and hex text. */
BUNDLE_EXPORT int initLogFilePath(void);
BUNDLE_EXPORT int mwxTrace(const char* text);
BUNDLE_EXPORT void bin2hex(const unsigned char* data, int length, char* out);

#ifdef __cplusplus
}
#endif

#endif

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

/* Flat family: one process-wide profile. */
BUNDLE_EXPORT const char* LoadProfile1(const char* path);
BUNDLE_EXPORT const char* LoadProfileData(const char* xml);
BUNDLE_EXPORT int FreeProfile(void);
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

/* Trace hooks and hex text. */
BUNDLE_EXPORT int initLogFilePath(void);
BUNDLE_EXPORT int mwxTrace(const char* text);
BUNDLE_EXPORT void bin2hex(const unsigned char* data, int length, char* out);

#ifdef __cplusplus
}
#endif

#endif

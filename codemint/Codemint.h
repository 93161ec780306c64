/* Codemint, the printed-document marks library: profile loading and the
 * reply strings of its exports. Replies live in the library's static
 * buffers until the next call of the same export (of any flat export for the
 * flat family). */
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

/* Flat family: one process-wide profile. */
BUNDLE_EXPORT const char* LoadProfile1(const char* path);
BUNDLE_EXPORT const char* LoadProfileData(const char* xml);
BUNDLE_EXPORT int FreeProfile(void);

/* Trace hooks and hex text. */
BUNDLE_EXPORT int initLogFilePath(void);
BUNDLE_EXPORT int mwxTrace(const char* text);
BUNDLE_EXPORT void bin2hex(const unsigned char* data, int length, char* out);

#ifdef __cplusplus
}
#endif

#endif

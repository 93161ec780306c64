/* libStampsplice.so: puts an RFC 3161 time-stamp token into the first
 * SignerInfo of a CMS SignedData as its id-aa-timeStampToken unsigned
 * attribute, or takes it out again.
 *
 * wrapped != 0: the signature is a ContentInfo of id-signedData, in and out;
 * wrapped == 0: it is the bare SignedData. BER input is accepted. Only the
 * unsigned attributes of the first SignerInfo are rebuilt, in DER set order;
 * every other byte of the signature stays as it was, so signatures over
 * non-DER input keep verifying, and taking out a token just put in gives back
 * the signature byte for byte.
 *
 * The token must be exactly one DER element of tokenLen bytes (the
 * TimeStampToken ContentInfo). Returned buffers are fresh blocks of exactly
 * the returned length, owned by the caller and released with VXTFree; they
 * are set only on success. Exceptions: when encoding fails (4) Get sets
 * *outToken to null and *outTokenLen to 0, and a failed allocation of a
 * returned block leaves its output pointer null (Get then clears the token
 * outputs too). When one attribute holds several tokens, Get takes out the
 * first and leaves the others. Nothing is kept between calls; calls may run
 * on any thread.
 */
#ifndef STAMPSPLICE_H
#define STAMPSPLICE_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
  VXT_OK = 0,
  VXT_ERR_NULL_ARGUMENT = 1,
  VXT_ERR_NO_MEMORY = 2,
  VXT_ERR_CODEC_CONTEXT = 3, /* kept for callers; this codec needs no context */
  VXT_ERR_ENCODE = 4,        /* the result would not fit an int length */
  VXT_ERR_DECODE = 5,        /* not a SignedData (or its ContentInfo), or no SignerInfo */
  VXT_ERR_TOKEN_ATTRIBUTE = 11, /* insert: already time-stamped, or the token is not one DER element */
  VXT_ERR_NO_TOKEN = 12      /* get: no id-aa-timeStampToken attribute with a value */
};

int VXTInsertTokenToSignData(int wrapped, const unsigned char* signedData, int signedDataLen,
                             const unsigned char* token, int tokenLen, unsigned char** out,
                             int* outLen);
int VXTGetTokenFromSignedData(int wrapped, const unsigned char* signedData, int signedDataLen,
                              unsigned char** outSignedData, int* outSignedDataLen,
                              unsigned char** outToken, int* outTokenLen);
void VXTFree(void* p);

#ifdef __cplusplus
}
#endif

#endif

/* The barcode engine (libVQGridcodeMintcert.so): compresses a payload and
 * draws one page record as a 2-D symbol in a black-and-white bitmap.
 *
 * Contract:
 * - Every call but VQspot2mm and VQFreeBuffer returns VQ_OK (0xFE00) on
 *   success and one of the VQ_ERR_ codes below on failure; outputs are
 *   written only on success.
 * - Buffers handed out are the engine's: release them with VQFreeBuffer.
 * - Compression is zlib (RFC 1950), at the best compression level.
 * - The symbol is a QR Code (ISO/IEC 18004) holding the record in byte mode,
 *   the smallest version that holds it at the error correction level asked
 *   for, always with mask pattern 000, with its 4-module quiet zone. It is drawn as large as the given
 *   width allows in whole printer dots per module (at least 2), into a 1-bit
 *   Windows bitmap at the given resolution (palette entry 0 black, 1 white;
 *   rows of 8 dots a byte, padded to 4 bytes). A label strip under the symbol carries the label text and
 *   "page/count" in a 5 x 7 dot font (characters it lacks show as "?").
 * - Up to 2331 record bytes fit at level M (15), 2953 at level L (7).
 */
#ifndef VQGRIDCODEMINTCERT_H
#define VQGRIDCODEMINTCERT_H

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

enum {
  VQ_OK = 0xFE00,
  VQ_ERR_ARGUMENT = 0xFE01,        /* a null pointer or a negative length */
  VQ_ERR_ENCODER = 0xFE02,         /* the symbol encoder failed for another reason */
  VQ_ERR_MEMORY = 0xFE04,          /* out of memory, or a result too large for an int length */
  VQ_ERR_COMPRESS = 0xFE06,        /* zlib refused the data */
  VQ_ERR_SYMBOL_SIZE = 0xFE12,     /* the symbol does not fit the width at 2 dots per module */
  VQ_ERR_WIDTH_HEIGHT = 0xFE14,    /* width, label height or resolution out of range */
  VQ_ERR_REDUNDANCY = 0xFE15,      /* an error correction share the symbol does not have */
  VQ_ERR_CAPACITY = 0xFE1B         /* the record exceeds the largest symbol's capacity */
};

/* Compresses `length` bytes into a new buffer. */
BUNDLE_EXPORT int VQCompressGridcodeCodeArrayArray(const unsigned char* data, int length,
                                                   unsigned char** out, int* outLength);

/* A length in printer dots at `dpi` dots per inch, in millimetres with
 * `decimals` (0 to 4) decimal places, rounded: VQspot2mm(1200, 450, 3) is
 * 67733 (67.733 mm). 0 when an argument is out of range. */
BUNDLE_EXPORT int VQspot2mm(int spots, int dpi, int decimals);

/* Draws `record` as one symbol.
 *   label, pageIndex, pageCount: the strip's text; "pageIndex/pageCount" is
 *     added when both are above 0; label may be null. Without either there
 *     is no strip.
 *   widthMicrons: the widest the symbol with its quiet zone may be printed,
 *     in thousandths of a millimetre (VQspot2mm with 3 decimals); at most
 *     4096 dots at `dpi`, else VQ_ERR_WIDTH_HEIGHT before anything is drawn.
 *   redundancy: the error correction share in percent: 7 (L), 15 (M),
 *     25 (Q) or 30 (H).
 *   labelDots: height of the label strip in printer dots, 0 to 4096 (0: no
 *     strip; at least 10 for the text to be drawn).
 *   dpi: the printer's resolution, 72 to 4800.
 *   imageHeight (may be null): receives the bitmap's height in dots.
 *   image, imageLength: the bitmap file. */
BUNDLE_EXPORT int VQWriteGridcodeCodeArrayArrayVolumeCertiBarcode(
    const unsigned char* record, int length, const char* label, int pageIndex, int pageCount,
    int widthMicrons, int redundancy, int labelDots, int dpi, int* imageHeight,
    unsigned char** image, int* imageLength);

/* Releases a buffer the engine handed out; null is ignored. */
BUNDLE_EXPORT void VQFreeBuffer(void* buffer);

#ifdef __cplusplus
}
#endif

#endif /* VQGRIDCODEMINTCERT_H */

/* The Voxgrid image engine (libGoVQMaker.so): draws a document as 2-D
 * symbols, one image per page.
 *
 * Contract:
 * - The document is the pages' bytes, each page ended by a form feed (0x0C);
 *   the form feed after the last page may be left out. A page is 1 to 2331
 *   bytes at the default error correction (more at L, fewer at Q and H); an
 *   empty document gives no image. At most 999 pages.
 * - The XML is the run's settings: empty for the defaults, or one root
 *   element "voxgrid" whose attributes, all optional, are
 *     dpi    the printer's resolution, 72 to 4800 (300)
 *     width  the widest a symbol with its quiet zone may be printed, in
 *            thousandths of a millimetre, 1 to 1000000 (50000); a width
 *            of more than 4096 dots at the resolution is refused when the
 *            page is drawn (VOXGRID_ERR_SETTINGS)
 *     ecc    the error correction share in percent: 7, 15, 25 or 30 (15)
 *     label  the height of the label strip in dots, 0 to 4096 (40)
 *   as decimal digits. Anything else in the root element is ignored.
 * - The request items are the label text: up to 64 printable ASCII bytes;
 *   the strip under each symbol shows it and "page/count".
 * - Each image is a QR Code (ISO/IEC 18004) holding its page in byte mode,
 *   with its 4-module quiet zone, in an 8-bit grey Windows bitmap (black
 *   modules 0, white 255), as large as the width allows in whole dots per
 *   module (at least 2).
 * - DoCreateVOXGRIDArrayArray returns VOXGRID_OK (0xFE00) and hands out
 *   `count` records in one block, or returns a VOXGRID_ERR_ code with the
 *   list null and the count 0. Free_VQImageInfo releases the block and nulls
 *   the pointer; a null pointer is ignored.
 */
#ifndef GOVQMAKER_H
#define GOVQMAKER_H

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

enum {
  VOXGRID_OK = 0xFE00,
  VOXGRID_ERR_ARGUMENT = 0xFE01,    /* a null output, a negative length, or null bytes with a length */
  VOXGRID_ERR_ENCODER = 0xFE02,     /* the symbol encoder failed for another reason */
  VOXGRID_ERR_MEMORY = 0xFE04,      /* out of memory, or images too large for an int length */
  VOXGRID_ERR_SYMBOL_SIZE = 0xFE12, /* a symbol does not fit the width at 2 dots per module */
  VOXGRID_ERR_CAPACITY = 0xFE1B,    /* a page exceeds the largest symbol's capacity */
  VOXGRID_ERR_SETTINGS = 0xFE30,    /* the XML is not well-formed, not "voxgrid", or a value is out of range */
  VOXGRID_ERR_REQUEST = 0xFE31,     /* the label text is too long or not printable ASCII */
  VOXGRID_ERR_PAGE = 0xFE32         /* an empty page, or more than 999 pages */
};

/* One image: the bitmap file's bytes and their length. */
typedef struct _VQ_IMAGE_INFO {
  unsigned char* pImageData;
  int nImageLength;
} _VQ_IMAGE_INFO;

BUNDLE_EXPORT int DoCreateVOXGRIDArrayArray(const unsigned char* docData, int docLength,
                                            const unsigned char* xmlData, int xmlLength,
                                            const unsigned char* reqItemData, int reqItemLength,
                                            _VQ_IMAGE_INFO** imageList, int* imageCount);

BUNDLE_EXPORT void Free_VQImageInfo(_VQ_IMAGE_INFO** imageList);

#ifdef __cplusplus
}
#endif

#endif /* GOVQMAKER_H */

// Stand-in for the outside Markweave_1200, Markweave's sibling for printers
// that print at 1200 dpi. Its one export makes the same two anti-photocopy
// images as CopyProtectorMake, drawn for the printer's resolution.
//
// CopyProtectorMake2(image1, image2, aux, &length1, &length2, &auxLength,
//                    dotPattern, dotPattern2, texture, reserved, resolution)
// - dotPattern (0..4), dotPattern2 (0..49), texture (0..11 after its low 24
//   bits are taken) and reserved (not read) as for CopyProtectorMake.
// - resolution 600, 900 or 1200 dpi; 0 (not stated) is 1200. The images
//   cover the same area as Markweave's 300-dpi ones: 8-bit grey bitmaps of
//   720 x 320, 1080 x 480 or 1440 x 640 pixels (230,478, 519,478 or 922,678
//   bytes), the dots one printer dot each.
// - Writes both images, sets both lengths to the image size, zeroes the first
//   1,515 bytes of aux and sets auxLength to 0. Returns 0.
// - Returns -1 and touches nothing when a number has no table entry, the
//   resolution is another one, or a pointer is null.
// The caller owns every buffer: 922,678 bytes per image (enough for every
// resolution) and 1,515 for aux at least. Nothing is kept between calls.
//
// C++ linkage, as its sibling: callers find it under the decorated name.
#pragma once

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

BUNDLE_EXPORT int CopyProtectorMake2(char* image1, char* image2, char* aux, int* length1,
                                     int* length2, int* auxLength, int dotPattern,
                                     int dotPattern2, int texture, int reserved, int resolution);

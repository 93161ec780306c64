// Markweave's one export: makes the two anti-photocopy images that the web
// control prints on an issued document.
//
// CopyProtectorMake(image1, image2, aux, &length1, &length2, &auxLength,
//                   dotPattern, dotPattern2, texture, reserved)
// - dotPattern picks one of 5 dense dot patterns (0..4), dotPattern2 one of 50
//   sparse ones (0..49), texture one of 12 textures (0..11) after its low 24
//   bits are taken; reserved is not read.
// - Writes into image1 and image2 one 360 x 160 8-bit grey bitmap of 58,678
//   bytes each (the dots on the left in the first, on the right in the
//   second), sets both lengths to 58,678, zeroes the first 1,515 bytes of aux
//   and sets auxLength to 0. Returns 0.
// - Returns -1 and touches nothing when a number has no table entry or a
//   pointer is null.
// The caller owns every buffer: 58,678 bytes per image and 1,515 for aux at
// least. Nothing is kept between calls.
//
// The function keeps C++ linkage: callers find it under the decorated name
// of this exact signature.
#pragma once

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

BUNDLE_EXPORT int CopyProtectorMake(char* image1, char* image2, char* aux, int* length1,
                                    int* length2, int* auxLength, int dotPattern,
                                    int dotPattern2, int texture, int reserved);

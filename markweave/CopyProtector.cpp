/*
 * Forwards the export to MakePatternPair at scale 1, the 360 x 160 picture, and never reads the
 * reserved argument.
 */
#include "CopyProtector.h"

#include "PatternImage.h"

int CopyProtectorMake(char* image1, char* image2, char* aux, int* length1, int* length2,
                      int* auxLength, int dotPattern, int dotPattern2, int texture,
                      int /*reserved*/) {
  return markweave::MakePatternPair(image1, image2, aux, length1, length2, auxLength, dotPattern,
                                    dotPattern2, texture, 1);
}

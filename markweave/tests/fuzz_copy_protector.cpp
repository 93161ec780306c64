// Any numbers a printer-list file may carry reach CopyProtectorMake: it must
// either make both images or refuse with -1 and touch nothing.
// Below 10,000 inputs a second (about 2,200 on a quiet machine): an accepted
// input makes two whole images.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CopyProtector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int numbers[4] = {0, 0, 0, 0};
  std::memcpy(numbers, data, size < sizeof numbers ? size : sizeof numbers);
  // Exactly the sizes the interface asks for, so any write past them is caught.
  std::vector<char> image1(58678, 'x'), image2(58678, 'x'), aux(1515, 'x');
  int length1 = -7, length2 = -7, auxLength = -7;
  const int result = CopyProtectorMake(image1.data(), image2.data(), aux.data(), &length1, &length2,
                                       &auxLength, numbers[0], numbers[1], numbers[2], numbers[3]);
  if (result == 0) {
    if (length1 != 58678 || length2 != 58678 || auxLength != 0) std::abort();
    if (image1[0] != 'B' || image2[1] != 'M' || aux[1514] != 0) std::abort();
  } else {
    if (result != -1 || length1 != -7 || length2 != -7 || auxLength != -7) std::abort();
    if (image1[0] != 'x' || aux[0] != 'x') std::abort();
  }
  return 0;
}

// The document time-stamps of a PDF: where each one's token is and which
// bytes it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qtsa {

struct DocTimeStamp {
  // /ByteRange [start1 length1 start2 length2] as read; `form` is QTSA_OK
  // when the ranges start at 0, lie inside the document and leave out
  // exactly the /Contents hex string, else QTSA_ERR_BAD_TOKEN.
  uint64_t range[4] = {0, 0, 0, 0};
  int form = 0;
  std::vector<uint8_t> token;   // /Contents, as read

  uint64_t end() const { return range[2] + range[3]; }
  // The covered bytes (only for a stamp whose form is QTSA_OK).
  std::vector<uint8_t> CoveredBytes(const uint8_t* pdf) const;
};

// Reads the document's AcroForm signature fields with /SubFilter
// /ETSI.RFC3161, in the order of the bytes they cover. False when the bytes
// are not a PDF the reader understands.
bool ReadDocTimeStamps(const uint8_t* pdf, size_t size, std::vector<DocTimeStamp>& stamps);

}  // namespace qtsa

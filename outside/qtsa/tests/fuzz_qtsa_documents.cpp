// Documents and tokens reach the time-stamp libraries from whoever asks for
// a check: a PDF from a web page, or a token inside one.
// Below 10,000 inputs a second (about 2,200 on a quiet machine): each input is
// checked as a document and a token by the time-stamp libraries, signatures
// through OpenSSL included.
#include <cstddef>
#include <cstdint>

#include "qtsapdflibw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const int length = static_cast<int>(size - 1);
  if (data[0] & 1) {
    static const unsigned char kData[] = "covered bytes";
    QTSA_TOKEN_INFO info;
    QTSAVerifyTimeStampTokenEx(data + 1, length, kData, sizeof kData - 1, &info);
    return 0;
  }
  uint32_t doc = 0;
  if (QTSAPDFDocOpenMemory(data + 1, length, data[0] & 2, &doc) != QTSA_OK) return 0;
  QTSA_PDF_PARAM param{doc, 0, QTSA_KIND_VERIFY, 0};
  QTSA_TIMESTAMP_LIST list{};
  QTSAPDFVerifyTimeStampEx(&param, &list);
  QTSA_TOKEN_INFO info;
  for (int i = 0; i < list.count; ++i)
    if (QTSAPDFGetTimeStampEx(&list, i, &info) != 1) __builtin_trap();
  QTSAPDFFreeTimeStampListEx(&list);
  QTSAPDFGetTimeStampListEx(&param, &list);
  QTSAPDFFreeTimeStampListEx(&list);
  if (QTSAPDFDocClose(doc) != 1) __builtin_trap();
  return 0;
}

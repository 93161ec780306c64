/*
 * Finds the RFC 3161 document time-stamps of a PDF with qpdf, records each one's token and byte
 * ranges, and checks that the ranges have the shape a document time-stamp needs. ReadDocTimeStamps
 * walks the AcroForm signature fields, and ReadStamp pulls /Contents and /ByteRange from each.
 * CheckForm, with GapIsContents, then sets the stamp's form status; stamps with a bad form are
 * kept rather than dropped. CoveredBytes later joins the two ranges for token checking.
 */
#include "PdfTimeStamps.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFLogger.hh>

#include <algorithm>
#include <exception>

#include "HexDigits.h"
#include "qtsa.h"

namespace qtsa {
namespace {

// The bytes between the two ranges must be the hex string of /Contents and
// nothing else: anything there is outside what the token covers.
bool GapIsContents(const uint8_t* pdf, const DocTimeStamp& s) {
  const uint64_t from = s.range[1], to = s.range[2];
  // The gap must be '<', an even count of hex digits and '>'. A gap of 0x4002 bytes holds 0x4000
  // digits that decode to 0x2000 bytes, which must equal the token exactly.
  if (to - from < 2 || pdf[from] != '<' || pdf[to - 1] != '>' || (to - from) % 2 != 0) return false;
  std::vector<uint8_t> decoded((to - from - 2) / 2);
  return hexdigits::Decode(pdf + from + 1, decoded.size(), decoded.data()) && decoded == s.token;
}

int CheckForm(const uint8_t* pdf, uint64_t size, const DocTimeStamp& s) {
  const uint64_t* r = s.range;
  // Written so that no sum can overflow: r[3] > size - r[2] is the same test as r[2] + r[3] >
  // size. For size 1000 and r[2] 900, a length of 101 fails.
  if (r[0] != 0 || r[1] == 0 || r[2] <= r[1] || r[2] > size || r[3] > size - r[2]) return QTSA_ERR_BAD_TOKEN;
  return GapIsContents(pdf, s) ? QTSA_OK : QTSA_ERR_BAD_TOKEN;
}

bool ReadStamp(QPDFObjectHandle v, const uint8_t* pdf, size_t size, DocTimeStamp& s) {
  if (!v.isDictionary()) return false;
  QPDFObjectHandle sub = v.getKey("/SubFilter");
  if (!sub.isName() || sub.getName() != "/ETSI.RFC3161") return false;
  QPDFObjectHandle contents = v.getKey("/Contents");
  if (contents.isString()) {
    const std::string t = contents.getStringValue();
    s.token.assign(t.begin(), t.end());
  }
  QPDFObjectHandle range = v.getKey("/ByteRange");
  bool numbers = range.isArray() && range.getArrayNItems() == 4;
  for (int i = 0; numbers && i < 4; ++i) {
    QPDFObjectHandle n = range.getArrayItem(i);
    numbers = n.isInteger() && n.getIntValue() >= 0;
    if (numbers) s.range[i] = static_cast<uint64_t>(n.getIntValue());
  }
  s.form = numbers && !s.token.empty() ? CheckForm(pdf, size, s) : QTSA_ERR_BAD_TOKEN;
  return true;
}

}  // namespace

std::vector<uint8_t> DocTimeStamp::CoveredBytes(const uint8_t* pdf) const {
  std::vector<uint8_t> out(pdf, pdf + range[1]);
  out.insert(out.end(), pdf + range[2], pdf + range[2] + range[3]);
  return out;
}

bool ReadDocTimeStamps(const uint8_t* pdf, size_t size, std::vector<DocTimeStamp>& stamps) {
  stamps.clear();
  if (!pdf || size == 0) return false;
  try {
    QPDF doc;
    auto quiet = QPDFLogger::create();
    quiet->setInfo(quiet->discard());
    quiet->setWarn(quiet->discard());
    quiet->setError(quiet->discard());
    doc.setLogger(quiet);
    doc.setSuppressWarnings(true);
    doc.processMemoryFile("document", reinterpret_cast<const char*>(pdf), size);
    QPDFAcroFormDocumentHelper form(doc);
    for (QPDFFormFieldObjectHelper& field : form.getFormFields()) {
      if (field.getFieldType() != "/Sig") continue;
      DocTimeStamp s;
      if (ReadStamp(field.getValue(), pdf, size, s)) stamps.push_back(std::move(s));
    }
  } catch (const std::exception&) {
    stamps.clear();
    return false;
  }
  // The sort is stable, so stamps ending at the same byte keep field order. The last stamp is the
  // one whose end callers compare with the document size.
  std::stable_sort(stamps.begin(), stamps.end(),
                   [](const DocTimeStamp& a, const DocTimeStamp& b) { return a.end() < b.end(); });
  return true;
}

}  // namespace qtsa

/*
 * Converts between DER bytes and PEM text through UBase64. Type codes 1..9 pick a BEGIN/END label
 * from kLabels, and any other code gives bare Base64 lines. PemEncode builds the text in a
 * std::string and copies it into a ByteString at the end. PemDecode finds a labelled header and
 * footer, and PemStrip finds any runs of dashes; both pass the body to DecodeBody, which drops CR,
 * LF and spaces before decoding. Memory failures are caught and returned as codes instead of
 * propagating.
 */
#include "UPem.h"

#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "UBase64.h"

namespace {

// The labels of the type codes 1 .. 9.
const char* const kLabels[] = {
    "CERTIFICATE",
    "WTLS CERTIFICATE",
    "RSA PRIVATE KEY",
    "PRIVATE KEY",
    "ENCRYPTED PRIVATE KEY",
    "X509 CRL",
    "PKCS7",
    "NEW CERTIFICATE REQUEST",
    "PKCS7",
};
// Each Base64 line of the body holds at most 64 characters.
constexpr int kLineLength = 64;
// The run of five dashes is used to build the labelled lines and, in PemStrip, to find them. The
// literal 5 there equals its length.
const char kDashes[] = "-----";

const char* Label(int type) {
  // The sizeof ratio gives the table's nine entries. Zero, a negative code or 10 and up yields
  // nullptr, which means no armour.
  if (type < 1 || type > static_cast<int>(sizeof kLabels / sizeof kLabels[0])) return nullptr;
  return kLabels[type - 1];
}

std::string_view View(const ByteString& s) {
  // The view does not copy, so it stays valid only while s is unchanged.
  return std::string_view(reinterpret_cast<const char*>(s.getBytes()), static_cast<size_t>(s.getLength()));
}

// Takes the line breaks and blanks out of the body and decodes it.
int DecodeBody(std::string_view body, ByteString& out) {
  try {
    std::string clean;
    clean.reserve(body.size());
    for (char c : body) {
      // Only CR, LF and the space character are dropped; tabs and other characters reach the
      // decoder.
      if (c != '\r' && c != '\n' && c != ' ') clean.push_back(c);
    }
    const ByteString text(clean.data(), static_cast<int>(clean.size()));
    // A failed copy into the ByteString is reported as no memory (6), separately from a Base64
    // error (2).
    if (text.getLastError() != 0) return 6;
    return UBase64::decode(text, out) == 0 ? 0 : 2;
  } catch (const std::bad_alloc&) {
    return 6;
  }
}

}  // namespace

int UPem::PemEncode(int type, const ByteString& der, ByteString& out) {
  ByteString base64;
  // An encoding failure returns 1 before out is touched.
  if (UBase64::encode(der, base64) != 0) return 1;
  const char* label = Label(type);
  try {
    std::string text;
    // Without a label there is no header or footer; only the Base64 lines are emitted.
    if (label) text.append("-----BEGIN ").append(label).append("-----\r\n");
    const std::string_view body = View(base64);
    // For example, 100 Base64 characters give a line of 64, one CR LF and a line of 36. Nothing
    // follows the last line unless a footer does.
    for (size_t i = 0; i < body.size(); i += kLineLength) {
      if (i > 0) text.append("\r\n");
      text.append(body.substr(i, kLineLength));
    }
    if (label) text.append("\r\n-----END ").append(label).append("-----");
    if (text.size() >= static_cast<size_t>(INT_MAX)) return 1;
    ByteString result(text.data(), static_cast<int>(text.size()));
    if (result.getLastError() != 0) return 1;
    // An empty text, which needs no label and no Base64, is turned into a cleared, null string
    // instead of an empty buffer.
    if (text.empty()) result.clear();
    // out is assigned only at the end, so every failure above leaves it unchanged.
    out = result;
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int UPem::PemDecode(int type, const ByteString& pem, ByteString& out) {
  const std::string_view text = View(pem);
  const char* label = Label(type);
  // Without a label the whole input is taken as the Base64 body.
  if (!label) return DecodeBody(text, out);
  try {
    const std::string header = std::string("-----BEGIN ") + label + kDashes;
    const std::string footer = std::string("-----END ") + label + kDashes;
    // The first header wins and text before it is ignored. The footer is searched for only after
    // the header's end.
    const size_t begin = text.find(header);
    if (begin == std::string_view::npos) return 3;
    const size_t start = begin + header.size();
    const size_t end = text.find(footer, start);
    if (end == std::string_view::npos) return 4;
    // The body lies between the header's end and the footer's start; anything after the footer is
    // ignored.
    return DecodeBody(text.substr(start, end - start), out);
  } catch (const std::bad_alloc&) {
    return 6;
  }
}

int UPem::PemStrip(const ByteString& text, ByteString& out) {
  const std::string_view all = View(text);
  // The label is not checked. The first dash run opens the BEGIN line, the second closes it, and
  // the third opens the END line. In "-----BEGIN X-----\r\nQUJD\r\n-----END X-----", first is 0,
  // close is 12 and the body starts at 17.
  const size_t first = all.find(kDashes);
  // Text with no dashes at all is decoded as plain Base64.
  if (first == std::string_view::npos) return DecodeBody(all, out);
  // Searching from first + 5 skips the run that opened the BEGIN line.
  const size_t close = all.find(kDashes, first + 5);
  if (close == std::string_view::npos) return 3;
  const size_t start = close + 5;
  const size_t end = all.find(kDashes, start);
  if (end == std::string_view::npos) return 4;
  return DecodeBody(all.substr(start, end - start), out);
}

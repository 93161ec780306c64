// The texts of a barcode issue that come from outside the control: the
// document and page names a page hands in, which must stay attribute data
// in the profile whatever they hold, and the library's failure reply, whose
// fields the control reads.
//
// Input: one byte for the document name's length, the name, then the page
// list; both are taken as UTF-8 and turned into code page 949 as a page's
// texts are. The whole input is also read as a library reply.
// Below 10,000 inputs a second (about 6,300 on a quiet machine): each input is
// converted from UTF-8, built into a profile, parsed back as XML and searched,
// and read as the library's reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BarcodeIssue.h"
#include "Cp949.h"
#include "CXmlReader.h"

namespace {

void CheckReply(std::string_view reply) {
  const auto failure = ParseFailureReply(reply);
  if (!failure) return;
  // The code is the low 16 bits; the text lies inside the reply.
  if (failure->code < 0 || failure->code > 0xFFFF) __builtin_trap();
  if (reply.find(failure->text) == std::string_view::npos) __builtin_trap();
}

// The profile parses, holds one Doc with the name given, and one Page per
// listed name, in order, each with its name as given.
void CheckProfile(const std::string& doc_name, const std::string& page_list) {
  const std::string profile = BuildBarcodeProfile(doc_name, page_list, {});
  CXmlReader reader;
  if (!reader.Parse(std::string_view(profile))) __builtin_trap();
  if (!reader.FindElement("Mintwork") || !reader.Enter()) __builtin_trap();
  if (!reader.FindElement("Doc") || reader.GetAttribute("name") != doc_name) __builtin_trap();
  // A failed search leaves the reader on the Doc it had found.
  if (reader.FindElement("Doc")) __builtin_trap();
  if (!reader.Enter()) __builtin_trap();
  const std::vector<std::string_view> names = SplitPageNames(page_list);
  for (std::string_view name : names) {
    if (!reader.FindElement("Page") || reader.GetAttribute("name") != name) __builtin_trap();
  }
  if (reader.FindElement("Page") || reader.FindElement("")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckReply(input);
  if (size < 1) return 0;
  const size_t doc_length = data[0];
  if (1 + doc_length > size) return 0;
  std::string doc_name = cp949::FromUtf8(input.substr(1, doc_length));
  std::string page_list = cp949::FromUtf8(input.substr(1 + doc_length));
  // A page's texts end at their first NUL, as the control reads them.
  doc_name = doc_name.substr(0, doc_name.find('\0'));
  page_list = page_list.substr(0, page_list.find('\0'));
  CheckProfile(doc_name, page_list);
  return 0;
}

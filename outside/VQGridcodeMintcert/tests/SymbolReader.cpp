#include "SymbolReader.h"

#include "TestSupport.h"

namespace symbol_reader {

std::optional<std::string> ReadQrCode(const std::string& image_path) {
  // -Sbinary hands the bytes over as they are, without text conversion or a
  // line end. Only QR Code is looked for: the other linear decoders now and
  // then find a DataBar in a page's module pattern, and with --raw its digits
  // would be glued to the record with nothing to tell them apart.
  auto r = testing_support::RunCommand("zbarimg --raw -q -Sbinary -Sdisable -Sqrcode.enable " +
                                       testing_support::ShellQuote(image_path) + " 2>/dev/null");
  if (r.exit_code != 0) return std::nullopt;
  return r.output;
}

}  // namespace symbol_reader

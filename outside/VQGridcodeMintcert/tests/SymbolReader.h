// Reads symbols back with real decoders, for the tests of the engine and of
// the libraries that issue through it.
#pragma once

#include <optional>
#include <string>

namespace symbol_reader {

// The bytes zbar's command-line decoder reads from the QR Code in the image
// file, or none when it finds no symbol.
std::optional<std::string> ReadQrCode(const std::string& image_path);

}  // namespace symbol_reader

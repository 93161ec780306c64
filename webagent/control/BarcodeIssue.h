// The pieces of a barcode issue that the control makes itself: the profile
// text the barcode library loads, the payload item it issues, and the
// reading of its failure replies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest document or page name the control's fields hold.
constexpr size_t kBarcodeNameMax = 127;
// The longest page-name list they hold.
constexpr size_t kBarcodePageListMax = 65534;
// The widest matrix a page may ask for, in printer dots: the barcode engine
// draws no wider symbol, and a wider one would only cost memory.
constexpr int32_t kBarcodeMatrixMax = 4096;

struct BarcodePageOptions {
  int32_t page_width = 0, page_height = 0, matrix_size = 0;  // 0 or below: the built-in values
  int32_t vertical = 1;
  int32_t min_height = 0, max_height = 0;
};

// The profile: the control's two profile resources around a Doc element
// with one Page element per name of the "$"-ended list (an empty name
// included). Names are escaped, so that they stay attribute data whatever
// quotes or angle brackets they hold.
std::string BuildBarcodeProfile(std::string_view doc_name, std::string_view page_names,
                                const BarcodePageOptions& options);

// The names of a "$"-ended list, in order (the text before each "$").
std::vector<std::string_view> SplitPageNames(std::string_view page_names);

// The data as one payload item: kind code, tag, 32-bit big-endian length,
// the data, and one zero byte that the item's length (data + 6) leaves out.
// The kind comes from the first of the keywords "SIMG%$", "SPDF%$",
// "GSXML%$", "STXT%$" found in the upper-cased document type; none: 0, 0.
std::vector<uint8_t> BuildPayloadItem(std::string_view doc_type, const std::vector<uint8_t>& data);

// A failure reply "FAIL$<text>$0X<8 hex digits>$": the low 16 bits of the
// code and the text (which may itself hold "$"). Nothing when the reply does
// not have that shape.
struct FailureReply {
  int32_t code = 0;
  std::string text;
};
std::optional<FailureReply> ParseFailureReply(std::string_view reply);

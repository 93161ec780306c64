// The texts the control carries as resources of type RT_HTML (23): the two
// fragments of the profile it hands the barcode library, code page 949,
// NUL-terminated.
#pragma once

constexpr int kResourceTypeHtml = 23;
// The XML declaration and the opening tag of the root element.
constexpr int kProfileHeadResource = 211;
// The Module element with MatrixModule and CryptoModule, and the closing
// tags of Module and of the root.
constexpr int kProfileModulesResource = 212;

// The text of one of the resources above; null for any other id or type.
const char* LoadHtmlResource(int id, int type = kResourceTypeHtml);

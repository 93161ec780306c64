// Reads the engine's three inputs: the document's pages, the settings XML and
// the label text. Bad input is refused with the engine's code, never trusted.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace govq {

struct Settings {
  int dpi = 300;
  int width_microns = 50000;
  int ecc_percent = 15;
  int label_dots = 40;
};

struct Input {
  Settings settings;
  std::string label;
  // Each page as an offset and a length into the document.
  std::vector<std::pair<size_t, size_t>> pages;
};

constexpr size_t kMaxPages = 999;
constexpr size_t kMaxLabelBytes = 64;

// VOXGRID_OK with `input` filled, or the code of the first input refused
// (settings, then label, then pages).
int ReadInput(const unsigned char* doc, size_t doc_length, const unsigned char* xml, size_t xml_length,
              const unsigned char* label, size_t label_length, Input* input);

}  // namespace govq

// Makes small real PDF files for the viewer tests: one line of text per page,
// written by hand and then rewritten by qpdf so that the cross-reference
// table is exact.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"

namespace pdf_fixture {

// Writes a PDF with one page per entry of `page_texts` (ASCII) to `path`;
// returns false when qpdf could not make it.
inline bool Make(const std::string& path, const std::vector<std::string>& page_texts,
                 const std::string& title = "Fixture") {
  std::string objs;
  const size_t n = page_texts.size();
  // 1 catalog, 2 pages, 3 font, 4 info, then per page: page object and content.
  std::string kids;
  for (size_t i = 0; i < n; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  objs += "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  objs += "2 0 obj << /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >> endobj\n";
  objs += "3 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n";
  objs += "4 0 obj << /Title (" + title + ") /Producer (fixture) >> endobj\n";
  for (size_t i = 0; i < n; ++i) {
    const std::string content = "BT /F1 24 Tf 72 720 Td (" + page_texts[i] + ") Tj ET";
    objs += std::to_string(5 + 2 * i) + " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
            "/Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(6 + 2 * i) + " 0 R >> endobj\n";
    objs += std::to_string(6 + 2 * i) + " 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" +
            content + "\nendstream endobj\n";
  }
  const std::string raw = "%PDF-1.4\n" + objs + "trailer << /Root 1 0 R /Info 4 0 R /Size " +
                          std::to_string(5 + 2 * n) + " >>\n%%EOF\n";
  const std::string draft = path + ".draft";
  testing_support::WriteFile(draft, raw);
  auto r = testing_support::RunCommand("qpdf " + testing_support::ShellQuote(draft) + " " +
                                       testing_support::ShellQuote(path) + " 2>/dev/null");
  // qpdf exits 3 when it repaired the hand-written cross references: that is the point.
  return r.exit_code == 0 || r.exit_code == 3;
}

// The page count that poppler-utils' pdfinfo reads, -1 when it cannot.
inline int PdfinfoPages(const std::string& path) {
  auto r = testing_support::RunCommand("pdfinfo " + testing_support::ShellQuote(path));
  const auto pos = r.output.find("Pages:");
  if (r.exit_code != 0 || pos == std::string::npos) return -1;
  return std::stoi(r.output.substr(pos + 6));
}

}  // namespace pdf_fixture

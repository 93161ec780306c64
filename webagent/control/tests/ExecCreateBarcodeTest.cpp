// Barcode issuing as a page drives it, through the real Codemint: the pages
// the control hands back are read with zbar, their records and the payload
// with the independent item decoder and Python's zlib, Base64 with coreutils.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BarcodeIssue.h"
#include "ControlErrors.h"
#include "Cp949.h"
#include "IssuedPages.h"
#include "PageDriver.h"
#include "SymbolReader.h"
#include "TestSupport.h"
#include "CWebAgentCtrl.h"
#include "WinPath.h"
#include "internal/Drain.h"

namespace {

using issued_pages::RecordFields;
using page::Null;
using page::Num;
using page::Ref;
using page::Str;

struct Page : page::ControlPage {
  int32_t SetData(const std::string& bytes) {
    return Run("SetBarcodeDataBin", {page::Bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))}).Long();
  }
  int32_t Issue(int32_t type, const std::string& serial, const std::string& doc, const std::string& pages,
                const std::string& kind) {
    return Run("ExecCreateBarcode", {Num(type), Str(serial), Str(doc), Str(pages), Str(kind)}).Long();
  }
  // GetBarcodeData: the type, and the value as bytes (a text's bytes for a BSTR).
  int32_t Take(int32_t* type, std::string* value) {
    ScopedVariant result;
    VARIANT type_holder;
    VariantInit(&type_holder);
    const int32_t r = Run("GetBarcodeData", {Ref(&type_holder), Ref(&result.v)}).Long();
    *type = type_holder.vt == VT_I4 ? type_holder.lVal : -1;
    if (result.v.vt == VT_BSTR) *value = AnsiFromBstr(result.v.bstrVal);
    if (result.v.vt == (VT_ARRAY | VT_UI1)) {
      const std::vector<uint8_t> b = BytesOfVariant(result.v);
      value->assign(b.begin(), b.end());
    }
    return r;
  }
};

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// The page images of an output, each read by zbar.
std::vector<std::string> ReadPages(const std::string& output, size_t expected) {
  const std::vector<std::string> images = issued_pages::SplitBlobs(output);
  EXPECT_EQ(images.size(), expected);
  std::vector<std::string> records;
  const std::string dir = testing_support::ScratchDir("pages");
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string path = dir + "/page" + std::to_string(i + 1) + ".bmp";
    testing_support::WriteFile(path, images[i]);
    const auto record = symbol_reader::ReadQrCode(path);
    EXPECT_TRUE(record.has_value()) << "page " << i + 1;
    records.push_back(record.value_or(""));
  }
  return records;
}

class ExecCreateBarcode : public ::testing::Test {
 protected:
  void SetUp() override {
    winpath::Machine m;
    m.root = testing_support::ScratchDir("machine");
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
  }
  std::unique_ptr<winpath::ScopedMachine> machine_;
};

// The document, its page names and the page options come back in every page
// record; the pages together restore the data as one item of its kind.
TEST_F(ExecCreateBarcode, PagesAsBytesAndAsBase64RestoreTheDocument) {
  const std::string doc = testing_support::Cp949("주민등록표 \"등본\" <A&B>");
  const std::vector<std::string> names = {testing_support::Cp949("1쪽"), testing_support::Cp949("it's <2>")};
  const std::string page_list = names[0] + "$" + names[1] + "$";
  const std::string data = RandomBytes(3000, 29);
  struct Case {
    const char* name;
    int32_t type;
    int32_t matrix, width, height, vertical;
    RecordFields fields;
  };
  const Case cases[] = {
      {"bytes, built-in sizes", 2, 0, 0, 0, 1, {"2024-000123", doc, 15030, 10200}},
      {"Base64, pages lying", 1, 0, 0, 0, 0, {"2024-000124", doc, 10200, 15030}},
      {"bytes, sizes set", 2, 900, 12000, 9000, 1, {"2024-000125", doc, 9000, 12000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    ASSERT_EQ(p.SetData(data), 0);
    ASSERT_EQ(p.Run("SetCreateBarcodeOption", {Num(c.matrix), Num(c.width), Num(c.height), Num(c.vertical)}).Long(), 0);
    ASSERT_EQ(p.Run("SetBarcodeHeight", {Num(0), Num(0)}).Long(), 0);
    const int64_t before = std::time(nullptr);
    ASSERT_EQ(p.Issue(c.type, c.fields.serial, doc, page_list, "spdf%$"), 0) << p.ErrCode() << " " << p.ErrText();
    const int64_t after = std::time(nullptr);
    int32_t type = 0;
    std::string value;
    ASSERT_EQ(p.Take(&type, &value), 0);
    EXPECT_EQ(type, c.type);
    std::string output = value;
    if (c.type == 1) {
      // Base64 of the whole output, in one line.
      EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos);
      const auto decoded = testing_support::RunCommand("base64 -d", value);
      ASSERT_EQ(decoded.exit_code, 0);
      output = decoded.output;
    }
    const std::vector<std::string> records = ReadPages(output, names.size());
    const auto slices = issued_pages::CheckPageRecords(records, c.fields, names);
    issued_pages::CheckRawPayload(issued_pages::Inflate(issued_pages::JoinSlices(slices)), data, before, after, 0xA3,
                                  0x11);
    // Taken: nothing is left to hand out.
    EXPECT_EQ(p.Take(&type, &value), -1);
    EXPECT_EQ(p.ErrCode(), ctl_err::kNoOutput);
  }
}

// A document type without a kind keyword still issues, as an item of kind 0.
TEST_F(ExecCreateBarcode, ADocumentTypeWithoutAKindIssuesKindZero) {
  Page p;
  const std::string data = "plain text";
  ASSERT_EQ(p.SetData(data), 0);
  const int64_t before = std::time(nullptr);
  ASSERT_EQ(p.Issue(2, "SN-1", "doc", "p$", "HWP"), 0) << p.ErrText();
  const int64_t after = std::time(nullptr);
  int32_t type = 0;
  std::string output;
  ASSERT_EQ(p.Take(&type, &output), 0);
  const auto slices = issued_pages::CheckPageRecords(ReadPages(output, 1), {"SN-1", "doc"}, {"p"});
  issued_pages::CheckRawPayload(issued_pages::Inflate(issued_pages::JoinSlices(slices)), data, before, after, 0, 0);
}

// What is refused before anything is loaded, and what a page then reads.
TEST_F(ExecCreateBarcode, ArgumentsTheControlRefuses) {
  const std::string name127(127, 'n');
  std::string long_list;
  while (long_list.size() <= 65534) long_list += name127 + "$";
  auto issue = [](int32_t type, const char* serial, std::string doc, std::string pages, const char* kind) {
    return [=](Page& p) { return p.Issue(type, serial, doc, pages, kind); };
  };
  struct Row {
    const char* name;
    bool data;
    std::function<int32_t(Page&)> call;
    int32_t result;
    int32_t error;
  };
  const Row rows[] = {
      {"a page list without the final $", true, issue(2, "SN", "doc", "p1$p2", "SPDF%$"), -1, ctl_err::kBadArgument},
      {"an empty serial", true, issue(2, "", "doc", "p$", "SPDF%$"), -1, ctl_err::kBadArgument},
      {"an empty document name", true, issue(2, "SN", "", "p$", "SPDF%$"), -1, ctl_err::kBadArgument},
      {"an empty page list", true, issue(2, "SN", "doc", "", "SPDF%$"), -1, ctl_err::kBadArgument},
      {"an empty document type", true, issue(2, "SN", "doc", "p$", ""), -1, ctl_err::kBadArgument},
      {"absent texts", true,
       [](Page& p) { return p.Run("ExecCreateBarcode", {Num(2), Null(), Null(), Null(), Null()}).Long(); }, -1,
       ctl_err::kBadArgument},
      {"a page name of 128 bytes", true, issue(2, "SN", "doc", "p$" + name127 + "n$", "SPDF%$"), -1,
       ctl_err::kBadArgument},
      {"a document name of 128 bytes", true, issue(2, "SN", name127 + "n", "p$", "SPDF%$"), -1,
       ctl_err::kBadArgument},
      {"a page list of more than 65,534 bytes", true, issue(2, "SN", "doc", long_list, "SPDF%$"), -1,
       ctl_err::kBadArgument},
      {"names of 127 bytes", true, issue(2, "SN", name127, name127 + "$", "SPDF%$"), 0, 0},
      {"no data", false, issue(2, "SN", "doc", "p$", "SPDF%$"), -1, ctl_err::kNoInput},
      {"files without a result path", true, issue(3, "SN", "doc", "p$", "SPDF%$"), -1, ctl_err::kNoResultPath},
      {"an output type of 4", true, issue(4, "SN", "doc", "p$", "SPDF%$"), 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Page p;
    if (r.data) {
      ASSERT_EQ(p.SetData("document"), 0);
    }
    EXPECT_EQ(r.call(p), r.result);
    EXPECT_EQ(p.ErrCode(), r.error);
    if (r.error) {
      EXPECT_EQ(p.ErrText(), ctl_err::Text(r.error));
    }
  }
  // An empty byte array is data of length 0: nothing to issue.
  Page p;
  ASSERT_EQ(p.SetData(""), 0);
  EXPECT_EQ(p.Issue(2, "SN", "doc", "p$", "SPDF%$"), -1);
  EXPECT_EQ(p.ErrCode(), ctl_err::kNoInput);
  // Output type 4 loads and releases the profile and keeps no result.
  Page q;
  ASSERT_EQ(q.SetData("document"), 0);
  ASSERT_EQ(q.Issue(4, "SN", "doc", "p$", "SPDF%$"), 0);
  int32_t type = 0;
  std::string value;
  EXPECT_EQ(q.Take(&type, &value), -1);
  EXPECT_EQ(q.ErrCode(), ctl_err::kNoOutput);
}

// The matrix width is bounded where the page sets it: the widest the engine
// draws is taken and issues; one dot more (or the 20,000 dots that once asked
// for 800 MB) is refused at once and leaves the earlier options in place.
TEST_F(ExecCreateBarcode, MatrixWidthIsBoundedWhenSet) {
  struct Case {
    const char* name;
    int32_t matrix;
    int32_t result;
    int32_t error;
    int64_t widest;  // the page image's width at most, in dots
  };
  const Case cases[] = {
      {"widest the engine draws", kBarcodeMatrixMax, 0, 0, kBarcodeMatrixMax},
      {"one dot wider", kBarcodeMatrixMax + 1, -1, ctl_err::kBarcodeOption, 600},
      {"twenty thousand dots", 20000, -1, ctl_err::kBarcodeOption, 600},
      {"zero takes the built-in width", 0, 0, 0, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    ASSERT_EQ(p.Run("SetCreateBarcodeOption", {Num(600), Num(0), Num(0), Num(1)}).Long(), 0);
    EXPECT_EQ(p.Run("SetCreateBarcodeOption", {Num(c.matrix), Num(0), Num(0), Num(1)}).Long(), c.result);
    EXPECT_EQ(p.ErrCode(), c.error);
    if (c.error) {
      EXPECT_EQ(p.ErrText(), ctl_err::Text(c.error));
    }
    ASSERT_EQ(p.SetData("document"), 0);
    ASSERT_EQ(p.Issue(2, "SN", "doc", "p$", "SPDF%$"), 0) << p.ErrCode() << " " << p.ErrText();
    int32_t type = 0;
    std::string value;
    ASSERT_EQ(p.Take(&type, &value), 0);
    const std::vector<std::string> images = issued_pages::SplitBlobs(value);
    ASSERT_EQ(images.size(), 1u);
    const int64_t width = issued_pages::BitmapWidth(images[0]);
    EXPECT_LE(width, c.widest);
    EXPECT_GT(width, c.widest * 3 / 4);
    EXPECT_EQ(ReadPages(value, 1).size(), 1u);
  }
}

// A document of 10 MB issues when its pages can be handed out: here one that
// compresses to about 1.25 MB, over 620 pages. One that does not compress
// would need some 4,800 pages of the built-in width, more than one output can
// hold; it is refused before any page is drawn, and the page is told why.
TEST_F(ExecCreateBarcode, TenMegabyteDocuments) {
  const std::string too_large = testing_support::Cp949(
      "바코드 생성이 실패하였습니다. 출력 데이터가 너무 커서 한 번에 생성할 수 없습니다. 페이지 수 또는 바코드 크기를 "
      "줄이십시오. ");
  const size_t kTenMegabytes = size_t{10} << 20;
  std::string compressible = RandomBytes(1250000, 31);
  compressible.resize(kTenMegabytes, '\0');
  struct Case {
    const char* name;
    std::string data;
    size_t pages;
    int32_t matrix;  // 0: the built-in 1,200 dots
    bool issued;
  };
  const Case cases[] = {
      {"compresses to 1.25 MB", compressible, 620, 600, true},
      {"does not compress", RandomBytes(kTenMegabytes, 32), 4800, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pages;
    for (size_t i = 1; i <= c.pages; ++i) pages += "p" + std::to_string(i) + "$";
    Page p;
    ASSERT_EQ(p.Run("SetCreateBarcodeOption", {Num(c.matrix), Num(0), Num(0), Num(1)}).Long(), 0);
    ASSERT_EQ(p.SetData(c.data), 0);
    if (!c.issued) {
      EXPECT_EQ(p.Issue(2, "SN", "doc", pages, "SPDF%$"), -1);
      EXPECT_EQ(p.ErrCode(), 0xC017);  // the low 16 bits of 0X0917C017
      EXPECT_EQ(p.ErrText(), too_large);
      continue;
    }
    ASSERT_EQ(p.Issue(2, "SN", "doc", pages, "SPDF%$"), 0) << p.ErrCode() << " " << p.ErrText();
    int32_t type = 0;
    std::string value;
    ASSERT_EQ(p.Take(&type, &value), 0);
    const std::vector<std::string> images = issued_pages::SplitBlobs(value);
    ASSERT_EQ(images.size(), c.pages);
    for (const std::string& image : images) ASSERT_EQ(image.compare(0, 2, "BM"), 0);
    // The first and the last page read back as their records.
    std::vector<std::string> ends = {images.front(), images.back()};
    std::string framed;
    for (const std::string& image : ends) framed += issued_pages::Int(static_cast<int32_t>(image.size())) + image;
    const std::vector<std::string> records = ReadPages(framed, 2);
    for (size_t i = 0; i < records.size(); ++i) {
      const auto items = issued_pages::DecodeItems(records[i]);
      ASSERT_GE(items.size(), 4u);
      EXPECT_EQ(items[3].value, issued_pages::Int(i == 0 ? 1 : static_cast<int32_t>(c.pages)));
    }
  }
}

// Pages of over 10 MB reach the page whole, as bytes and as Base64 text,
// though the control reads them in slices (from the library's block into
// the result, and from the result into what the page receives): every page
// whose bytes hold a slice boundary of either reading, and the first and the
// last, read back as their records.
TEST_F(ExecCreateBarcode, LargeOutputsReachThePageWhole) {
  std::string data = RandomBytes(400000, 41);
  data.resize(size_t{2} << 20, '\0');
  const size_t kPages = 220;
  std::string pages;
  for (size_t i = 1; i <= kPages; ++i) pages += "p" + std::to_string(i) + "$";
  for (int32_t type : {2, 1}) {
    SCOPED_TRACE(type == 2 ? "bytes" : "Base64");
    Page p;
    ASSERT_EQ(p.Run("SetCreateBarcodeOption", {Num(600), Num(0), Num(0), Num(1)}).Long(), 0);
    ASSERT_EQ(p.SetData(data), 0);
    ASSERT_EQ(p.Issue(type, "SN", "doc", pages, "SPDF%$"), 0) << p.ErrCode() << " " << p.ErrText();
    int32_t taken = 0;
    std::string output;
    ASSERT_EQ(p.Take(&taken, &output), 0);
    EXPECT_EQ(taken, type);
    // The text's slices fall every kSlice characters, at 3/4 of that in bytes.
    size_t text_slice = drain::kSlice;
    if (type == 1) {
      EXPECT_EQ(output.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                std::string::npos);
      const auto decoded = testing_support::RunCommand("base64 -d", output);
      ASSERT_EQ(decoded.exit_code, 0);
      output = decoded.output;
      text_slice = drain::kSlice / 4 * 3;
    }
    ASSERT_GT(output.size(), freshpages::kLargeBuffer) << "small enough to be read whole";
    const std::vector<std::string> images = issued_pages::SplitBlobs(output);
    ASSERT_EQ(images.size(), kPages);
    std::vector<size_t> chosen = {0, kPages - 1};
    size_t end = 0;
    for (size_t i = 0; i < images.size(); ++i) {
      const size_t begin = end;
      end += 4 + images[i].size();
      for (size_t slice : {drain::kSlice, text_slice})
        if (begin / slice != (end - 1) / slice) chosen.push_back(i);
    }
    ASSERT_GT(chosen.size(), 3u);
    for (size_t i : chosen) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const std::vector<std::string> records =
          ReadPages(issued_pages::Int(static_cast<int32_t>(images[i].size())) + images[i], 1);
      ASSERT_EQ(records.size(), 1u);
      const auto items = issued_pages::DecodeItems(records[0]);
      ASSERT_GE(items.size(), 4u);
      EXPECT_EQ(items[3].value, issued_pages::Int(static_cast<int32_t>(i + 1)));
    }
  }
}

// Codemint's refusals reach the page with Codemint's texts.
TEST_F(ExecCreateBarcode, RefusalsOfTheLibrary) {
  {
    // A document name that is no XML text: the profile is refused whole.
    Page p;
    ASSERT_EQ(p.SetData("document"), 0);
    EXPECT_EQ(p.Issue(2, "SN", "doc\x01", "p$", "SPDF%$"), -1);
    EXPECT_EQ(p.ErrCode(), ctl_err::kProfileRefused);
    const std::string text = p.ErrText();
    EXPECT_EQ(text.rfind("FAIL$", 0), 0u) << text;
    EXPECT_EQ(text.back(), '$') << text;
  }
  {
    // Codemint never writes page images to files, and the control's profile
    // asks for images: the file output fails with the library's code (its
    // low 16 bits: 0) and its text, and no file is written.
    Page p;
    ASSERT_EQ(p.SetData("document"), 0);
    ASSERT_EQ(p.Run("SetBarcodeResultPath", {Str("C:\\p1.bin$C:\\p2.bin$")}).Long(), 0);
    EXPECT_EQ(p.Issue(3, "SN", "doc", "p1$p2$", "SPDF%$"), -1);
    EXPECT_EQ(p.ErrCode(), 0);
    EXPECT_EQ(p.ErrText().rfind(testing_support::Cp949("바코드 생성이 실패하였습니다."), 0), 0u) << p.ErrText();
    EXPECT_FALSE(std::filesystem::exists(winpath::ToHost("C:\\p1.bin")));
  }
  {
    // A failed issue leaves an earlier result, with its own type.
    Page p;
    ASSERT_EQ(p.SetData("document"), 0);
    ASSERT_EQ(p.Issue(2, "SN", "doc", "p$", "SPDF%$"), 0);
    EXPECT_EQ(p.Issue(1, "SN", "doc\x01", "p$", "SPDF%$"), -1);
    int32_t type = 0;
    std::string value;
    ASSERT_EQ(p.Take(&type, &value), 0);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(ReadPages(value, 1).size(), 1u);
  }
}

}  // namespace

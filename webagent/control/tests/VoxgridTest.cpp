// Voxgrid images made and fetched through the control's dispatch interface,
// each image read back by zbar's decoder to the page it holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlErrors.h"
#include "Cp949.h"
#include "GoVQMaker.h"
#include "PageDriver.h"
#include "SymbolReader.h"

namespace {

using page::Bytes;
using page::Null;
using page::Num;
using page::Ref;
using page::Reply;
using page::Str;

// Copies the string's bytes as they are, NUL and high bytes included, so a page survives the trip
// into a byte-array argument unchanged.
std::vector<uint8_t> U8(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Runs ExecCreateVoxgridEx and gives its result and the image count the page
// reads back.
std::pair<int32_t, int32_t> Create(page::ControlPage& p, VARIANT doc, VARIANT xml, VARIANT items) {
  // The count starts at -1 so a call that never writes it shows as -1, and one that writes it with
  // another type shows as -2.
  ScopedVariant count;
  count.v.vt = VT_I4;
  count.v.lVal = -1;
  const Reply r = p.Run("ExecCreateVoxgridEx", {doc, xml, items, Ref(&count.v)});
  return {r.Long(), count.v.vt == VT_I4 ? count.v.lVal : -2};
}

// Runs with the settings argument empty and the items argument "VX-1"; the document's pages are
// separated by form feeds.
std::pair<int32_t, int32_t> Create(page::ControlPage& p, const std::string& doc) {
  return Create(p, Bytes(U8(doc)), Bytes({}), Bytes(U8("VX-1")));
}

// GetVoxgridData's result and the bytes it handed out.
std::pair<int32_t, std::string> Fetch(page::ControlPage& p, int32_t index) {
  ScopedVariant out;
  const Reply r = p.Run("GetVoxgridData", {Num(index), Ref(&out.v)});
  // The image bytes are taken as they came back; an empty or absent result gives an empty string.
  const std::vector<uint8_t> b = BytesOfVariant(out.v);
  return {r.Long(), std::string(b.begin(), b.end())};
}

void ExpectError(page::ControlPage& p, int32_t code, const std::string& text) {
  EXPECT_EQ(p.ErrCode(), code);
  EXPECT_EQ(p.ErrText(), text);
}

TEST(Voxgrid, EveryImageReadsBackToItsPage) {
  page::ScopedRoot root("voxgrid-pages");
  page::ControlPage p;
  // The first page holds a NUL and the second raw high bytes, so the round trip must be byte-exact
  // rather than stop at a NUL; the third is long.
  const std::vector<std::string> pages = {std::string("first\0page", 10), "\xb0\xa1\xff\x80 second",
                                          std::string(900, 'x')};
  std::string doc;
  // Each page is followed by a form feed, trailing one included, yet three pages give three
  // images, not four.
  for (const auto& page : pages) doc += page + "\f";
  ASSERT_EQ(Create(p, doc), std::make_pair(0, 3));
  EXPECT_EQ(p.ErrCode(), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto [rc, image] = Fetch(p, i);
    ASSERT_EQ(rc, 0);
    ASSERT_GE(image.size(), 2u);
    EXPECT_EQ(image.substr(0, 2), "BM");
    // The image is written to a file under the test root so the decoder can read it from a path.
    const std::string path = root.dir() + "/image" + std::to_string(i) + ".bmp";
    testing_support::WriteFile(path, image);
    EXPECT_EQ(symbol_reader::ReadQrCode(path), pages[i]);
    // The images stay: the same index gives the same bytes again.
    EXPECT_EQ(Fetch(p, i), std::make_pair(0, image));
  }
  // A new run replaces the images.
  ASSERT_EQ(Create(p, "only"), std::make_pair(0, 1));
  const auto [rc, image] = Fetch(p, 0);
  ASSERT_EQ(rc, 0);
  testing_support::WriteFile(root.dir() + "/only.bmp", image);
  EXPECT_EQ(symbol_reader::ReadQrCode(root.dir() + "/only.bmp"), std::string("only"));
  // After the one-page run, index 1 has no image, so the three earlier images are gone rather than
  // kept beside the new one.
  EXPECT_EQ(Fetch(p, 1).first, -1);
}

TEST(Voxgrid, FailuresThroughDispatch) {
  page::ScopedRoot root("voxgrid-failures");
  const std::string bad_input = KS("입력값이 올바르지 않습니다.");
  const std::string no_output = KS("출력데이터가 없습니다.");
  const std::string engine_failed = KS("VOXGRID 생성에 실패하였습니다.");
  struct Case {
    const char* name;
    std::function<void(page::ControlPage&)> run;
  };
  // Each case gets its own page in the loop below, so no error state or images carry over from one
  // case to the next.
  const Case cases[] = {
      {"no run yet: every index fails with 19, negative ones too",
       [&](page::ControlPage& p) {
         for (int32_t index : {0, 1, 32767, -1, -32768}) {
           SCOPED_TRACE(index);
           EXPECT_EQ(Fetch(p, index), std::make_pair(-1, std::string()));
           ExpectError(p, ctl_err::kNoOutput, no_output);
         }
       }},
      {"an index past the last image or below 0 fails with 19",
       [&](page::ControlPage& p) {
         // With two images, 2 is one past the last index; index 1 still succeeds afterwards, so
         // the failures leave the images in place.
         ASSERT_EQ(Create(p, "a\fb"), std::make_pair(0, 2));
         for (int32_t index : {2, -1}) {
           SCOPED_TRACE(index);
           EXPECT_EQ(Fetch(p, index).first, -1);
           ExpectError(p, ctl_err::kNoOutput, no_output);
         }
         EXPECT_EQ(Fetch(p, 1).first, 0);
       }},
      {"no result VARIANT fails with 0x7003",
       [&](page::ControlPage& p) {
         ASSERT_EQ(Create(p, "a"), std::make_pair(0, 1));
         // A null in place of the result reference is refused as a bad argument even though image
         // 0 exists.
         EXPECT_EQ(p.Run("GetVoxgridData", {Num(0), Null()}).Long(), -1);
         ExpectError(p, ctl_err::kBadArgument, bad_input);
       }},
      {"an input that is not a byte array fails with 0x7003 and drops the earlier images",
       [&](page::ControlPage& p) {
         // Each of the three inputs is replaced in turn by a non-array value: a string for the
         // settings argument, a number for the others.
         for (int position = 0; position < 3; ++position) {
           SCOPED_TRACE(position);
           ASSERT_EQ(Create(p, "a"), std::make_pair(0, 1));
           VARIANT args[3] = {Bytes(U8("doc")), Bytes({}), Bytes({})};
           // The byte array is cleared before being overwritten so it is not leaked.
           VariantClear(&args[position]);
           args[position] = position == 1 ? Str("<voxgrid/>") : Num(7);
           EXPECT_EQ(Create(p, args[0], args[1], args[2]).first, -1);
           ExpectError(p, ctl_err::kBadArgument, bad_input);
           // A prior successful run makes one image, so a count of 0 here shows the refused run
           // dropped it.
           EXPECT_EQ(p.ctl->voxgrid_count(), 0);
           EXPECT_EQ(Fetch(p, 0).first, -1);
         }
       }},
      {"a byte array held by reference is refused",
       [&](page::ControlPage& p) {
         ScopedVariant held(Bytes(U8("doc")));
         VARIANT ref;
         VariantInit(&ref);
         // The argument points at the array of another variant instead of holding it directly;
         // only a directly held array is accepted.
         ref.vt = VT_BYREF | VT_ARRAY | VT_UI1;
         ref.pparray = &held.v.parray;
         EXPECT_EQ(Create(p, ref, Bytes({}), Bytes({})).first, -1);
         ExpectError(p, ctl_err::kBadArgument, bad_input);
       }},
      {"the engine's refusal is its code with the control's text, and leaves no images",
       [&](page::ControlPage& p) {
         struct Refusal {
           std::string doc, xml, items;
           int32_t code;
         };
         // Each input is picked to make the engine refuse: unparsable settings, an over-long items
         // value, an empty page between two form feeds, and a page too big for one image.
         const Refusal refusals[] = {
             {"a", "<voxgrid", "", VOXGRID_ERR_SETTINGS},
             {"a", "", std::string(65, 'L'), VOXGRID_ERR_REQUEST},
             {"a\f\fb", "", "", VOXGRID_ERR_PAGE},
             {std::string(3000, 'z'), "", "", VOXGRID_ERR_CAPACITY},
         };
         for (const auto& r : refusals) {
           SCOPED_TRACE(r.code);
           ASSERT_EQ(Create(p, "a"), std::make_pair(0, 1));
           EXPECT_EQ(Create(p, Bytes(U8(r.doc)), Bytes(U8(r.xml)), Bytes(U8(r.items))).first, -1);
           ExpectError(p, r.code, engine_failed);
           EXPECT_EQ(p.ctl->voxgrid_count(), 0);
           EXPECT_EQ(Fetch(p, 0).first, -1);
         }
       }},
      {"empty inputs are handed over: an empty document makes no image",
       [&](page::ControlPage& p) {
         // Empty arrays are still arrays, so the run succeeds with zero images, and fetching then
         // fails as if no run had happened.
         EXPECT_EQ(Create(p, Bytes({}), Bytes({}), Bytes({})), std::make_pair(0, 0));
         EXPECT_EQ(Fetch(p, 0).first, -1);
         ExpectError(p, ctl_err::kNoOutput, no_output);
       }},
      {"a run clears the error state; fetching leaves it",
       [&](page::ControlPage& p) {
         EXPECT_EQ(Fetch(p, 0).first, -1);
         ASSERT_EQ(Create(p, "a"), std::make_pair(0, 1));
         ExpectError(p, 0, "");
         // A failed fetch sets the error, and the later successful fetch of index 0 does not clear
         // it.
         EXPECT_EQ(Fetch(p, 5).first, -1);
         EXPECT_EQ(Fetch(p, 0).first, 0);
         ExpectError(p, ctl_err::kNoOutput, no_output);
       }},
      {"ExecCreateVoxgrid returns 0 and changes nothing",
       [&](page::ControlPage& p) {
         ASSERT_EQ(Create(p, "a"), std::make_pair(0, 1));
         EXPECT_EQ(Fetch(p, 3).first, -1);
         ScopedVariant out;
         // The older method is called with a result reference; that reference stays empty, the
         // earlier error stays, and image 0 is still there.
         EXPECT_EQ(p.Run("ExecCreateVoxgrid", {Bytes(U8("x")), Str("E-1"), Num(1), Num(2), Ref(&out.v)}).Long(), 0);
         EXPECT_EQ(out.v.vt, VT_EMPTY);
         ExpectError(p, ctl_err::kNoOutput, no_output);
         EXPECT_EQ(Fetch(p, 0).first, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page::ControlPage p;
    c.run(p);
  }
}

}  // namespace

// The control's script interface, driven through its dispatch interface as a
// page drives it.
#include "CWebAgentCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AsciiText.h"
#include "ControlErrors.h"
#include "Cp949.h"
#include "PageDriver.h"
#include "VXTCore.h"
#include "CWebAgentApp.h"

namespace {

using page::Bytes;
using page::Call;
using page::Null;
using page::Num;
using page::Ref;
using page::Reply;
using page::Str;

struct Page : page::ControlPage {
  std::string dir;
};

// Invokes the method through the page driver and checks three things in order. First, the dispatch
// call itself must return S_OK; this is an ASSERT, so a failure ends only this helper call. Then
// it checks the method's long return value, and last the control's error code read back
// afterwards. A script-level failure therefore shows up as S_OK with -1 returned, not as a failing
// HRESULT.
void ExpectCall(Page& p, const std::string& name, std::vector<VARIANT> args, int32_t ret, int32_t err) {
  Reply r = p.Do(name, std::move(args));
  ASSERT_EQ(r.hr, S_OK) << name;
  EXPECT_EQ(r.Long(), ret) << name;
  EXPECT_EQ(p.ErrCode(), err) << name;
}

// Copies every byte of s, embedded zero bytes included, into the byte vector that StoreResult is
// given.
std::vector<uint8_t> U8(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The edge cases of the script interface, each a short page run.
TEST(WebAgentCtrl, EdgeCasesThroughDispatch) {
  // Gives this test its own file tree. The data file must exist before any case runs, because
  // several cases read it through file.
  page::ScopedRoot root("edges");
  std::filesystem::create_directories(root.dir() + "/c/data");
  // The explicit length of 4 keeps the zero byte. A read that stopped at the first zero would
  // yield only two bytes.
  testing_support::WriteFile(root.dir() + "/c/data/input.bin", std::string("\x01\x02\x00\x03", 4));
  const std::string file = "C:\\data\\input.bin";
  // Each case has a name for the failure trace and a body that receives a freshly made page.
  struct Case {
    const char* name;
    std::function<void(Page&)> run;
  };
  const Case cases[] = {
      {"result path of 259 characters is kept",
       [](Page& p) {
         // 259 is the longest length accepted; the next case shows that 260 is refused.
         ExpectCall(p, "SetResultPath", {Str(std::string(259, 'r'))}, 0, 0);
         EXPECT_EQ(p.ctl->result_path(), std::string(259, 'r'));
       }},
      {"result path of 260 characters is refused and leaves the field empty",
       [](Page& p) {
         // A valid path is set first, so the refusal can be seen to empty the field rather than
         // leave the old value in place.
         ExpectCall(p, "SetResultPath", {Str("C:\\keep")}, 0, 0);
         ExpectCall(p, "SetResultPath", {Str(std::string(260, 'r'))}, -1, 0);
         EXPECT_EQ(p.ctl->result_path(), "");
         // The barcode result path obeys the same limit and also ends up empty after a refusal.
         ExpectCall(p, "SetBarcodeResultPath", {Str(std::string(300, 'b'))}, -1, 0);
         EXPECT_EQ(p.ctl->barcode_result_path(), "");
       }},
      {"result path set before the data is lost",
       [&](Page& p) {
         // Setting the data path empties the result path, so a page has to set the result path
         // after the data.
         ExpectCall(p, "SetResultPath", {Str("C:\\out.bin")}, 0, 0);
         ExpectCall(p, "SetDataPath", {Str(file)}, 0, 0);
         EXPECT_EQ(p.ctl->result_path(), "");
         // All four bytes arrive, including the zero byte in the middle.
         EXPECT_EQ(p.ctl->in_data(), std::vector<uint8_t>({1, 2, 0, 3}));
       }},
      {"byte array held by reference is refused",
       [](Page& p) {
         // held owns the array, and ref points at held's SAFEARRAY pointer, which is the
         // by-reference form. The setter accepts only a by-value byte array, so this is refused
         // with kBadArgument.
         ScopedVariant held(Bytes({1, 2, 3}));
         VARIANT ref;
         VariantInit(&ref);
         ref.vt = VT_BYREF | VT_ARRAY | VT_UI1;
         ref.pparray = &held.v.parray;
         ExpectCall(p, "SetDataBin", {ref}, -1, ctl_err::kBadArgument);
         EXPECT_EQ(p.ErrText(), KS("입력값이 올바르지 않습니다."));
       }},
      {"a value of another type is refused by the byte-array setters",
       [](Page& p) {
         // A string is refused even when it is valid Base64, and a number is refused too.
         ExpectCall(p, "SetDataBin", {Str("AQID")}, -1, ctl_err::kBadArgument);
         ExpectCall(p, "SetCertDataBin", {Num(5)}, -1, ctl_err::kBadArgument);
       }},
      {"an empty byte array is accepted as empty input",
       [](Page& p) {
         // An empty array succeeds. Empty hex or Base64 text, tested later, is refused instead.
         ExpectCall(p, "SetDataBin", {Bytes({})}, 0, 0);
         EXPECT_TRUE(p.ctl->in_data().empty());
         ExpectCall(p, "SetSignedDataBin", {Bytes({9, 8})}, 0, 0);
         EXPECT_EQ(p.ctl->signed_data(), std::vector<uint8_t>({9, 8}));
       }},
      {"a folder given as data file cannot be read",
       [&](Page& p) {
         // p.dir names an existing folder, so the path exists but cannot be read as a file. This
         // gives kFileRead rather than kFileMissing.
         ExpectCall(p, "SetDataPath", {Str(p.dir)}, -1, ctl_err::kFileRead);
         EXPECT_EQ(p.ErrText(), KS("파일 읽기에 실패하였습니다."));
       }},
      {"paths of the page never reach the host's files",
       [&](Page& p) {
         // Absolute, root-relative, parent-climbing, drive-relative, proc and UNC spellings are
         // all reported as kFileMissing. The input stays empty each time.
         for (const char* path : {"/etc/passwd", "\\etc\\passwd", "..\\..\\..\\..\\etc\\passwd",
                                  "C:..\\..\\etc\\passwd", "/proc/self/environ", "\\\\localhost\\etc\\passwd"}) {
           SCOPED_TRACE(path);
           ExpectCall(p, "SetDataPath", {Str(path)}, -1, ctl_err::kFileMissing);
           EXPECT_TRUE(p.ctl->in_data().empty());
         }
       }},
      {"a missing file and an over-long path are refused as missing",
       [&](Page& p) {
         ExpectCall(p, "SetOrgDataPath", {Str(p.dir + "/absent")}, -1, ctl_err::kFileMissing);
         // A 261-character file name makes the path over-long. It is reported as missing, not as a
         // bad argument.
         ExpectCall(p, "SetBarcodeDataPath", {Str(p.dir + "/" + std::string(261, 'x'))}, -1, ctl_err::kFileMissing);
         // A null instead of a string also counts as a missing file.
         ExpectCall(p, "SetDataPath", {Null()}, -1, ctl_err::kFileMissing);
       }},
      {"hexadecimal text 3082 gives two bytes",
       [](Page& p) {
         // Each pair of hex digits becomes one byte: 30 gives 0x30 and 82 gives 0x82.
         ExpectCall(p, "SetCertDataHex", {Str("3082")}, 0, 0);
         EXPECT_EQ(p.ctl->cert_data(), std::vector<uint8_t>({0x30, 0x82}));
         // Hex digits are accepted in either case, even mixed within one text.
         ExpectCall(p, "SetSignedDataHex", {Str("a0Ff")}, 0, 0);
         EXPECT_EQ(p.ctl->signed_data(), std::vector<uint8_t>({0xA0, 0xFF}));
       }},
      {"odd or non-hexadecimal text and empty text are refused",
       [](Page& p) {
         // Three digits leave half a byte over, so the call is refused and nothing is stored.
         ExpectCall(p, "SetCertDataHex", {Str("308")}, -1, ctl_err::kBadArgument);
         EXPECT_TRUE(p.ctl->cert_data().empty());
         // A space or a non-hex letter inside the text is refused, the same as an odd length.
         ExpectCall(p, "SetSignedDataHex", {Str("30 2")}, -1, ctl_err::kBadArgument);
         ExpectCall(p, "SetSignedDataHex", {Str("3g")}, -1, ctl_err::kBadArgument);
         ExpectCall(p, "SetCertDataHex", {Str("")}, -1, ctl_err::kBadArgument);
       }},
      {"Base64 text is decoded; empty or absent text is refused",
       [](Page& p) {
         // The four characters AQID carry 24 bits and decode to the bytes 1, 2 and 3.
         ExpectCall(p, "SetDataBase64", {Str("AQID")}, 0, 0);
         EXPECT_EQ(p.ctl->in_data(), std::vector<uint8_t>({1, 2, 3}));
         ExpectCall(p, "SetBarcodeDataBase64", {Str("")}, -1, ctl_err::kBadArgument);
         ExpectCall(p, "SetOrgDataBase64", {Null()}, -1, ctl_err::kBadArgument);
       }},
      {"Base64 text the crypto core refuses leaves the core's code and text",
       [](Page& p) {
         // The crypto core does this decoding. Its error code is returned as the control's code
         // unchanged, with no mapping onto ctl_err values.
         ExpectCall(p, "SetCertDataBase64", {Str("A@B=")}, -1, 0x8004);
         int code = 0;
         char text[1024] = {};
         // The core's last error is read back directly, so it can be compared with what the page
         // sees.
         QXGetErrorNum(&code);
         QXGetErrorString(text, sizeof text);
         EXPECT_EQ(code, 0x8004);
         EXPECT_NE(std::string(text), "");
         EXPECT_EQ(p.ErrText(), text);
         EXPECT_TRUE(p.ctl->cert_data().empty());
       }},
      {"an error text over 1023 bytes is cut on a character boundary",
       [](Page& p) {
         // The code is set on its own and must come through the truncation of the text unchanged.
         p.ctl->SetErrCode(99);
         // 1022 bytes plus a first character of two bytes would make 1024, which is over the limit
         // of 1023. So the whole character is dropped rather than split. With 1021 bytes it fits
         // exactly at 1023 and only the second character goes.
         p.ctl->SetErrText(std::string(1022, 'e') + KS("한글"));
         EXPECT_EQ(p.ErrText(), std::string(1022, 'e'));
         p.ctl->SetErrText(std::string(1021, 'e') + KS("한글"));
         EXPECT_EQ(p.ErrText(), std::string(1021, 'e') + KS("한"));
         EXPECT_EQ(p.ErrCode(), 99);
       }},
      {"GetData hands out Base64 text once, then reports no output",
       [](Page& p) {
         // Data and original data are set so the test can show that GetData clears them along with
         // the result.
         ExpectCall(p, "SetDataBase64", {Str("AQID")}, 0, 0);
         ExpectCall(p, "SetOrgDataBase64", {Str("AQID")}, 0, 0);
         // The stored bytes are already Base64 text, and GetData hands them out as that text
         // unchanged.
         p.ctl->StoreResult(U8(KS("서명값")), kOutBase64);
         // Both variants are released by ScopedVariant, whatever GetData wrote into them.
         ScopedVariant type, value;
         // An earlier value in the page's variant is released, not leaked.
         value.v = Str("earlier");
         // GetData writes through both references: first the output type, then the value.
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, 0, 0);
         EXPECT_EQ(type.v.vt, VT_I4);
         // The type written back is the stored output type, which is 1 for kOutBase64.
         EXPECT_EQ(type.v.lVal, 1);
         ASSERT_EQ(value.v.vt, VT_BSTR);
         EXPECT_EQ(AnsiFromBstr(value.v.bstrVal), KS("서명값"));
         // A successful GetData also clears the inputs, and the second call finds no output.
         EXPECT_TRUE(p.ctl->in_data().empty());
         EXPECT_TRUE(p.ctl->org_data().empty());
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, -1, ctl_err::kNoOutput);
         EXPECT_EQ(p.ErrText(), KS("출력데이터가 없습니다."));
       }},
      {"GetData hands out bytes as a byte array",
       [](Page& p) {
         // Zero bytes survive inside a byte array, unlike the path form below.
         p.ctl->StoreResult({0, 1, 0, 2}, kOutBytes);
         ScopedVariant type, value;
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, 0, 0);
         EXPECT_EQ(value.v.vt, VT_ARRAY | VT_UI1);
         EXPECT_EQ(BytesOfVariant(value.v), std::vector<uint8_t>({0, 1, 0, 2}));
       }},
      {"GetData of a path result cuts at the first zero byte",
       [](Page& p) {
         // 13 bytes: the 8-character path, a zero, then junk. The text handed out stops at the
         // zero.
         p.ctl->StoreResult(U8(std::string("C:\\r.bin\0junk", 13)), kOutFile);
         ScopedVariant type, value;
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, 0, 0);
         EXPECT_EQ(AnsiFromBstr(value.v.bstrVal), "C:\\r.bin");
       }},
      {"GetData with an unknown output type fails, clears and keeps its error",
       [](Page& p) {
         // 7 is an output type the control does not know.
         p.ctl->StoreResult({1, 2}, 7);
         ScopedVariant type, value;
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, -1, ctl_err::kBadArgument);
         // The type is written before the failure. The failure also drops the stored result, so
         // the retry reports no output.
         EXPECT_EQ(type.v.lVal, 7);
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, -1, ctl_err::kNoOutput);
       }},
      {"GetData without a variant to write fails and keeps the result",
       [](Page& p) {
         p.ctl->StoreResult({1}, kOutBytes);
         ScopedVariant type;
         // A null in place of the value reference is refused before anything is cleared. The type
         // is still written (2 for bytes), and the next proper call receives the stored bytes.
         ExpectCall(p, "GetData", {Ref(&type.v), Null()}, -1, ctl_err::kBadArgument);
         EXPECT_EQ(type.v.lVal, 2);
         ScopedVariant value;
         ExpectCall(p, "GetData", {Ref(&type.v), Ref(&value.v)}, 0, 0);
         EXPECT_EQ(BytesOfVariant(value.v), std::vector<uint8_t>({1}));
       }},
      {"GetBarcodeData clears the barcode state only",
       [](Page& p) {
         // Both main and barcode state are filled, so the test can see that only the barcode side
         // is cleared.
         ExpectCall(p, "SetDataBin", {Bytes({7})}, 0, 0);
         ExpectCall(p, "SetBarcodeDataBin", {Bytes({8})}, 0, 0);
         ExpectCall(p, "SetBarcodeResultPath", {Str("C:\\bc")}, 0, 0);
         p.ctl->StoreBarcodeResult({'P', 'G'}, kOutBase64);
         ScopedVariant type, value;
         ExpectCall(p, "GetBarcodeData", {Ref(&type.v), Ref(&value.v)}, 0, 0);
         EXPECT_EQ(AnsiFromBstr(value.v.bstrVal), "PG");
         EXPECT_TRUE(p.ctl->barcode_data().empty());
         EXPECT_EQ(p.ctl->barcode_result_path(), "");
         EXPECT_EQ(p.ctl->in_data(), std::vector<uint8_t>({7}));
         ExpectCall(p, "GetBarcodeData", {Ref(&type.v), Ref(&value.v)}, -1, ctl_err::kNoOutput);
       }},
      {"a success leaves an earlier error in place",
       [](Page& p) {
         // Leaves kBadArgument and its text as the standing error.
         ExpectCall(p, "SetDataBase64", {Str("")}, -1, ctl_err::kBadArgument);
         // ExecEncrypt succeeds here, and its non-empty text is all that is checked.
         Reply r = p.Do("ExecEncrypt", {Str("k"), Str("t")});
         EXPECT_NE(r.Text(), "");
         // Successful setters leave the earlier code in place, so a page must judge success by the
         // return value rather than the code.
         ExpectCall(p, "SetResultPath", {Str("C:\\x")}, 0, ctl_err::kBadArgument);
         ExpectCall(p, "SetOrgDataBin", {Bytes({1})}, 0, ctl_err::kBadArgument);
       }},
      {"the certificate and signed-data setters zero the code and keep the text",
       [](Page& p) {
         ExpectCall(p, "SetDataBase64", {Str("")}, -1, ctl_err::kBadArgument);
         // After this success the code reads 0, but the text of the earlier failure is still
         // there.
         ExpectCall(p, "SetCertDataBin", {Bytes({1})}, 0, 0);
         EXPECT_EQ(p.ErrText(), KS("입력값이 올바르지 않습니다."));
         // SetDataBin, by contrast, clears the text as well.
         ExpectCall(p, "SetDataBin", {Bytes({1})}, 0, 0);
         EXPECT_EQ(p.ErrText(), "");
       }},
      {"SetContextOption stores the name and the four options",
       [](Page& p) {
         // The name and the four numbers are stored in order, and a negative option is kept as
         // given.
         ExpectCall(p, "SetContextOption", {Str("my.ini"), Num(0), Num(2), Num(-1), Num(7)}, 0, 0);
         EXPECT_EQ(p.ctl->ini_name(), "my.ini");
         EXPECT_EQ(p.ctl->context_options(), (std::array<int32_t, 4>{0, 2, -1, 7}));
         // 70000 does not fit the parameter's type, so the argument conversion fails with
         // DISP_E_OVERFLOW before the method runs.
         Reply r = p.Do("SetContextOption", {Str("x"), Num(70000), Num(1), Num(1), Num(1)});
         EXPECT_EQ(r.hr, DISP_E_OVERFLOW);
       }},
      {"an id that is not in the table answers member not found",
       [](Page& p) {
         Reply r;
         // 36 lies in the gap between 34 and 38 in the id table. It answers DISP_E_MEMBERNOTFOUND
         // and leaves the result empty.
         page::CallById(p.disp, 36, {Str(""), Num(0)}, &r);
         EXPECT_EQ(r.hr, DISP_E_MEMBERNOTFOUND);
         EXPECT_EQ(r.value.v.vt, VT_EMPTY);
         // An unknown name fails earlier, at name lookup.
         EXPECT_EQ(p.Do("NoSuchMethod").hr, DISP_E_UNKNOWNNAME);
       }},
      {"a wrong number of arguments is refused before the method runs",
       [](Page& p) {
         // The count is checked against the table entry: one argument expected with none given,
         // and none expected with one given.
         EXPECT_EQ(p.Do("SetDataBin", {}).hr, DISP_E_BADPARAMCOUNT);
         EXPECT_EQ(p.Do("GetErrCode", {Num(1)}).hr, DISP_E_BADPARAMCOUNT);
       }},
  };
  // Each case gets a new Page, so error state and stored data never carry over from an earlier
  // case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    p.dir = "C:\\data";
    c.run(p);
  }
}

// The control hands the crypto core's codes to the page unchanged, in the
// same field as its own: no code of the core may be one of the control's.
TEST(WebAgentCtrl, CoreCodesNeverLookLikeTheControlsOwn) {
  // The control's error table.
  const int32_t own[] = {16, 17, 18, 19, 20, 21, 22, 32, 33, 34, 35, 36, 37, 38, 39,
                         50, 52, 53, 54, 55, 56, 57, 0x4005, 0x4006, 0x7003};
  // Every code in the control's table must get empty text from the core. This shows the core does
  // not define it, so a page can tell whose error it received.
  for (const int32_t code : own) {
    SCOPED_TRACE(code);
    EXPECT_STREQ(QXGetErrorMsg(code), "") << "the core knows this code";
  }
  // A code the core does define gets text. So the empty results above do not come from a lookup
  // that always fails.
  EXPECT_STRNE(QXGetErrorMsg(QX_ERR_CERT_UNTRUSTED), "");
}

// Every method keeps its DISPID, its name resolves without regard to case
// and it is handled; an id outside the table answers member not found.
TEST(WebAgentCtrl, DispatchIdsAreFixed) {
  struct Case {
    const char* name;
    DISPID id;
  };
  const Case cases[] = {
      {"SetDataBase64", 1}, {"SetDataBin", 2}, {"SetDataPath", 3},
      {"SetResultPath", 4}, {"ExecSign", 5}, {"GetErrCode", 6},
      {"GetErrString", 7}, {"ExecVerify", 8}, {"GetData", 9},
      {"SetContextOption", 10}, {"SetOrgDataBase64", 11}, {"SetOrgDataBin", 12},
      {"SetOrgDataPath", 13}, {"SetCreateBarcodeOption", 14}, {"ExecCreateBarcode", 15},
      {"SetBarcodeDataBase64", 16}, {"SetBarcodeDataBin", 17}, {"SetBarcodeDataPath", 18},
      {"SetBarcodeResultPath", 19}, {"GetBarcodeData", 20}, {"SetCertDataBin", 21},
      {"SetCertDataBase64", 22}, {"SetCertDataHex", 23}, {"ExecGetInfoFromCert", 24},
      {"SetSignedDataBase64", 25}, {"SetSignedDataBin", 26}, {"SetSignedDataHex", 27},
      {"ExecGetInfoFromSignedData", 28}, {"SetSelectCertOption", 29}, {"IsSupportPrinter", 30},
      {"CreateCopyProtectionMark", 31}, {"ExecEncrypt", 32}, {"ExecDecrypt", 33},
      {"ExecSignHidden", 34}, {"ExecEnvelop", 38}, {"ExecCreateVoxgrid", 39},
      {"SetBarcodeHeight", 40}, {"ExecEnvelopSelectCert", 41}, {"ExecDevelop", 42},
      {"ExecDevelopSelectCert", 43}, {"ExecEncryptFile", 44}, {"ExecDecryptFile", 45},
      {"ExecCreateVoxgridEx", 46}, {"GetVoxgridData", 47}, {"ExchangePrinterInfo", 48},
      {"RestorePrinterInfo", 49}, {"ExecInit", 50}, {"AboutBox", -552},
  };
  page::ScopedRoot root("dispids");
  Page p;
  // The control's table must have exactly as many entries as this list, so a method cannot be
  // added or dropped without the list changing.
  EXPECT_EQ(CWebAgentCtrl::Table().entries().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each name is looked up as written, in lower case and in upper case, and all three spellings
    // must give the same id.
    for (const std::string& spelling : {std::string(c.name), ascii::LowerText(c.name), ascii::UpperText(c.name)}) {
      DISPID id = 0;
      EXPECT_EQ(DispatchGetId(p.disp, spelling, &id), S_OK);
      EXPECT_EQ(id, c.id);
    }
    // Zero arguments: every method of the table has a handler, which
    // refuses the count or runs; none is merely listed.
    std::vector<VARIANT> none;
    ScopedVariant result;
    EXPECT_NE(DispatchInvoke(p.disp, c.id, none, &result.v), DISP_E_MEMBERNOTFOUND);
  }
  std::vector<VARIANT> none;
  // 35, between ExecSignHidden's 34 and ExecEnvelop's 38, has no entry. The result pointer is null
  // because nothing is expected back.
  EXPECT_EQ(DispatchInvoke(p.disp, 35, none, nullptr), DISP_E_MEMBERNOTFOUND);
}

// The safety interface: both option words are 3 whatever the interface;
// setting succeeds only for interfaces the control has and known bits that
// are also enabled.
TEST(WebAgentCtrl, ObjectSafetyOptions) {
  page::ScopedRoot root("safety");
  Page p;
  IObjectSafety* safety = nullptr;
  // The safety interface is reached through the dispatch pointer and released at the end of the
  // test.
  ASSERT_EQ(p.disp->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), S_OK);
  // An IID the control does not implement.
  const IID unknown_iid = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  struct Case {
    const char* name;
    const IID* iid;
    HRESULT get;
    DWORD mask, enabled;
    HRESULT set;
  };
  // Mask 4 lies outside the two known bits. Mask 2 with enabled 1 asks for a bit that is not
  // enabled. An empty mask changes nothing and succeeds.
  const Case cases[] = {
      {"dispatch, both bits", &IID_IDispatch, S_OK, 3, 3, S_OK},
      {"control's interface, caller bit", &DIID__DWebAgent, S_OK, 1, 3, S_OK},
      {"unknown interface", &unknown_iid, E_NOINTERFACE, 1, 1, E_NOINTERFACE},
      {"unknown bit in mask", &IID_IUnknown, S_OK, 4, 4, E_FAIL},
      {"mask bit not enabled", &IID_IObjectSafety, S_OK, 2, 1, E_FAIL},
      {"empty mask", &IID_IDispatch, S_OK, 0, 0, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(*c.iid, &supported, &enabled), c.get);
    // Both words come back as 3 even when the get fails for an unknown interface.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.enabled), c.set);
  }
  safety->Release();
}

}  // namespace

// The control's dispatch interface: every method with its fixed DISPID.
#include "CWebAgentCtrl.h"

namespace {

using A = DispArg;
using R = DispResult;
using C = CWebAgentCtrl;
using Call = DispatchCall;

// Every kLong entry passes its method's int32_t result through here, so the dispatcher always gets
// back a long VARIANT, whatever the method's code means.
VARIANT Long(int32_t v) { return MakeLongVariant(v); }

// The BSTR a method returns is handed on as it stands and is never freed here; the VARIANT made
// from it is what the dispatcher returns for the kBstr entries (GetErrString, ExecEncrypt and
// ExecDecrypt).
VARIANT Text(BSTR owned) { return TakeBstrVariant(owned); }

// Used by the two kVoid entries, SetSelectCertOption and AboutBox, which still have to hand the
// dispatcher a VARIANT.
VARIANT Nothing() {
  VARIANT v;
  // VariantInit sets the type to VT_EMPTY; without it the returned VARIANT's type field would be
  // indeterminate.
  VariantInit(&v);
  return v;
}

}  // namespace

// Each entry gives a DISPID, the method's name, its result kind, the kinds of its arguments in
// order and a lambda that reads each argument by its position in that list and forwards it to the
// control.
const DispatchTable<CWebAgentCtrl>& CWebAgentCtrl::Table() {
  // The table is a function-local static, built once on the first call; C++ makes that first
  // construction run once even if callers race. The DISPIDs are fixed numbers: no entry takes 35,
  // 36 or 37, and a new method needs a number not yet listed rather than a shifted one.
  static const DispatchTable<CWebAgentCtrl> table({
      {1, "SetDataBase64", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetDataBase64(a.Bstr(0))); }},
      {2, "SetDataBin", R::kLong, {A::kVariant}, [](C& c, const Call& a) { return Long(c.SetDataBin(a.Variant(0))); }},
      {3, "SetDataPath", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetDataPath(a.Bstr(0))); }},
      {4, "SetResultPath", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetResultPath(a.Bstr(0))); }},
      {5, "ExecSign", R::kLong, {A::kLong, A::kLong, A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExecSign(a.Long(0), a.Long(1), a.Bstr(2), a.Bstr(3), a.Bstr(4))); }},
      {6, "GetErrCode", R::kLong, {}, [](C& c, const Call&) { return Long(c.GetErrCode()); }},
      {7, "GetErrString", R::kBstr, {}, [](C& c, const Call&) { return Text(c.GetErrString()); }},
      {8, "ExecVerify", R::kLong, {A::kLong, A::kLong},
       [](C& c, const Call& a) { return Long(c.ExecVerify(a.Long(0), a.Long(1))); }},
      {9, "GetData", R::kLong, {A::kLongOut, A::kVariantOut},
       [](C& c, const Call& a) { return Long(c.GetData(a.LongOut(0), a.VariantOut(1))); }},
      {10, "SetContextOption", R::kLong, {A::kBstr, A::kShort, A::kShort, A::kShort, A::kShort},
       [](C& c, const Call& a) {
         // Each accessor's index must match the kind at that position: here position 0 is kBstr
         // and positions 1 to 4 are kShort. A mismatch would read an argument as the wrong type.
         return Long(c.SetContextOption(a.Bstr(0), a.Short(1), a.Short(2), a.Short(3), a.Short(4)));
       }},
      {11, "SetOrgDataBase64", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetOrgDataBase64(a.Bstr(0))); }},
      {12, "SetOrgDataBin", R::kLong, {A::kVariant}, [](C& c, const Call& a) { return Long(c.SetOrgDataBin(a.Variant(0))); }},
      {13, "SetOrgDataPath", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetOrgDataPath(a.Bstr(0))); }},
      {14, "SetCreateBarcodeOption", R::kLong, {A::kLong, A::kLong, A::kLong, A::kLong},
       [](C& c, const Call& a) { return Long(c.SetCreateBarcodeOption(a.Long(0), a.Long(1), a.Long(2), a.Long(3))); }},
      {15, "ExecCreateBarcode", R::kLong, {A::kLong, A::kBstr, A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) {
         // The result kind is kLong, so the method's return value goes back to the page through
         // Long.
         return Long(c.ExecCreateBarcode(a.Long(0), a.Bstr(1), a.Bstr(2), a.Bstr(3), a.Bstr(4)));
       }},
      {16, "SetBarcodeDataBase64", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetBarcodeDataBase64(a.Bstr(0))); }},
      {17, "SetBarcodeDataBin", R::kLong, {A::kVariant}, [](C& c, const Call& a) { return Long(c.SetBarcodeDataBin(a.Variant(0))); }},
      {18, "SetBarcodeDataPath", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetBarcodeDataPath(a.Bstr(0))); }},
      {19, "SetBarcodeResultPath", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetBarcodeResultPath(a.Bstr(0))); }},
      {20, "GetBarcodeData", R::kLong, {A::kLongOut, A::kVariantOut},
       [](C& c, const Call& a) { return Long(c.GetBarcodeData(a.LongOut(0), a.VariantOut(1))); }},
      {21, "SetCertDataBin", R::kLong, {A::kVariant}, [](C& c, const Call& a) { return Long(c.SetCertDataBin(a.Variant(0))); }},
      {22, "SetCertDataBase64", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetCertDataBase64(a.Bstr(0))); }},
      {23, "SetCertDataHex", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetCertDataHex(a.Bstr(0))); }},
      {24, "ExecGetInfoFromCert", R::kLong, {A::kLong, A::kVariantOut},
       [](C& c, const Call& a) { return Long(c.ExecGetInfoFromCert(a.Long(0), a.VariantOut(1))); }},
      {25, "SetSignedDataBase64", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetSignedDataBase64(a.Bstr(0))); }},
      {26, "SetSignedDataBin", R::kLong, {A::kVariant}, [](C& c, const Call& a) { return Long(c.SetSignedDataBin(a.Variant(0))); }},
      {27, "SetSignedDataHex", R::kLong, {A::kBstr}, [](C& c, const Call& a) { return Long(c.SetSignedDataHex(a.Bstr(0))); }},
      {28, "ExecGetInfoFromSignedData", R::kLong, {A::kLong, A::kVariantOut},
       [](C& c, const Call& a) { return Long(c.ExecGetInfoFromSignedData(a.Long(0), a.VariantOut(1))); }},
      {29, "SetSelectCertOption", R::kVoid, {A::kShort},
       [](C& c, const Call& a) {
         // The method returns nothing, so the entry's result kind is kVoid and the lambda returns
         // an empty VARIANT instead of a value.
         c.SetSelectCertOption(a.Short(0));
         return Nothing();
       }},
      {30, "IsSupportPrinter", R::kLong, {A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.IsSupportPrinter(a.Bstr(0), a.Bstr(1))); }},
      {31, "CreateCopyProtectionMark", R::kLong, {A::kBstr, A::kBstr, A::kVariantOut, A::kVariantOut, A::kVariantOut},
       [](C& c, const Call& a) {
         // Positions 2 to 4 are marked kVariantOut in the kinds list, so VariantOut hands the
         // method the page's VARIANTs to fill.
         return Long(c.CreateCopyProtectionMark(a.Bstr(0), a.Bstr(1), a.VariantOut(2), a.VariantOut(3), a.VariantOut(4)));
       }},
      {32, "ExecEncrypt", R::kBstr, {A::kBstr, A::kBstr}, [](C& c, const Call& a) { return Text(c.ExecEncrypt(a.Bstr(0), a.Bstr(1))); }},
      {33, "ExecDecrypt", R::kBstr, {A::kBstr, A::kBstr}, [](C& c, const Call& a) { return Text(c.ExecDecrypt(a.Bstr(0), a.Bstr(1))); }},
      {34, "ExecSignHidden", R::kLong, {A::kLong, A::kLong, A::kBstr, A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) {
         // Same leading arguments as ExecSign (DISPID 5), with one more BSTR at position 5.
         return Long(c.ExecSignHidden(a.Long(0), a.Long(1), a.Bstr(2), a.Bstr(3), a.Bstr(4), a.Bstr(5)));
       }},
      {38, "ExecEnvelop", R::kLong, {A::kBstr, A::kLong, A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExecEnvelop(a.Bstr(0), a.Long(1), a.Bstr(2), a.Bstr(3))); }},
      {39, "ExecCreateVoxgrid", R::kLong, {A::kVariant, A::kBstr, A::kLong, A::kLong, A::kVariantOut},
       [](C& c, const Call& a) {
         // ExecCreateVoxgrid makes nothing and returns 0, so a page calling DISPID 39 always gets
         // 0 and an untouched out VARIANT.
         return Long(c.ExecCreateVoxgrid(a.Variant(0), a.Bstr(1), a.Long(2), a.Long(3), a.VariantOut(4)));
       }},
      {40, "SetBarcodeHeight", R::kLong, {A::kLong, A::kLong},
       [](C& c, const Call& a) { return Long(c.SetBarcodeHeight(a.Long(0), a.Long(1))); }},
      {41, "ExecEnvelopSelectCert", R::kLong, {A::kLong, A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExecEnvelopSelectCert(a.Long(0), a.Bstr(1), a.Bstr(2))); }},
      {42, "ExecDevelop", R::kLong, {A::kLong, A::kBstr, A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) {
         // The kinds list gives one kLong and then four kBstr, matching the accessors' positions 0
         // to 4.
         return Long(c.ExecDevelop(a.Long(0), a.Bstr(1), a.Bstr(2), a.Bstr(3), a.Bstr(4)));
       }},
      {43, "ExecDevelopSelectCert", R::kLong, {A::kLong},
       [](C& c, const Call& a) { return Long(c.ExecDevelopSelectCert(a.Long(0))); }},
      {44, "ExecEncryptFile", R::kLong, {A::kShort, A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExecEncryptFile(a.Short(0), a.Bstr(1), a.Bstr(2), a.Bstr(3))); }},
      {45, "ExecDecryptFile", R::kLong, {A::kShort, A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExecDecryptFile(a.Short(0), a.Bstr(1), a.Bstr(2), a.Bstr(3))); }},
      {46, "ExecCreateVoxgridEx", R::kLong, {A::kVariant, A::kVariant, A::kVariant, A::kLongOut},
       [](C& c, const Call& a) {
         // The count written through position 3 is the number of images that GetVoxgridData
         // (DISPID 47) will accept indexes below; a failed run leaves the count at 0.
         return Long(c.ExecCreateVoxgridEx(a.Variant(0), a.Variant(1), a.Variant(2), a.LongOut(3)));
       }},
      {47, "GetVoxgridData", R::kLong, {A::kShort, A::kVariantOut},
       [](C& c, const Call& a) { return Long(c.GetVoxgridData(a.Short(0), a.VariantOut(1))); }},
      {48, "ExchangePrinterInfo", R::kLong, {A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExchangePrinterInfo(a.Bstr(0), a.Bstr(1))); }},
      {49, "RestorePrinterInfo", R::kLong, {A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.RestorePrinterInfo(a.Bstr(0), a.Bstr(1))); }},
      {50, "ExecInit", R::kLong, {A::kBstr, A::kBstr, A::kBstr},
       [](C& c, const Call& a) { return Long(c.ExecInit(a.Bstr(0), a.Bstr(1), a.Bstr(2))); }},
      {DISPID_ABOUTBOX, "AboutBox", R::kVoid, {},
       [](C& c, const Call&) {
         // Registered under the standard DISPID_ABOUTBOX, not a number from the control's own
         // series.
         c.AboutBox();
         return Nothing();
       }},
  });
  // Every call returns the same static table, so a reference taken from it stays valid for the
  // rest of the program.
  return table;
}

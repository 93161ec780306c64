/*
 * Implements the control object's COM face and its buffer state: IUnknown, an IDispatch that
 * forwards to a dispatch table, IObjectSafety, and the setters, results and resets that the page's
 * scripts call. Input arrives in five families of buffers. Each family is filled from Base64, a
 * byte array, a file or hex through one shared setter, which first resets that family. A flow
 * stores its result together with a type, and GetData or GetBarcodeData hands that result out
 * once, as text or bytes, then clears the state. Failures are kept as an error code and text, set
 * through Fail or FailFromCore.
 */
#include "CWebAgentCtrl.h"
#include "HexDigits.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ControlErrors.h"
#include "Cp949.h"
#include "Dialog.h"
#include "ElevatedServer.h"
#include "FileUtil.h"
#include "FreshPages.h"
#include "SecureWipe.h"
#include "VXTCore.h"
#include "CWebAgentApp.h"
#include "WinPath.h"
#include "internal/ArgText.h"
#include "internal/CryptoCore.h"
#include "internal/Drain.h"

namespace {

// Error texts are kept to this many bytes, cut on a CP949 character boundary.
constexpr size_t kErrTextMax = 1023;
constexpr size_t kPathFieldMax = 259;   // a 260-byte field with its NUL
// A path given to the file setters may be one byte longer than a stored path field.
constexpr size_t kPathArgumentMax = 260;

// The bytes are overwritten before the clear, and shrink_to_fit then asks the vector to give up
// its storage, so a reset leaves no copy of the data behind in the buffer.
void Wipe(ControlBuffer& b) {
  SecureWipe(b.data(), b.size());
  b.clear();
  b.shrink_to_fit();
}

// A result as the page's text (up to its first zero byte). An ASCII text,
// such as Base64 pages of hundreds of MB, is widened straight from the
// result, which gives its memory back as it is read and is left empty.
BSTR TextOnce(ControlBuffer& result) {
  const auto* p = result.data();
  // n stops at the first zero byte: the bytes "AB\0C" give n = 2, and "C" is never shown.
  const size_t n = static_cast<size_t>(std::find(p, p + result.size(), 0) - p);
  const bool ascii = std::all_of(p, p + n, [](uint8_t c) { return c < 0x80; });
  // Non-ASCII text, and text longer than UINT32_MAX / 4 bytes, goes through the code-page
  // conversion, which reads the result without consuming it.
  if (!ascii || n > UINT32_MAX / 4) return BstrFromAnsi(std::string_view(reinterpret_cast<const char*>(p), n));
  BSTR text = SysAllocStringLen(nullptr, static_cast<uint32_t>(n));
  if (!text) return nullptr;
  // Each ASCII byte widens to one OLECHAR at its own offset. For a chunk that starts past n, the
  // min makes the loop empty.
  drain::ReadOnce(result, [&](size_t at, const uint8_t* bytes, size_t k) {
    const size_t end = std::min(n, at + k);
    for (size_t i = at; i < end; ++i) text[i] = static_cast<OLECHAR>(bytes[i - at]);
    return true;
  });
  return text;
}

// A result as the page's byte array; the result gives its memory back as it
// is copied and is left empty. VT_EMPTY when no array could be made.
VARIANT BytesOnce(ControlBuffer& result) {
  VARIANT v;
  VariantInit(&v);
  // SafeArrayCreateVector takes a 32-bit count, so a larger result yields VT_EMPTY.
  if (result.size() > UINT32_MAX) return v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<uint32_t>(result.size()));
  if (!array) return v;
  auto* to = static_cast<uint8_t*>(array->pvData);
  // Chunks arrive with their offset and are copied to the same place in the array.
  drain::ReadOnce(result, [&](size_t at, const uint8_t* bytes, size_t k) {
    std::memcpy(to + at, bytes, k);
    return true;
  });
  // The type is set only after the array is filled, so a caller sees either VT_EMPTY or the full
  // bytes.
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = array;
  return v;
}

// A BSTR argument as the control's 8-bit text; nothing for an absent one.
std::optional<std::string> Ansi(BSTR text) {
  // A null BSTR counts as absent. An empty one gives an empty string, which the setters that call
  // this refuse as well.
  if (!text) return std::nullopt;
  return AnsiFromBstr(text);
}

}  // namespace

// Both CertFullInfo objects live as long as the control; the clears only mark them invalid.
CWebAgentCtrl::CWebAgentCtrl()
    : cert_info_(std::make_unique<CertFullInfo>()), signed_info_(std::make_unique<CertFullInfo>()) {
  TheApp().ObjectCreated();
}

CWebAgentCtrl::~CWebAgentCtrl() {
  // Destruction wipes every family's buffers and the cache, then drops the elevated server
  // reference and the module's object count.
  ClearInputState();
  ClearOrgData();
  ClearBarcodeState();
  ClearCertData();
  ClearSignedData();
  ClearCacheGroup(0, kCacheEntries);
  ReleaseVoxgrid();
  if (elevated_server_) elevated_server_->Release();
  TheApp().ObjectDestroyed();
}

// IUnknown ---------------------------------------------------------------

HRESULT CWebAgentCtrl::QueryInterface(const IID& riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown, IDispatch and _DWebAgent all resolve to the one dispatch interface.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__DWebAgent)
    *object = static_cast<IDispatch*>(this);
  else if (riid == IID_IObjectSafety)
    *object = static_cast<IObjectSafety*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CWebAgentCtrl::AddRef() { return ++refs_; }

ULONG CWebAgentCtrl::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// IDispatch --------------------------------------------------------------

HRESULT CWebAgentCtrl::GetTypeInfoCount(uint32_t* count) {
  // No type information is offered; scripts reach the methods through GetIDsOfNames and the table.
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CWebAgentCtrl::GetIDsOfNames(const IID&, OLECHAR** names, uint32_t count, LCID, DISPID* ids) {
  return Table().GetIDsOfNames(names, count, ids);
}

HRESULT CWebAgentCtrl::Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO*, uint32_t* arg_err) {
  // A std::bad_alloc thrown by any method becomes E_OUTOFMEMORY, so it does not propagate into the
  // script host.
  try {
    return Table().Invoke(*this, id, flags, params, result, arg_err);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// IObjectSafety ----------------------------------------------------------

HRESULT CWebAgentCtrl::GetInterfaceSafetyOptions(const IID& riid, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  void* probe = nullptr;
  // The query only tests whether the interface exists; the reference it adds is dropped at once.
  const HRESULT hr = QueryInterface(riid, &probe);
  if (SUCCEEDED(hr)) Release();
  // Both words are set whatever the query found.
  *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
  *enabled = *supported;
  return hr;
}

HRESULT CWebAgentCtrl::SetInterfaceSafetyOptions(const IID& riid, DWORD mask, DWORD enabled) {
  void* probe = nullptr;
  if (FAILED(QueryInterface(riid, &probe))) return E_NOINTERFACE;
  Release();
  const DWORD known = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
  // Only the two known bits are accepted, and only when each bit in mask is also set in enabled:
  // mask 3 with enabled 1 fails, while mask 1 with enabled 3 succeeds. Nothing is stored either
  // way.
  if ((mask & ~known) || (mask & ~enabled)) return E_FAIL;
  return S_OK;
}

// Error state ------------------------------------------------------------

void CWebAgentCtrl::SetErrText(std::string_view text) {
  // Text after an embedded NUL is dropped. The rest is then cut to kErrTextMax without splitting a
  // double-byte character.
  const size_t stop = text.find('\0');
  if (stop != std::string_view::npos) text = text.substr(0, stop);
  err_text_.assign(text.substr(0, cp949::CutOnCharBoundary(text, kErrTextMax)));
}

// Sets both the code and the text that goes with it, then returns -1 so the caller can return it
// directly.
int32_t CWebAgentCtrl::Fail(int32_t code) {
  SetErrCode(code);
  SetErrText(ctl_err::Text(code));
  return -1;
}

int32_t CWebAgentCtrl::FailFromCore() {
  std::string core_text;
  int32_t code = 0;
  // The crypto core's last error code and text are copied as they stand.
  crypto_core::LastError(&code, &core_text);
  SetErrCode(code);
  SetErrText(core_text);
  return -1;
}

BSTR CWebAgentCtrl::GetErrString() const { return BstrFromAnsi(err_text_); }

// Resets -----------------------------------------------------------------

void CWebAgentCtrl::ClearInputState() {
  Wipe(in_data_);
  Wipe(result_);
  result_type_ = 0;
  result_path_.clear();
  // Resetting the data family also forgets an earlier failure, because every data setter starts
  // with this reset.
  err_code_ = 0;
  err_text_.clear();
}

void CWebAgentCtrl::ClearOrgData() { Wipe(org_data_); }

void CWebAgentCtrl::ClearBarcodeState() {
  Wipe(barcode_data_);
  Wipe(barcode_result_);
  barcode_result_type_ = 0;
  barcode_result_path_.clear();
  // The barcode family clears the error state in the same way.
  err_code_ = 0;
  err_text_.clear();
}

void CWebAgentCtrl::ClearCertData() {
  Wipe(cert_data_);
  // The info object is kept and only flagged invalid. The error text is left as it was; only the
  // code is reset.
  cert_info_valid_ = 0;
  err_code_ = 0;
}

void CWebAgentCtrl::ClearSignedData() {
  Wipe(signed_data_);
  signed_info_valid_ = 0;
  signer_infos_.clear();
  signer_infos_.shrink_to_fit();
  err_code_ = 0;
}

// Any family not matched above falls through to the signed buffer.
ControlBuffer& CWebAgentCtrl::BufferOf(Family family) {
  switch (family) {
    case Family::kData: return in_data_;
    case Family::kOrg: return org_data_;
    case Family::kBarcode: return barcode_data_;
    case Family::kCert: return cert_data_;
    case Family::kSigned: break;
  }
  return signed_data_;
}

void CWebAgentCtrl::Reset(Family family) {
  switch (family) {
    case Family::kData: ClearInputState(); break;
    case Family::kOrg: ClearOrgData(); break;
    case Family::kBarcode: ClearBarcodeState(); break;
    case Family::kCert: ClearCertData(); break;
    case Family::kSigned: ClearSignedData(); break;
  }
}

// Setter families --------------------------------------------------------

int32_t CWebAgentCtrl::SetFromBase64(Family family, BSTR text) {
  // Each setter resets its family first, so a failed set leaves that family empty instead of
  // holding older data.
  Reset(family);
  const auto ansi = Ansi(text);
  if (!ansi || ansi->empty()) return Fail(ctl_err::kBadArgument);
  ControlBuffer decoded;
  // The data is decoded into a local buffer and moved into the family only on success.
  if (!crypto_core::Base64Decode(*ansi, &decoded)) return FailFromCore();
  BufferOf(family) = std::move(decoded);
  return 0;
}

int32_t CWebAgentCtrl::SetFromBytes(Family family, const VARIANT& bytes) {
  Reset(family);
  return CopyByteArray(bytes, &BufferOf(family)) ? 0 : Fail(ctl_err::kBadArgument);
}

bool CWebAgentCtrl::CopyByteArray(const VARIANT& bytes, ControlBuffer* out) {
  // Exactly a byte array held by value; a reference is refused. The engines
  // take int lengths, so larger arrays are refused too.
  if (bytes.vt != (VT_ARRAY | VT_UI1) || !bytes.parray || bytes.parray->cDims < 1 ||
      bytes.parray->cbElements != 1 || SafeArrayCount(bytes.parray) > INT_MAX)
    return false;
  // The array stays locked while it is copied and is unlocked only after the copy.
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(bytes.parray, &data))) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  freshpages::Reserve(*out, SafeArrayCount(bytes.parray));
  out->assign(p, p + SafeArrayCount(bytes.parray));
  SafeArrayUnaccessData(bytes.parray);
  return true;
}

int32_t CWebAgentCtrl::SetFromPath(Family family, BSTR path) {
  Reset(family);
  const std::string name = Ansi(path).value_or("");
  // A path that is empty, longer than 260 bytes or not there is reported as missing before any
  // read.
  if (name.empty() || name.size() > kPathArgumentMax || !winpath::GetAttributes(name).exists)
    return Fail(ctl_err::kFileMissing);
  unsigned char* data = nullptr;
  int length = 0;
  if (ReadWholeFile(name.c_str(), &data, &length, kFileModeRead | kFileTypeBinary) != 0)
    return Fail(ctl_err::kFileRead);
  // The reader's buffer is wiped and freed once copied, so the file's bytes remain only in the
  // family buffer.
  BufferOf(family).assign(data, data + length);
  SecureWipe(data, static_cast<size_t>(length));
  std::free(data);
  return 0;
}

int32_t CWebAgentCtrl::SetFromHex(Family family, BSTR text) {
  Reset(family);
  // Odd lengths and characters other than hex digits are refused rather
  // than decoded into bytes nobody wrote. The digits are read from the page's
  // text as it came: a character outside ASCII is no digit in any code page,
  // so no 8-bit copy of a text that may be hundreds of MB is made.
  const uint32_t length = text ? SysStringLen(text) : 0;
  // Two hex digits make one byte: "A0FF" gives 2 bytes, and a length of 3 is refused before any
  // decoding.
  if (length == 0 || length % 2 != 0) return Fail(ctl_err::kBadArgument);
  ControlBuffer bytes;
  freshpages::Resize(bytes, length / 2);
  // A failed decode leaves the family empty, as the reset above left it.
  if (!hexdigits::Decode(text, bytes.size(), bytes.data())) return Fail(ctl_err::kBadArgument);
  BufferOf(family) = std::move(bytes);
  return 0;
}

int32_t CWebAgentCtrl::SetDataBase64(BSTR text) { return SetFromBase64(Family::kData, text); }
int32_t CWebAgentCtrl::SetDataBin(const VARIANT& bytes) { return SetFromBytes(Family::kData, bytes); }
int32_t CWebAgentCtrl::SetDataPath(BSTR path) { return SetFromPath(Family::kData, path); }
int32_t CWebAgentCtrl::SetOrgDataBase64(BSTR text) { return SetFromBase64(Family::kOrg, text); }
int32_t CWebAgentCtrl::SetOrgDataBin(const VARIANT& bytes) { return SetFromBytes(Family::kOrg, bytes); }
int32_t CWebAgentCtrl::SetOrgDataPath(BSTR path) { return SetFromPath(Family::kOrg, path); }
int32_t CWebAgentCtrl::SetBarcodeDataBase64(BSTR text) { return SetFromBase64(Family::kBarcode, text); }
int32_t CWebAgentCtrl::SetBarcodeDataBin(const VARIANT& bytes) { return SetFromBytes(Family::kBarcode, bytes); }
int32_t CWebAgentCtrl::SetBarcodeDataPath(BSTR path) { return SetFromPath(Family::kBarcode, path); }
int32_t CWebAgentCtrl::SetCertDataBin(const VARIANT& bytes) { return SetFromBytes(Family::kCert, bytes); }
int32_t CWebAgentCtrl::SetCertDataBase64(BSTR text) { return SetFromBase64(Family::kCert, text); }
int32_t CWebAgentCtrl::SetCertDataHex(BSTR text) { return SetFromHex(Family::kCert, text); }
int32_t CWebAgentCtrl::SetSignedDataBase64(BSTR text) { return SetFromBase64(Family::kSigned, text); }
int32_t CWebAgentCtrl::SetSignedDataBin(const VARIANT& bytes) { return SetFromBytes(Family::kSigned, bytes); }
int32_t CWebAgentCtrl::SetSignedDataHex(BSTR text) { return SetFromHex(Family::kSigned, text); }

// Paths and options ------------------------------------------------------

int32_t CWebAgentCtrl::SetPath(std::string& field, BSTR path) {
  // A null BSTR is stored as an empty path.
  std::string text = CText(path).value_or("");
  // A path that does not fit is not kept cut: a flow would write elsewhere.
  if (text.size() > kPathFieldMax) {
    // The field is emptied instead of keeping its old value. The -1 comes without any error code
    // or text being set.
    field.clear();
    return -1;
  }
  field = std::move(text);
  return 0;
}

int32_t CWebAgentCtrl::SetResultPath(BSTR path) { return SetPath(result_path_, path); }
int32_t CWebAgentCtrl::SetBarcodeResultPath(BSTR path) { return SetPath(barcode_result_path_, path); }

int32_t CWebAgentCtrl::SetContextOption(BSTR ini_name, int16_t path_validation, int16_t crl_check,
                                        int16_t valid_time_check, int16_t use_old_crl) {
  // The options are stored as given, with no range check here.
  ini_name_ = CText(ini_name).value_or("");
  path_validation_ = path_validation;
  crl_check_ = crl_check;
  valid_time_check_ = valid_time_check;
  use_old_crl_ = use_old_crl;
  return 0;
}

// Results ----------------------------------------------------------------

void CWebAgentCtrl::StoreResult(ControlBuffer bytes, int16_t type) {
  // The old result is wiped before it is replaced.
  Wipe(result_);
  result_ = std::move(bytes);
  result_type_ = type;
}

void CWebAgentCtrl::StoreBarcodeResult(ControlBuffer bytes, int16_t type) {
  Wipe(barcode_result_);
  barcode_result_ = std::move(bytes);
  barcode_result_type_ = type;
}

int32_t CWebAgentCtrl::HandOut(ControlBuffer& result, int16_t type, VARIANT* out, bool barcode) {
  // An empty result fails before the variant is touched, so the page's earlier value is kept.
  if (result.empty()) return Fail(ctl_err::kNoOutput);
  if (!out) return Fail(ctl_err::kBadArgument);
  // The page's variant may hold an earlier value; it is released, not leaked.
  VariantClear(out);
  // A file-type result is handed out as text, the same way as Base64, and TextOnce consumes the
  // stored bytes.
  if (type == kOutBase64 || type == kOutFile) {
    out->bstrVal = TextOnce(result);
    if (!out->bstrVal) return Fail(ctl_err::kBadArgument);
    out->vt = VT_BSTR;
  } else if (type == kOutBytes) {
    *out = BytesOnce(result);
    if (out->vt == VT_EMPTY) return Fail(ctl_err::kBadArgument);
  } else {
    // The state is cleared first so that the page still reads why it failed.
    if (barcode)
      ClearBarcodeState();
    else
      ClearInputState();
    return Fail(ctl_err::kBadArgument);
  }
  // After a handout the family is cleared, so a second call finds nothing and fails with
  // kNoOutput. The data path also drops the org buffer.
  if (barcode) {
    ClearBarcodeState();
  } else {
    ClearInputState();
    ClearOrgData();
  }
  return 0;
}

int32_t CWebAgentCtrl::GetData(int32_t* result_type, VARIANT* result) {
  // The type is reported even when the handout that follows fails.
  if (result_type) *result_type = result_type_;
  return HandOut(result_, result_type_, result, false);
}

int32_t CWebAgentCtrl::GetBarcodeData(int32_t* result_type, VARIANT* result) {
  if (result_type) *result_type = barcode_result_type_;
  return HandOut(barcode_result_, barcode_result_type_, result, true);
}

// About box --------------------------------------------------------------

void CWebAgentCtrl::AboutBox() {
  // A fixed About dialog with one line of text and an OK button as its default.
  dialog::DialogRequest request;
  request.template_id = 1;
  request.caption = "About WebAgent Control";
  request.lines = {"WebAgent Control, Version 1.0"};
  request.buttons = {{dialog::kIdOk, "OK"}};
  request.default_button = dialog::kIdOk;
  dialog::RunModal(request);
}

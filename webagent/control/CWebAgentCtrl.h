// The web control object: what a page creates by its ProgID and drives
// through one dispatch interface. It holds the page's data, the results of
// the flows and the last error; every script method returns 0 or -1 (or a
// text, empty on failure) and leaves the error code and text for
// GetErrCode/GetErrString.
#pragma once

#include <array>
#include <memory>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dispatch.h"
#include "PrinterSettings.h"
#include "Unknown.h"

struct CertFullInfo;
struct IElevatedServer;
struct SignerInfoRecord;
struct QXContext;
struct _VQ_IMAGE_INFO;
class SecretText;
struct CertChoice;

// A data block of the control. Empty is "not set".
using ControlBuffer = std::vector<uint8_t>;

// Output types of the flows and of GetData.
constexpr int16_t kOutBase64 = 1;
constexpr int16_t kOutBytes = 2;
constexpr int16_t kOutFile = 3;

// The signing profile of the crypto core a new control names.
constexpr char kDefaultIniName[] = "sign_rx.ini";

// The selection cache: three groups of entries switched by option bits.
constexpr int kCacheEntries = 11;
constexpr int kSignKeyPath = 0, kSignCertPath = 1, kSignPassword = 2, kSignIssuer = 3, kSignSerial = 4;
constexpr int kRecipientCertPath = 5;
constexpr int kOpenKeyPath = 6, kOpenCertPath = 7, kOpenPassword = 8, kOpenIssuer = 9, kOpenSerial = 10;
constexpr int32_t kCacheSign = 1, kCacheRecipient = 2, kCacheOpen = 4;

class CWebAgentCtrl final : public IDispatch, public IObjectSafety {
 public:
  CWebAgentCtrl();
  ~CWebAgentCtrl();
  CWebAgentCtrl(const CWebAgentCtrl&) = delete;
  CWebAgentCtrl& operator=(const CWebAgentCtrl&) = delete;

  // IUnknown: IUnknown, IDispatch, the control's dispatch interface and
  // IObjectSafety. A new object starts with no reference; the class factory
  // takes the first through QueryInterface.
  HRESULT QueryInterface(const IID& riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IDispatch over the method table.
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetIDsOfNames(const IID& riid, OLECHAR** names, uint32_t count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, uint16_t flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excep, uint32_t* arg_err) override;

  // IObjectSafety: the control is safe for untrusted callers and data.
  HRESULT GetInterfaceSafetyOptions(const IID& riid, DWORD* supported, DWORD* enabled) override;
  HRESULT SetInterfaceSafetyOptions(const IID& riid, DWORD mask, DWORD enabled) override;

  // Script methods. BSTR arguments may be null (an absent text); BSTR
  // results are new strings owned by the caller.
  int32_t SetDataBase64(BSTR text);
  int32_t SetDataBin(const VARIANT& bytes);
  int32_t SetDataPath(BSTR path);
  int32_t SetResultPath(BSTR path);
  int32_t GetErrCode() const { return err_code_; }
  BSTR GetErrString() const;
  int32_t GetData(int32_t* result_type, VARIANT* result);
  int32_t SetContextOption(BSTR ini_name, int16_t path_validation, int16_t crl_check,
                           int16_t valid_time_check, int16_t use_old_crl);
  int32_t SetOrgDataBase64(BSTR text);
  int32_t SetOrgDataBin(const VARIANT& bytes);
  int32_t SetOrgDataPath(BSTR path);
  int32_t SetBarcodeDataBase64(BSTR text);
  int32_t SetBarcodeDataBin(const VARIANT& bytes);
  int32_t SetBarcodeDataPath(BSTR path);
  int32_t SetBarcodeResultPath(BSTR path);
  int32_t GetBarcodeData(int32_t* result_type, VARIANT* result);
  int32_t SetCertDataBin(const VARIANT& bytes);
  int32_t SetCertDataBase64(BSTR text);
  int32_t SetCertDataHex(BSTR text);
  int32_t SetSignedDataBase64(BSTR text);
  int32_t SetSignedDataBin(const VARIANT& bytes);
  int32_t SetSignedDataHex(BSTR text);
  void SetSelectCertOption(int16_t flag);
  // Signing and verifying. ExecSign signs inData with a certificate the user
  // picks (or the one the signing cache holds); ExecSignHidden with the
  // certificate and key files the page names; ExecVerify checks signed data
  // in inData (in_data 0: a detached signature over orgData) and keeps the
  // content. Results by output type: 1 Base64 text, 2 bytes, 3 the file at
  // the result path.
  int32_t ExecSign(int32_t out_type, int32_t in_data, BSTR dn_filter, BSTR ca_filter, BSTR policy_filter);
  int32_t ExecSignHidden(int32_t out_type, int32_t in_data, BSTR cert_path, BSTR key_path, BSTR key_password,
                         BSTR key_text);
  int32_t ExecVerify(int32_t out_type, int32_t in_data);
  // Field texts of the certificate (1 to 20) or of the signed data (1 to 20
  // of the signer's certificate, 21 to 26 of its first signer).
  int32_t ExecGetInfoFromCert(int32_t field, VARIANT* result);
  int32_t ExecGetInfoFromSignedData(int32_t field, VARIANT* result);
  // Enveloping a file for one recipient certificate (nCertVerify 1 checks
  // it) and opening the enveloped data in inData with the page's
  // certificate and key, or with those the user chooses in the control's
  // dialogs (or the caches hold). Opened content goes out by output type.
  int32_t ExecEnvelop(BSTR cert_path, int32_t cert_verify, BSTR org_path, BSTR enveloped_path);
  int32_t ExecDevelop(int32_t out_type, BSTR cert_path, BSTR key_path, BSTR key_password, BSTR key_text);
  int32_t ExecEnvelopSelectCert(int32_t cert_verify, BSTR org_path, BSTR enveloped_path);
  int32_t ExecDevelopSelectCert(int32_t out_type);
  BSTR ExecEncrypt(BSTR key_text, BSTR text);
  BSTR ExecDecrypt(BSTR key_text, BSTR cipher_text);
  void AboutBox();

  // Barcode issuing: page options that stay until set again, and the issue.
  int32_t SetCreateBarcodeOption(int32_t matrix_size, int32_t page_width, int32_t page_height, int32_t vertical);
  int32_t SetBarcodeHeight(int32_t min_height, int32_t max_height);
  int32_t ExecCreateBarcode(int32_t out_type, BSTR doc_serial, BSTR doc_name, BSTR page_names, BSTR doc_type);

  // Printer lists and anti-copy marks. IsSupportPrinter: 0 listed, 1 not
  // listed, -2 a list could not be read. CreateCopyProtectionMark: 0 the
  // images are in the non-null VARIANTs, -1 failure, -2 the 1200-dpi list
  // could not be read.
  int32_t IsSupportPrinter(BSTR list_path, BSTR driver);
  int32_t CreateCopyProtectionMark(BSTR list_path, BSTR driver, VARIANT* mark1, VARIANT* mark2, VARIANT* mark3);
  // 1 the driver is in the 1200-dpi list of the control's folder, 0 it is
  // not, -2 that list could not be read (error code and text set).
  int32_t Find1200Printer(std::string_view driver);
  // Once a printer has been set to 1200 dpi or more, the marks of this
  // object come from the 1200-dpi list first; the mode is never left.
  void EnterMode1200() { mode1200_ = 1; }
  int32_t mode1200() const { return mode1200_; }

  // Printer settings for printing the marks: 0 done, -1 failed (error
  // code and text set). Directly through the spooler, or through the
  // elevated server where the module uses elevation.
  int32_t ExchangePrinterInfo(BSTR printer_name, BSTR driver_name);
  int32_t RestorePrinterInfo(BSTR printer_name, BSTR driver_name);
  // Keeps the printer lists current: the page's list server address and
  // version, enciphered under its key text. 0 current, -1 failed.
  int32_t ExecInit(BSTR server_url, BSTR version, BSTR key_text);
  // 1 when this object holds a reference to the elevated server, else 0.
  int32_t AcquireElevatedServer();
  // The elevated server's object through the elevation moniker.
  static HRESULT CreateElevatedInstance(void* hwnd, const CLSID& clsid, const IID& iid, void** object);

  // Voxgrid images. ExecCreateVoxgrid makes nothing and returns 0.
  // ExecCreateVoxgridEx drops the earlier images, hands the three byte arrays
  // to the engine and keeps its image list; GetVoxgridData hands out image
  // `index` (0 to count - 1) as a new byte array and keeps the list.
  int32_t ExecCreateVoxgrid(const VARIANT& data, BSTR event_no, int32_t cur_page, int32_t tot_page, VARIANT* result);
  int32_t ExecCreateVoxgridEx(const VARIANT& doc, const VARIANT& xml, const VARIANT& req_items, int32_t* image_count);
  int32_t GetVoxgridData(int16_t index, VARIANT* result);
  int32_t voxgrid_count() const { return voxgrid_count_; }

  // The file cipher: the input file enciphered (deciphered) into the output
  // file under the page's key text; mode 0 through the crypto core, any
  // other through the government PKI library. Nothing of the call is kept.
  int32_t ExecEncryptFile(int16_t mode, BSTR key_text, BSTR org_file, BSTR enc_file);
  int32_t ExecDecryptFile(int16_t mode, BSTR key_text, BSTR enc_file, BSTR dec_file);

  // For the flows: the error state, the results they leave, the cache.
  void SetErrCode(int32_t code) { err_code_ = code; }
  // Keeps at most 1023 bytes, cut on a character boundary.
  void SetErrText(std::string_view text);
  // Both, with the control's own text for the code.
  int32_t Fail(int32_t code);
  // Both, with the crypto core's last error.
  int32_t FailFromCore();
  const std::string& err_text() const { return err_text_; }
  void StoreResult(ControlBuffer bytes, int16_t type);
  void StoreBarcodeResult(ControlBuffer bytes, int16_t type);
  const ControlBuffer& in_data() const { return in_data_; }
  const ControlBuffer& org_data() const { return org_data_; }
  const ControlBuffer& barcode_data() const { return barcode_data_; }
  const ControlBuffer& cert_data() const { return cert_data_; }
  const ControlBuffer& signed_data() const { return signed_data_; }
  const std::string& result_path() const { return result_path_; }
  const std::string& barcode_result_path() const { return barcode_result_path_; }
  const std::string& ini_name() const { return ini_name_; }
  std::array<int32_t, 4> context_options() const {
    return {path_validation_, crl_check_, valid_time_check_, use_old_crl_};
  }
  int32_t select_option() const { return select_option_; }
  // Seals `text` into cache entry `index`; false when sealing failed.
  bool PutCacheEntry(int index, std::string_view text);
  // The text of a cache entry; nothing when it is empty or does not open.
  std::optional<std::string> GetCacheEntry(int index) const;
  // Deciphers a string made by ExecEncrypt under `key_text` (the flows that
  // take enciphered passwords); nothing when it does not decipher.
  std::optional<std::string> DecryptString(std::string_view key_text, std::string_view cipher_text) const;

  static const DispatchTable<CWebAgentCtrl>& Table();

 private:
  enum class Family { kData, kOrg, kBarcode, kCert, kSigned };
  ControlBuffer& BufferOf(Family family);
  void Reset(Family family);
  int32_t SetFromBase64(Family family, BSTR text);
  int32_t SetFromBytes(Family family, const VARIANT& bytes);
  // The bytes of a byte array held by value; false for anything else.
  static bool CopyByteArray(const VARIANT& bytes, ControlBuffer* out);
  // Frees the engine's images and clears the error state.
  void ReleaseVoxgrid();
  int32_t SetFromPath(Family family, BSTR path);
  int32_t SetFromHex(Family family, BSTR text);
  int32_t SetPath(std::string& field, BSTR path);
  int32_t HandOut(ControlBuffer& result, int16_t type, VARIANT* out, bool barcode);

  int32_t StoreText(const std::string& ansi, VARIANT* out);

  // The signing and verifying flows' parts.
  int32_t FailWith(int32_t code, std::string_view text);
  // Output type 3 without a result path, or a path too long for its field.
  bool ResultPathRefused(int32_t out_type) const;
  // What a flow's output is: signed data the core made (Base64 text already
  // when the page asked for it), signed data as bytes, signed content, or
  // bytes kept as they are whatever the type (the government library's
  // opened content: pages of that branch read type 1 as the raw bytes).
  enum class Output { kCoreSigned, kSigned, kContent, kAsIs };
  int32_t StoreOutput(const uint8_t* data, size_t length, int32_t out_type, Output kind);
  int32_t SignWithCore(QXContext* context, int32_t out_type, int32_t in_data, const char* password);
  int32_t SignWithGovernment(int32_t out_type, const std::string& cert_path, const std::string& key_path,
                             const char* password);
  int32_t VerifyWithGovernment(int32_t out_type);
  int32_t ParseSignedData();
  // The barcode issue's parts: the profile built from the options and
  // loaded (-1 with the library's reply as error when it is refused), and
  // the library's reply and pages turned into the result.
  int32_t LoadBarcodeProfile();
  int32_t TakeBarcodePages(int32_t out_type, const std::string& reply, unsigned char* out, size_t out_size);
  // The enveloping and opening flows' branches, chosen per certificate.
  int32_t EnvelopFor(const std::string& cert_path, int32_t cert_verify, const std::string& org_path,
                     const std::string& enveloped_path);
  enum class CoreInit { kDone, kAgain };
  int32_t DevelopWith(int32_t out_type, const std::string& cert_path, const std::string& key_path,
                      const SecretText& password, CoreInit core_init);

  void ClearInputState();
  void ClearOrgData();
  void ClearBarcodeState();
  void ClearCertData();
  void ClearSignedData();
  void ClearCacheGroup(int first, int count);
  // The choice kept in the group from `first`; false (nothing read) while
  // its key, certificate or password entry is empty. An entry that does not
  // open reads as empty text.
  bool ReadCachedChoice(int first, CertChoice* choice) const;
  // Keeps a choice in the group from `first`; a failed put only means the
  // choice is asked for again next time.
  void PutCachedChoice(int first, const CertChoice& choice);
  // One list lookup with its error put in the error state: 1 found (*value
  // the parameter text), 0 not found, -1 error.
  int LookUpPrinter(const std::string& list_path, const char* os_key, const std::string& lowered_driver,
                    std::string* value);
  // The images of one maker's call handed to the page's VARIANTs; false
  // (error 35, nothing touched) when an array cannot be made.
  bool HandOutMarks(const uint8_t* const images[3], const int lengths[3], const size_t capacities[3],
                    VARIANT* const targets[3]);

  std::atomic<ULONG> refs_{0};

  int32_t err_code_ = 0;
  std::string err_text_;
  ControlBuffer org_data_;
  ControlBuffer in_data_;
  ControlBuffer result_;
  int16_t result_type_ = 0;
  std::string result_path_;
  std::string ini_name_ = kDefaultIniName;
  int32_t path_validation_ = 1, crl_check_ = 1, valid_time_check_ = 1, use_old_crl_ = 1;
  int32_t page_width_ = 0, page_height_ = 0, matrix_size_ = 0;
  int32_t vertical_ = 1;
  int32_t min_height_ = 0, max_height_ = 0;
  std::string doc_name_;
  std::string page_names_;
  ControlBuffer barcode_data_;
  ControlBuffer barcode_result_;
  int16_t barcode_result_type_ = 0;
  std::string barcode_result_path_;
  ControlBuffer cert_data_;
  int32_t cert_info_valid_ = 0;
  std::unique_ptr<CertFullInfo> cert_info_;
  ControlBuffer signed_data_;
  int32_t signed_info_valid_ = 0;
  std::unique_ptr<CertFullInfo> signed_info_;
  std::vector<SignerInfoRecord> signer_infos_;
  // The last text of fields 21 to 26.
  std::string info_text_;
  // Sealed envelopes; never plain text.
  std::array<ControlBuffer, kCacheEntries> cache_;
  int32_t select_option_ = 0;
  int32_t mode1200_ = 0;
  // This object's reference to the elevated server (valid on its thread).
  IElevatedServer* elevated_server_ = nullptr;
  // What direct exchanges found, per printer, until restored.
  webagent::PrinterSettings printer_settings_;
  // The engine's image list (null when there is none) and its length; the
  // engine owns the records and frees them.
  _VQ_IMAGE_INFO* voxgrid_list_ = nullptr;
  int voxgrid_count_ = 0;
};

// The barcode exports: each checks its handle and modes, runs the pipeline
// and answers in its own reply buffer (the flat ones in the shared one).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "BarcodePipeline.h"
#include "Codemint.h"
#include "CodemintTexts.h"
#include "CoreCalls.h"
#include "DocumentPayload.h"
#include "ProfileStore.h"
#include "ReplyBuffer.h"
#include "TraceLog.h"
#include "VXTCore.h"

using namespace codemint;

namespace {

// Each export's own reply buffer: 2048 bytes, more when a reply of many pages
// needs it.
constexpr size_t kReplySize = 2048;
// Each export writes only its own buffer, so a reply pointer one export returned is left untouched
// when a different export answers.
ReplyBuffer g_matrix_reply(kReplySize);
ReplyBuffer g_matrix2bin_reply(kReplySize);
ReplyBuffer g_matrix2bin64_reply(kReplySize);
ReplyBuffer g_matrix_jq_reply(kReplySize);
ReplyBuffer g_org_data_reply(kReplySize);
ReplyBuffer g_compressed_reply(kReplySize);
ReplyBuffer g_signed_data_reply(kReplySize);

// Reply codes join a stage and a cause with bitwise OR; kBadItems carries the payload stage alone.
constexpr ReplyCode kBadMode = kStageGeneral | kCauseBadMode;
constexpr ReplyCode kBadItems = kStagePayload;  // what the item reader answers for items it cannot read

// A null text becomes an empty view, so later code need not test for null.
std::string_view Arg(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Caller bytes with their length; false when they cannot be taken as given.
bool Data(const void* data, int length, std::string_view& out) {
  // A negative length fails, and so does null data with a positive length. A zero length gives an
  // empty view even when data is null, so (nullptr, 0) is accepted.
  if (length < 0 || (!data && length > 0)) return false;
  out = length > 0 ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)) : std::string_view();
  return true;
}

const char* NotLoaded(ReplyBuffer& reply) { return reply.Put(Text(TextId::kReplyNotLoaded)); }

// The reply for a finished request, handing the output out when there is
// one and both out-parameters are there.
template <typename Out>
const char* Finish(IssueResult& res, ReplyBuffer& reply, Out** out, int* out_length) {
  if (res.code != 0) return reply.Fail(res.code);
  if (!res.output.empty() && out && out_length) {
    *out_length = static_cast<int>(res.output.size());
    *out = reinterpret_cast<Out*>(res.output.Release());
  }
  return reply.Put(res.reply);
}

// For file outputs: with no holders passed, the output is never handed out.
const char* FinishWithoutOutput(IssueResult res, ReplyBuffer& reply) {
  return Finish<char>(res, reply, nullptr, nullptr);
}

// The handle is taken as the profile without any check here, so each caller tests registration or
// uses GlobalProfile first. now holds the current time in seconds.
IssueRequest NewRequest(const void* handle, const char* serial, const char* doc_name, const char* page_names) {
  IssueRequest r;
  r.profile = static_cast<const mwxProfile*>(handle);
  r.serial = Arg(serial);
  r.doc_name = Arg(doc_name);
  r.page_names = Arg(page_names);
  r.now = static_cast<int64_t>(std::time(nullptr));
  return r;
}

// The work of CMX_CreateMatrix2Bin and its Base64 twin, up to the output:
// null and the result, or the failure reply, composed in `reply`.
const char* CreateMatrix2Bin(ReplyBuffer& reply, void* handle, const char* serial, const char* doc_name,
                             const char* page_names, int output_mode, bool has_out, const char* out_files,
                             int input_mode, const char* doc_spec, const unsigned char* items, int items_length,
                             IssueResult& res) {
  // Checks run in order: the handle, both modes in 0 to 1, then byte output (mode 0) needs both
  // holders. For example, output_mode 0 with a null out fails with kBadMode before anything is
  // issued.
  if (!IsRegistered(handle)) return NotLoaded(reply);
  if (output_mode != 0 && output_mode != 1) return reply.Fail(kBadMode);
  if (input_mode != 0 && input_mode != 1) return reply.Fail(kBadMode);
  if (output_mode == 0 && !has_out) return reply.Fail(kBadMode);
  IssueRequest r = NewRequest(handle, serial, doc_name, page_names);
  if (input_mode == 0) {
    r.input = IssueInput::kRawItems;
    if (!Data(items, items_length, r.data)) return reply.Fail(kBadItems);
  } else {
    r.input = IssueInput::kSpecification;
    r.specification = Arg(doc_spec);
  }
  r.output = output_mode == 0 ? IssueOutput::kBytes : IssueOutput::kFiles;
  r.output_files = Arg(out_files);
  res = Issue(r);
  // Null means success, with res left for the caller to finish; any non-null value is the failure
  // reply already composed.
  return res.code ? reply.Fail(res.code) : nullptr;
}

// Files from a field list, signed: the three exports that differ only in where
// the fields' values come from.
const char* CreateFiles(ReplyBuffer& reply, void* handle, const char* serial, const char* doc_name,
                        const char* page_names, const char* doc_spec, IssueInput input, std::string_view data,
                        const char* out_files, IssueSigning signing, const char* init_path) {
  // The handle is not checked here; every caller tests it, or supplies GlobalProfile, before
  // calling.
  IssueRequest r = NewRequest(handle, serial, doc_name, page_names);
  r.input = input;
  r.specification = Arg(doc_spec);
  r.data = data;
  r.signing = signing;
  r.batch_init_path = init_path;
  r.output = IssueOutput::kFiles;
  r.output_files = Arg(out_files);
  return FinishWithoutOutput(Issue(r), reply);
}

// Data that may begin with "CERTID%<id>$": the id, and the bytes after it.
// The prefix is text, so it is read only as far as its "$" or a NUL; data
// that does not begin with it is never read past its length.
std::string_view AfterCertId(const char* data, int length, std::string& id) {
  static constexpr char kPrefix[] = "CERTID%";
  constexpr size_t kPrefixLength = sizeof kPrefix - 1;
  constexpr size_t kLongest = kPrefixLength + 2048;  // a longer id is no prefix
  size_t matched = 0;
  while (matched < kPrefixLength && data[matched] == kPrefix[matched]) ++matched;
  size_t skip = 0;
  if (matched == kPrefixLength) {
    size_t end = kPrefixLength;
    while (end < kLongest && data[end] != '$' && data[end] != '\0') ++end;
    if (end < kLongest && data[end] == '$') skip = CertIdPrefix(std::string_view(data, end + 1), id);
  }
  return std::string_view(data + skip, static_cast<size_t>(length));
}

}  // namespace

extern "C" {

const char* CMX_CreateMatrix(void* handle, const char* serial, const char* docName, const char* pageNames,
                             const char* docSpec, const char* outFiles) {
  // Files from a specification with standard signing, and no data bytes.
  if (!IsRegistered(handle)) return NotLoaded(g_matrix_reply);
  return CreateFiles(g_matrix_reply, handle, serial, docName, pageNames, docSpec,
                     IssueInput::kSpecification, {}, outFiles, IssueSigning::kStandard, nullptr);
}

const char* CMX_CreateMatrixForJQ(void* handle, const char* serial, const char* docName, const char* pageNames,
                                  const char* docSpec, const char* outFiles, const char* initPath) {
  // The same as CMX_CreateMatrix, but with batch signing and the caller's init path.
  if (!IsRegistered(handle)) return NotLoaded(g_matrix_jq_reply);
  return CreateFiles(g_matrix_jq_reply, handle, serial, docName, pageNames, docSpec,
                     IssueInput::kSpecification, {}, outFiles, IssueSigning::kBatch, initPath);
}

const char* CMX_CreateMatrix1_OrgDataByte(void* handle, const char* serial, const char* docName,
                                          const char* pageNames, const char* docSpec, const char* sourceText,
                                          const char* outFiles) {
  // The fields' values come from the caller's source text, read up to its NUL.
  if (!IsRegistered(handle)) return NotLoaded(g_org_data_reply);
  return CreateFiles(g_org_data_reply, handle, serial, docName, pageNames, docSpec,
                     IssueInput::kSourceText, Arg(sourceText), outFiles, IssueSigning::kStandard, nullptr);
}

const char* CMX_CreateMatrix2Bin(void* handle, const char* serial, const char* docName, const char* pageNames,
                                 int outputMode, unsigned char** out, int* outLength, const char* outFiles,
                                 int inputMode, const char* docSpec, const unsigned char* items, int itemsLength) {
  mwxTrace("create barcode start\n");
  IssueResult res;
  // out && outLength tells CreateMatrix2Bin whether both holders were given, which byte output
  // requires.
  if (const char* failed = CreateMatrix2Bin(g_matrix2bin_reply, handle, serial, docName, pageNames, outputMode,
                                            out && outLength, outFiles, inputMode, docSpec, items, itemsLength, res))
    return failed;
  return Finish(res, g_matrix2bin_reply, out, outLength);
}

const char* CMX_CreateMatrix2Bin64B(void* handle, const char* serial, const char* docName, const char* pageNames,
                                    int outputMode, char** out, int* outLength, const char* outFiles, int inputMode,
                                    const char* docSpec, const unsigned char* items, int itemsLength) {
  ReplyBuffer& reply = g_matrix2bin64_reply;
  IssueResult res;
  if (const char* failed = CreateMatrix2Bin(reply, handle, serial, docName, pageNames, outputMode, out && outLength,
                                            outFiles, inputMode, docSpec, items, itemsLength, res))
    return failed;
  // Only byte output is encoded; if encoding fails, the core's cause is joined with the Base64
  // stage.
  if (!res.output.empty()) {
    // The crypto core's Base64, as the rest of the bundle writes it.
    OutputBlock text;
    if (const ReplyCode cause = CoreBase64Encode(std::string_view(res.output.data(), res.output.size()), text))
      return reply.Fail(kStageBase64 | cause);
    // The Base64 text replaces the raw bytes, so Finish hands out the text instead.
    res.output = std::move(text);
  }
  return Finish(res, reply, out, outLength);
}

const char* CMX_getCompressed2BinData(void* handle, const char* serial, const char* docName, const char* pageNames,
                                      const char* kind, const char* data, int length, char** out, int* outLength) {
  ReplyBuffer& reply = g_compressed_reply;
  if (!IsRegistered(handle)) return NotLoaded(reply);
  // This export always hands out bytes, so both holders are required before anything else is read.
  if (!out || !outLength) return reply.Fail(kBadMode);
  if (length < 0 || (!data && length > 0)) return reply.Fail(kBadItems);
  IssueRequest r = NewRequest(handle, serial, docName, pageNames);
  std::string id;
  r.input = IssueInput::kSingleKind;
  r.specification = Arg(kind);
  // Null data (possible only with length 0) gives empty data; any other data has its CERTID
  // prefix, if present, taken off. cert_id stays empty when there is no prefix.
  r.data = data ? AfterCertId(data, length, id) : std::string_view();
  r.cert_id = id;
  r.signing = IssueSigning::kStandard;
  r.output = IssueOutput::kCompressed;
  IssueResult res = Issue(r);
  return Finish(res, reply, out, outLength);
}

const char* CMX_CreateMatrixSignedOrgData(void* handle, const char* serial, const char* docName,
                                          const char* pageName, const unsigned char* signedData, int length,
                                          char** out, int* outLength, const char* kind) {
  ReplyBuffer& reply = g_signed_data_reply;
  if (!IsRegistered(handle)) return NotLoaded(reply);
  if (!out || !outLength) return reply.Fail(kBadMode);
  std::string_view data;
  if (!Data(signedData, length, data)) return reply.Fail(kBadItems);
  // The handle is dereferenced only after the registration check. Signed data goes through
  // IssueSignedData rather than Issue.
  IssueResult res = IssueSignedData(*static_cast<const mwxProfile*>(handle), Arg(serial), Arg(docName),
                                          Arg(pageName), data, Arg(kind));
  return Finish(res, reply, out, outLength);
}

const char* CreateMatrix1_OrgDataByte2BinFile(const char* serial, const char* docName, const char* pageNames,
                                              const char* docSpec, const unsigned char* data, int length,
                                              const char* outFiles) {
  // Composed here and copied into the shared buffer, as every flat reply is.
  static ReplyBuffer reply(kFlatReplySize);
  mwxProfile* profile = GlobalProfile();
  if (!profile) return FlatReply(NotLoaded(reply));
  std::string_view bytes;
  if (!Data(data, length, bytes)) return FlatReply(reply.Fail(kBadItems));
  return FlatReply(CreateFiles(reply, profile, serial, docName, pageNames, docSpec,
                               IssueInput::kSourceBytes, bytes, outFiles, IssueSigning::kStandard, nullptr));
}

const char* CreateMatrix1_OrgDataByte2Bin(const char* serial, const char* docName, const char* pageNames,
                                          const char* kind, const unsigned char* data, int length, char** out,
                                          int* outLength) {
  static ReplyBuffer reply(kFlatReplySize);
  mwxProfile* profile = GlobalProfile();
  if (!profile) return FlatReply(NotLoaded(reply));
  if (!out || !outLength) return FlatReply(reply.Fail(kBadMode));
  IssueRequest r = NewRequest(profile, serial, docName, pageNames);
  if (!Data(data, length, r.data)) return FlatReply(reply.Fail(kBadItems));
  r.input = IssueInput::kSingleKind;
  r.specification = Arg(kind);
  r.signing = IssueSigning::kStandard;
  r.output = IssueOutput::kImages;
  IssueResult res = Issue(r);
  // When the payload was compressed, the holders are cleared before Finish runs, so a failure
  // leaves them null and 0, and a success overwrites them with the output.
  if (res.compressed) {
    // Set once the payload is compressed, whatever the pages come to.
    *out = nullptr;
    *outLength = 0;
  }
  return FlatReply(Finish(res, reply, out, outLength));
}

const char* CreateMatrix1(const char* serial, const char* docName, const char* pageNames, const char* docSpec,
                          const char* outFiles) {
  // The handle export's reply, composed in its own buffer, is copied by FlatReply into the shared
  // one.
  return FlatReply(CMX_CreateMatrix(GlobalProfile(), serial, docName, pageNames, docSpec, outFiles));
}

const char* CreateMatrix2Bin(const char* serial, const char* docName, const char* pageNames, int outputMode,
                             unsigned char** out, int* outLength, const char* outFiles, int inputMode,
                             const char* docSpec, const unsigned char* items, int itemsLength) {
  return FlatReply(CMX_CreateMatrix2Bin(GlobalProfile(), serial, docName, pageNames, outputMode, out, outLength,
                                        outFiles, inputMode, docSpec, items, itemsLength));
}

// Always answers 0; a null holder is ignored, and std::free does nothing with a null block.
int FreeCreateMatrix2Bin(void** block) {
  if (block) {
    std::free(*block);
    *block = nullptr;  // a second call with the same holder frees nothing
  }
  return 0;
}

const char* CreateMatrix1OrgDataByte(const char* serial, const char* docName, const char* pageNames,
                                     const char* docSpec, const char* sourceText, const char* outFiles) {
  return FlatReply(
      CMX_CreateMatrix1_OrgDataByte(GlobalProfile(), serial, docName, pageNames, docSpec, sourceText, outFiles));
}

// The handle-family twins write the out-parameters only on success, with a
// block the caller frees, so the flat ones hand theirs the caller's own.
const char* getCompressed2BinData(const char* serial, const char* docName, const char* pageNames, const char* kind,
                                  const char* data, int length, char** out, int* outLength) {
  return FlatReply(
      CMX_getCompressed2BinData(GlobalProfile(), serial, docName, pageNames, kind, data, length, out, outLength));
}

const char* CreateMatrixSignedOrgData(const char* serial, const char* docName, const char* pageName,
                                      const unsigned char* signedData, int length, const char* kind, char** out,
                                      int* outLength) {
  // The flat export takes kind before the holders, while the handle export takes it last, so the
  // arguments are reordered here.
  return FlatReply(CMX_CreateMatrixSignedOrgData(GlobalProfile(), serial, docName, pageName, signedData, length, out,
                                                 outLength, kind));
}

}  // extern "C"

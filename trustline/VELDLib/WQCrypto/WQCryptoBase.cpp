/*
 * Maps public algorithm, mode and padding numbers to engine identifiers through fixed tables, and
 * keeps each object's error code and trace. The map helpers trace only a failed lookup and pass -1
 * back for callers to branch on. openStaged creates and starts the engine record that feedStaged
 * later feeds. Every failed open drops that record, so feeding afterwards reports the missing
 * Init.
 */
#include "WQCryptoBase.h"

#include <cstdio>

#include "ECSP.h"

namespace {

struct Pair {
  int from;
  int to;
};

// Public AlgID to engine identifier; 3090 and 3091 share one engine value, so both names start the
// same cipher.
const Pair kAlgIDs[] = {
    {1000, 1000},     {1001, 1100},     {1002, 1200},     {1011, 1400},     {1012, 1500},     {1020, 1800},
    {2000, 3400},     {2010, 3410},     {2020, 3420},     {3000, 11001},    {3010, 11002},    {3011, 11003},
    {3020, 11110},    {3050, 11240},    {3051, 11264},    {3052, 11228},    {3053, 11292},    {3054, 11256},
    {3060, 11400},    {3090, 11828},    {3091, 11828},    {4000, 12000},    {4001, 12001},    {4002, 12002},
    {4010, 120301},   {4011, 120402},   {4021, 13101},    {4022, 13102},    {5010, 31001},    {5020, 31200},
    {5030, 31400},    {6010, 42001},    {6011, 42004},    {6012, 42002},    {7000, 121200},   {7001, 121201},
    {7002, 121202},   {7010, 121400},   {7011, 121401},   {7012, 121402},   {7030, 140000},   {7031, 141400},
    {7032, 141401},   {7033, 141402},   {7040, 141800},   {7041, 141801},   {7042, 141802},   {7050, 171401},
    {7051, 171404},   {7052, 171402},   {7060, 131401},   {7061, 131402},   {7070, 121501},   {7071, 121502},
};

const Pair kModes[] = {
    {1, ECSP_MODE_PRIVATE_KEY}, {2, ECSP_MODE_PUBLIC_KEY}, {3, ECSP_MODE_ECB},
    {4, ECSP_MODE_CBC},         {5, ECSP_MODE_CFB},        {6, ECSP_MODE_OFB},
};

// Public values 3 and 4 both map to the count-minus-one engine padding, so either selects the same
// scheme.
const Pair kPaddings[] = {
    {0, ECSP_PAD_NONE},
    {1, ECSP_PAD_ZERO},
    {2, ECSP_PAD_COUNT},
    {3, ECSP_PAD_COUNT_MINUS_ONE},
    {4, ECSP_PAD_COUNT_MINUS_ONE},
};

// Linear scan: the first entry whose source equals value gives its target, and any value outside
// the table gives -1.
template <size_t N>
int Lookup(const Pair (&table)[N], int value) {
  for (const Pair& p : table) {
    if (p.from == value) return p.to;
  }
  return -1;
}

}  // namespace

WQCryptoBase::WQCryptoBase() : m_nErrorCode(0) {}

WQCryptoBase::~WQCryptoBase() = default;

// Unlike setError, this overwrites the stored code, and the trace becomes the engine's text for
// that code.
void WQCryptoBase::setErrorCode(int code) {
  m_nErrorCode = code;
  m_bsErrorMsg = ECSP_GetErrorMessage(static_cast<unsigned>(code));
}

// Only the trace is rebuilt; m_nErrorCode is left alone, so getError may still report an earlier
// engine code.
int WQCryptoBase::setError(const char* file, int line, const char* className, const char* method,
                           const char* member, int code, const char* message) {
  veld::buildErrorTrace(m_bsErrorMsg, veld::TraceBaseName::AfterLastSeparator, file, line, className, method,
                        member, code, message);
  return code;
}

int WQCryptoBase::toECSPAlgID(int algId) { return Lookup(kAlgIDs, algId); }

int WQCryptoBase::toECSPMode(int encMode) { return Lookup(kModes, encMode); }

int WQCryptoBase::toECSPPadding(int paddingType) { return Lookup(kPaddings, paddingType); }

int WQCryptoBase::traceUnmapped(const char* file, int line, const char* className, const char* method,
                                const char* what, int value, int mapped, int code) {
  if (mapped == -1) {
    char member[64];
    // A fixed 64-byte buffer; "The PaddingType(-2147483648) is not supported." needs 47 bytes with
    // its terminator, so shown names fit.
    std::snprintf(member, sizeof member, "The %s(%d) is not supported.", what, value);
    setError(file, line, className, method, member, code, nullptr);
  }
  return mapped;
}

int WQCryptoBase::mapAlgID(const char* file, int line, const char* className, const char* method, int algId,
                           int code) {
  return traceUnmapped(file, line, className, method, "AlgID", algId, toECSPAlgID(algId), code);
}

int WQCryptoBase::mapMode(const char* file, int line, const char* className, const char* method, int encMode,
                          int code) {
  return traceUnmapped(file, line, className, method, "Mode", encMode, toECSPMode(encMode), code);
}

int WQCryptoBase::mapPadding(const char* file, int line, const char* className, const char* method,
                             int paddingType, int code) {
  return traceUnmapped(file, line, className, method, "PaddingType", paddingType, toECSPPadding(paddingType),
                       code);
}

int WQCryptoBase::openStaged(const char* file, int line, const char* className, const char* method,
                             StagedRecord& record, int algId, const char* startName, const StagedStart& start,
                             int* id) {
  record.reset(ECSP_NewContext());
  if (!record) {
    return setError(file, line, className, method, "malloc", 1, "The memory(m_pECSPCtx) allocation is failed.");
  }
  const int mapped = mapAlgID(file, line, className, method, algId, 2);
  // traceUnmapped has already written the trace, so the code is returned directly after dropping
  // the fresh record.
  if (mapped == -1) {
    record.reset();
    return 2;
  }
  const int result = start(record.get(), mapped);
  // Dropping the record first means a later feedStaged reports the missing Init instead of feeding
  // a context that failed to start.
  if (result != ECSP_OK) {
    record.reset();
    return setError(file, line, className, method, startName, 4, ECSP_GetErrorMessage(result));
  }
  // Written only on success; on any failure *id keeps whatever the caller had stored in it.
  if (id != nullptr) *id = mapped;
  return 0;
}

bool WQCryptoBase::hasStaged(const char* file, int line, const char* className, const char* method,
                             const char* initName, const StagedRecord& record) {
  if (record) return true;
  ByteString text;
  text.format("At first, You must init(%s).", initName);
  setError(file, line, className, method, "m_pECSPCtx", 1, text.getString());
  return false;
}

int WQCryptoBase::feedStaged(const char* file, int line, const char* className, const char* method,
                             const char* initName, const StagedRecord& record, ECSP_UpdateFn step,
                             const char* stepName, const uint8_t* data, int length) {
  // Without a record nothing reaches the engine; hasStaged has already written the trace asking
  // for initName.
  if (!hasStaged(file, line, className, method, initName, record)) return 1;
  const int result = step(record.get(), data, length);
  if (result != ECSP_OK) {
    return setError(file, line, className, method, stepName, 2, ECSP_GetErrorMessage(result));
  }
  return 0;
}

/*
 * Builds and parses the two layouts of the roaming message, which use one-byte and four-byte
 * length prefixes. The Make methods build into a local and replace m_bsMessage only on success.
 * The Parse methods walk a cursor and store each field as soon as it is read, so a failed parse
 * can leave earlier fields updated. Only the short-form parse writes a malformed message to the
 * dump file.
 */
#include "CLRoamingMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ByteCursor.h"
#include "ClientTexts.h"

namespace {

// Lets a null field pointer stand for an empty string. The static lives for the whole program and
// is never written.
const ByteString& OrEmpty(const ByteString* field) {
  static const ByteString empty;
  return field ? *field : empty;
}

bool FitsLengthByte(const ByteString* field) { return trustline_base::LengthOf(OrEmpty(field)) <= 0xFF; }

// Writes one length byte, then the bytes. Callers check FitsLengthByte first, so the cast never
// cuts the length; a 300-byte field would otherwise announce 44.
void AppendShortCounted(ByteString& out, const ByteString* field) {
  trustline_base::AppendByte(out, static_cast<uint8_t>(trustline_base::LengthOf(OrEmpty(field))));
  out += OrEmpty(field);
}

// Leaves a received message that does not parse where operators look for it.
// The name sits in the working folder, so it is opened without following a
// link planted there, and only the owner may read what the server sent.
void DumpWrongMessage(const ByteString& message) {
  // O_TRUNC replaces an earlier dump, so only the last bad message is kept. The 0600 mode applies
  // only when the file is created.
  const int fd = open(cltext::kWrongRoamingMessageFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0600);
  if (fd < 0) return;  // the dump is a courtesy; its failure is not reported
  const uint8_t* p = trustline_base::BytesOf(message);
  size_t left = trustline_base::LengthOf(message);
  // write may take fewer bytes than asked, so the loop moves on by what was written. An
  // interrupted call is retried, and any other error or a zero-byte write ends the dump.
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

CLRoamingMessage::CLRoamingMessage() : m_nType(0), m_nResult(0), m_nFirstPort(0), m_nSecondPort(0) {}

CLRoamingMessage::~CLRoamingMessage() = default;

int CLRoamingMessage::MakeRoamingMessage(unsigned char type, unsigned char result, const ByteString* shortId,
                                         const ByteString* longId, const ByteString* body) {
  if (!FitsLengthByte(shortId)) return FailMake();
  ByteString message;
  trustline_base::AppendByte(message, type);
  trustline_base::AppendByte(message, result);
  AppendShortCounted(message, shortId);
  trustline_base::AppendCounted(message, OrEmpty(longId));
  trustline_base::AppendCounted(message, OrEmpty(body));
  m_bsMessage = message;
  return 0;
}

int CLRoamingMessage::MakeRoamingMessage(unsigned char type, unsigned char result,
                                         const ByteString* firstAddress, uint16_t firstPort,
                                         const ByteString* secondAddress, uint16_t secondPort,
                                         const ByteString* longId, const ByteString* extraId,
                                         const ByteString* body) {
  if (!FitsLengthByte(firstAddress) || !FitsLengthByte(secondAddress)) return FailMake();
  ByteString message;
  trustline_base::AppendByte(message, type);
  trustline_base::AppendByte(message, result);
  AppendShortCounted(message, firstAddress);
  trustline_base::AppendU16(message, firstPort);
  AppendShortCounted(message, secondAddress);
  trustline_base::AppendU16(message, secondPort);
  // The extra identifier goes out before the long one, the order in which ParseLongRoamingMessage
  // reads them back.
  trustline_base::AppendCounted(message, OrEmpty(extraId));
  trustline_base::AppendCounted(message, OrEmpty(longId));
  trustline_base::AppendCounted(message, OrEmpty(body));
  m_bsMessage = message;
  return 0;
}

int CLRoamingMessage::FailMake() {
  resultCode = kWrongLength;
  CL_TRACE(cltext::kRoamingMake, cltext::RoamingLengthError(), kWrongLength, cltext::kDetailFieldTooLong);
  return kWrongLength;
}

int CLRoamingMessage::FailParse(int code, const char* step, const ByteString* dump) {
  if (dump) DumpWrongMessage(*dump);
  CL_TRACE(cltext::kRoamingParse, step, code, nullptr);
  return code;
}

int CLRoamingMessage::ParseRoamingMessage(const ByteString* message) {
  if (!message) return FailParse(kNullMessage, cltext::kStepRoamingNull, nullptr);
  trustline_base::ByteCursor in(*message);
  uint8_t type = 0, result = 0, a = 0;
  uint32_t b = 0, c = 0;
  const char* wrong = cltext::RoamingLengthError();
  if (!in.takeByte(&type)) return FailParse(kWrongLength, wrong, message);
  m_nType = type;
  if (!in.takeByte(&result)) return FailParse(kWrongLength, wrong, message);
  m_nResult = result;
  // The short identifier has a one-byte length and so holds at most 255 bytes; the two fields
  // after it take four-byte lengths.
  if (!in.takeByte(&a) || !in.takeBytes(a, &m_bsShortID)) return FailParse(kWrongLength, wrong, message);
  if (!in.takeU32(&b) || !in.takeBytes(b, &m_bsLongID)) return FailParse(kWrongLength, wrong, message);
  if (!in.takeU32(&c) || !in.takeBytes(c, &m_bsBody)) return FailParse(kWrongLength, wrong, message);
  // Every field is in; anything behind the body means the lengths lie.
  if (in.remaining() != 0) return FailParse(kWrongLength, wrong, message);
  return 0;
}

int CLRoamingMessage::ParseLongRoamingMessage(const ByteString* message) {
  if (!message) return FailParse(kNullMessage, cltext::kStepRoamingNull, nullptr);
  trustline_base::ByteCursor in(*message);
  uint8_t type = 0, result = 0, a = 0, b = 0;
  uint32_t x = 0, y = 0, c = 0;
  const char* wrong = cltext::RoamingLengthError();
  // Unlike the short form, a malformed long message is not dumped: nullptr goes where the message
  // would.
  if (!in.takeByte(&type)) return FailParse(kWrongLength, wrong, nullptr);
  m_nType = type;
  if (!in.takeByte(&result)) return FailParse(kWrongLength, wrong, nullptr);
  m_nResult = result;
  // Fields are read in wire order and the chain stops at the first failure. Fields read before
  // that point stay updated; for example, a missing second port leaves the first address and port
  // already replaced.
  if (!in.takeByte(&a) || !in.takeBytes(a, &m_bsFirstAddress) || !in.takeU16(&m_nFirstPort) ||
      !in.takeByte(&b) || !in.takeBytes(b, &m_bsSecondAddress) || !in.takeU16(&m_nSecondPort) ||
      !in.takeU32(&x) || !in.takeBytes(x, &m_bsExtraID) || !in.takeU32(&y) || !in.takeBytes(y, &m_bsLongID) ||
      !in.takeU32(&c) || !in.takeBytes(c, &m_bsBody) || in.remaining() != 0)
    return FailParse(kWrongLength, wrong, nullptr);
  return 0;
}

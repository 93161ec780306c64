// Codemint's failure codes and the reply strings that carry them.
//
// A ReplyCode is 32 bits: the failing stage in bits 24-31, the cause in bits
// 16-23 and the outside library's own number in bits 0-15 (the crypto core's
// with cause 0x20, the barcode engine's with cause 0x30; see OwnCause for
// this library's own causes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace codemint {

using ReplyCode = uint32_t;

// Stages.
constexpr ReplyCode kStageNotLoaded = 0x01000000;
constexpr ReplyCode kStagePayload = 0x03000000;
constexpr ReplyCode kStageSign = 0x04000000;
constexpr ReplyCode kStageCompress = 0x05000000;
constexpr ReplyCode kStagePages = 0x06000000;
constexpr ReplyCode kStageFormat = 0x07000000;
constexpr ReplyCode kStagePageFiles = 0x08000000;
constexpr ReplyCode kStageBarcode = 0x09000000;
constexpr ReplyCode kStageOneFile = 0x0A000000;
constexpr ReplyCode kStageProfile = 0x11000000;
constexpr ReplyCode kStageBase64 = 0x21000000;
constexpr ReplyCode kStageGeneral = 0x80000000;

// Causes.
constexpr ReplyCode kCauseFileAccess = 0x010000;
constexpr ReplyCode kCauseFileOpen = 0x020000;
constexpr ReplyCode kCauseFileShortRead = 0x030000;
constexpr ReplyCode kCauseFileNoMemory = 0x040000;
constexpr ReplyCode kCauseFileStatus = 0x050000;
constexpr ReplyCode kCauseFileCreate = 0x060000;
constexpr ReplyCode kCauseFileWrite = 0x070000;
constexpr ReplyCode kCauseMakeFolder = 0x080000;
constexpr ReplyCode kCauseFileEmpty = 0x090000;
constexpr ReplyCode kCauseNoSeparator = 0x110000;
constexpr ReplyCode kCauseBadKind = 0x120000;
constexpr ReplyCode kCausePageList = 0x130000;
constexpr ReplyCode kCauseUnknownFormat = 0x140000;
constexpr ReplyCode kCauseUnknownCert = 0x150000;
constexpr ReplyCode kCauseBadMode = 0x160000;
constexpr ReplyCode kCauseCryptoCore = 0x200000;
constexpr ReplyCode kCauseBarcodeEngine = 0x300000;
constexpr ReplyCode kCauseBarcodeTooHigh = 0x310000;
constexpr ReplyCode kCauseNoMemory = 0x800000;

// Causes of this library's own (none of the reply format's) carry a number
// in the low half too, 0xC000 plus the cause, where no outside library's
// number falls: a caller that keeps only the low 16 bits (the web control
// does) then still tells them from success and from one another.
constexpr ReplyCode OwnCause(ReplyCode cause) { return cause | 0xC000u | (cause >> 16); }
// More output than one block with an int length holds.
constexpr ReplyCode kCauseOutputTooLarge = OwnCause(0x170000);

constexpr ReplyCode StageOf(ReplyCode c) { return c & 0xFF000000u; }
constexpr ReplyCode CauseOf(ReplyCode c) { return (c >> 16) & 0xFFu; }

// The cause text of a code (bits 16-23), in code page 949; "" when the cause
// has none.
const char* CauseText(ReplyCode code);

// Writes the failure reply for `code` into `buffer` (NUL-terminated, cut to
// `size`) and returns `buffer`.
char* FormatReply(ReplyCode code, char* buffer, size_t size);
std::string FormatReply(ReplyCode code);

}  // namespace codemint

// Every text Codemint shows or answers, in one table. The source keeps them
// readable; Text() hands out their code page 949 bytes.
#pragma once

#include <cstdint>

namespace codemint {

enum class TextId {
  // Reply formats (printed with the cause text and the code).
  kReplyNotLoaded,        // the literal for an unregistered handle
  kReplyNotLoadedStage,   // stage 0x01, printed with the code alone
  kReplyStage03,
  kReplyStage04,
  kReplyStage05,
  kReplyStage06,
  kReplyStage07,
  kReplyStage08,
  kReplyStage09,
  kReplyStage0A,
  kReplyStage21,
  kReplyStage80,
  kReplyOtherStage,
  // Cause texts.
  kCause01, kCause02, kCause03, kCause04, kCause05, kCause06, kCause07, kCause08, kCause09,
  kCause11, kCause12, kCause13, kCause14, kCause15, kCause17,
  kCause31, kCause41,
  kCause51, kCause52, kCause53, kCause54, kCause55, kCause56,
  kCause80,
  // Barcode-engine texts.
  kEngineFE04, kEngineFE05, kEngineFE06, kEngineFE07, kEngineFE08, kEngineFE09, kEngineFE0F,
  kEngineFE10, kEngineFE12, kEngineFE13, kEngineFE14, kEngineFE15, kEngineFE16, kEngineFE17,
  kEngineFE18, kEngineFE19, kEngineFE1A, kEngineFE1B,
  // Profile reader.
  kPathTooLong,
  kUnknownAttr,
  kUnknownCertAttr,
  kAttrTooLong,
  kNoMemoryDoc, kNoMemoryPage, kNoMemoryCert,
  kDocNoName,
  kPageNoName, kPageBadHeight, kPageBadWidth,
  kMatrixBadMax, kMatrixBadWidth,
  kModuleBadSitecode, kModuleBadVersion,
  kMatrixModuleBadConvert,
  kCryptoBadCertPath, kCryptoBadKeyPath, kCryptoPasswdcFailed, kCryptoBadPasswd, kCryptoBadToolkit,
  kCertBadProfilePath,
  kCertBadCertPath, kCertBadKeyPath, kCertPasswdcFailed, kCertBadPasswd,
  kXmlErrorAtLine,
  // Base64 answer of the flat family when not even a reply could be made.
  kBase64NoMemory,
  kCount
};

// The text in code page 949, NUL-terminated, valid for the whole process.
const char* Text(TextId id);

// The crypto wrappers' error texts. Two cause tables grew apart over time
// and callers know both: table A answers CMX_QXGetErrorMsg and is looked up
// by the whole cause value of the error triple (0x5D0000, or one of its two
// whole-word values), table B answers CMX_GetErrorMsgFromNum and is looked up
// by the cause byte alone. "NONE" for a cause the table does not hold.
const char* WrapperCauseTextA(uint32_t cause_value);
const char* WrapperCauseTextB(uint32_t cause_byte);
// The name of a wrapped operation by the top byte of an error number; "NONE"
// for an unknown one.
const char* OperationName(uint32_t top_byte);

}  // namespace codemint

/*
 * Turns a reply code into its text: FormatReply splits off the stage with StageOf, picks that
 * stage's format from kStages, and fills it with CauseText and the code itself. CauseText looks
 * the cause up in kCauses, or for cause 0x30 looks the low 16 bits up in kEngineTexts. A code
 * found in no table gives an empty text, and an unknown stage gets the generic format.
 */
#include "ReplyCode.h"

#include <cstdio>

#include "CodemintTexts.h"

namespace codemint {
namespace {

struct CauseEntry {
  uint32_t cause;
  TextId text;
};
constexpr CauseEntry kCauses[] = {
    {0x01, TextId::kCause01}, {0x02, TextId::kCause02}, {0x03, TextId::kCause03}, {0x04, TextId::kCause04},
    {0x05, TextId::kCause05}, {0x06, TextId::kCause06}, {0x07, TextId::kCause07}, {0x08, TextId::kCause08},
    {0x09, TextId::kCause09}, {0x11, TextId::kCause11}, {0x12, TextId::kCause12}, {0x13, TextId::kCause13},
    {0x14, TextId::kCause14}, {0x15, TextId::kCause15}, {0x17, TextId::kCause17}, {0x31, TextId::kCause31},
    {0x41, TextId::kCause41}, {0x51, TextId::kCause51}, {0x52, TextId::kCause52}, {0x53, TextId::kCause53},
    {0x54, TextId::kCause54}, {0x55, TextId::kCause55}, {0x56, TextId::kCause56}, {0x80, TextId::kCause80},
};

struct EngineEntry {
  uint32_t code;
  TextId text;
};
constexpr EngineEntry kEngineTexts[] = {
    {0xFE04, TextId::kEngineFE04}, {0xFE05, TextId::kEngineFE05}, {0xFE06, TextId::kEngineFE06},
    {0xFE07, TextId::kEngineFE07}, {0xFE08, TextId::kEngineFE08}, {0xFE09, TextId::kEngineFE09},
    {0xFE0F, TextId::kEngineFE0F}, {0xFE10, TextId::kEngineFE10}, {0xFE11, TextId::kEngineFE0F},
    {0xFE12, TextId::kEngineFE12}, {0xFE13, TextId::kEngineFE13}, {0xFE14, TextId::kEngineFE14},
    {0xFE15, TextId::kEngineFE15}, {0xFE16, TextId::kEngineFE16}, {0xFE17, TextId::kEngineFE17},
    {0xFE18, TextId::kEngineFE18}, {0xFE19, TextId::kEngineFE19}, {0xFE1A, TextId::kEngineFE1A},
    {0xFE1B, TextId::kEngineFE1B},
};

struct StageEntry {
  ReplyCode stage;
  TextId format;
};
constexpr StageEntry kStages[] = {
    {kStagePayload, TextId::kReplyStage03},   {kStageCompress, TextId::kReplyStage05},
    {kStagePages, TextId::kReplyStage06},     {kStageFormat, TextId::kReplyStage07},
    {kStagePageFiles, TextId::kReplyStage08}, {kStageBarcode, TextId::kReplyStage09},
    {kStageOneFile, TextId::kReplyStage0A},   {kStageBase64, TextId::kReplyStage21},
    {kStageGeneral, TextId::kReplyStage80},
};

const char* EngineText(uint32_t library_code) {
  for (const EngineEntry& e : kEngineTexts)
    if (e.code == library_code) return Text(e.text);
  return "";
}

}  // namespace

const char* CauseText(ReplyCode code) {
  const uint32_t cause = CauseOf(code);
  // Cause 0x30 carries an engine code in its low 16 bits: when code & 0xFFFF is 0xFE04, the text
  // of kEngineFE04 is returned.
  if (cause == 0x30) return EngineText(code & 0xFFFF);
  for (const CauseEntry& e : kCauses)
    if (e.cause == cause) return Text(e.text);
  return "";
}

char* FormatReply(ReplyCode code, char* buffer, size_t size) {
  // Nothing is written when there is no buffer or no room; the pointer is returned as it was
  // given.
  if (!buffer || size == 0) return buffer;
  const ReplyCode stage = StageOf(code);
  // A not-loaded code gets only its number in the text, with no cause lookup.
  if (stage == kStageNotLoaded) {
    std::snprintf(buffer, size, Text(TextId::kReplyNotLoadedStage), code);
    return buffer;
  }
  if (stage == kStageSign) {
    // A certificate file that could not be read while signing carries its
    // file cause in the low half of the cause byte.
    const char* text = ((code >> 20) & 0xF) == 5 ? CauseText(code & 0xFF0FFFFFu) : "";
    std::snprintf(buffer, size, Text(TextId::kReplyStage04), text, code);
    return buffer;
  }
  // A stage missing from kStages falls back to the generic format.
  TextId format = TextId::kReplyOtherStage;
  for (const StageEntry& s : kStages)
    if (s.stage == stage) format = s.format;
  std::snprintf(buffer, size, Text(format), CauseText(code), code);
  return buffer;
}

std::string FormatReply(ReplyCode code) {
  // snprintf cuts the reply at 2047 bytes before it is copied into the string.
  char buffer[2048];
  return FormatReply(code, buffer, sizeof buffer);
}

}  // namespace codemint

/*
 * Checks FormatReply, which turns a 32-bit code into "FAIL$stage text cause text $0X........$".
 * The top byte picks the stage, the next byte picks the cause, and for engine causes the low 16
 * bits pick the engine's own text. An unknown stage, cause or engine number gives an empty or
 * general part, while the code is still printed in full in upper-case hex.
 */
#include "ReplyCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Cp949.h"

namespace {

using codemint::FormatReply;

TEST(FormatReply, EveryStageAndCauseAsCallersReadIt) {
  struct Case {
    const char* name;
    uint32_t code;
    const char* reply_utf8;
  };
  // Traced for 0x04530000: stage 0x04 gives the signing text, cause 0x53 gives the short-read
  // text, and the whole code follows. The message for 0x01150000 stands alone, without the
  // stage-and-cause layout or its trailing blank. For 0x0917C017 the stage byte comes from
  // kStageBarcode and the rest from kCauseOutputTooLarge.
  const Case cases[] = {
      {"memory, general", 0x80800000, "FAIL$일반적인 에러가 발생하였습니다. 메모리 할당이 실패하였습니다. $0X80800000$"},
      {"crypto core while signing", 0x04200010, "FAIL$전자서명에 실패하였습니다.  $0X04200010$"},
      {"certificate file missing while signing", 0x04510000,
       "FAIL$전자서명에 실패하였습니다. 파일 경로명 및 접근권한을 확인하십시오. $0X04510000$"},
      {"certificate file short read while signing", 0x04530000,
       "FAIL$전자서명에 실패하였습니다. 파일을 읽는 도중 에러가 발생하였습니다. 파일 및 시스템 상태를 확인하십시오. "
       "$0X04530000$"},
      {"compression, engine FE05", 0x0530FE05,
       "FAIL$압축과정이 실패하였습니다. 2D 메트릭스 생성중 파일 읽기에 실패하였습니다. 파일명을 확인하십시오. "
       "$0X0530FE05$"},
      {"engine FE11 shares FE0F's text", 0x0930FE11,
       "FAIL$바코드 생성이 실패하였습니다. 2D 바코드 생성중 파일 쓰기에 실패하였습니다. 유효한 디렉토리인지, 디스크 "
       "공간이 충분한지, 파일경로명 디렉토리 속성등이 올바른지 확인하십시오. $0X0930FE11$"},
      {"unknown engine number", 0x0530FE00, "FAIL$압축과정이 실패하였습니다.  $0X0530FE00$"},
      {"bad mode selector", 0x80160000, "FAIL$일반적인 에러가 발생하였습니다.  $0X80160000$"},
      {"stage 0x00", 0x00010000, "FAIL$에러가 발생하였습니다. 파일 경로명 및 접근권한을 확인하십시오. $0X00010000$"},
      {"stage 0x0B", 0x0B000000, "FAIL$에러가 발생하였습니다.  $0X0B000000$"},
      {"not loaded, code alone", 0x01150000, "FAIL$설정파일이 로드되지 않았습니다.$0X01150000$"},
      {"payload, unknown kind", 0x03120000, "FAIL$서명될 원본데이터 처리에 실패했습니다. 원본 문서의 타입이 부적절합니다. $0X03120000$"},
      {"page list", 0x06130000,
       "FAIL$페이지 정보 처리에 실패하였습니다. 페이지 지정 또는 출력 파일 지정에 오류가 있습니다. 페이지 갯수와 출력 "
       "파일의 갯수가 같은지, 구분자는 정확히 표기하였는지 확인하십시오. $0X06130000$"},
      {"format lookup", 0x07140000,
       "FAIL$서식 지정 에러입니다. 패러미터로 입력한 [문서 서식명], [페이지 서식명]이 설정파일에 등록되어 있지 않습니다 "
       "$0X07140000$"},
      {"page files", 0x08060000,
       "FAIL$2D 메트릭스 파일 생성에 실패하였습니다. 파일 생성에 실패하였습니다. 경로명 및 접근 권한을 확인해 주십시오 "
       "$0X08060000$"},
      {"one file, hex in upper case", 0x0A0700AB,
       "FAIL$압축코드 쓰기에 실패하였습니다. 데이터를 파일에 쓰는 도중 에러가 발생하였습니다. 시스템 상태를 확인해 주십시오 "
       "$0X0A0700AB$"},
      {"base64", 0x21800000, "FAIL$베이스64 인코딩에 실패하였습니다. 메모리 할당이 실패하였습니다. $0X21800000$"},
      {"anti-copy pattern decipher", 0x80560000, "FAIL$일반적인 에러가 발생하였습니다. 패턴정보파일 복호화 오류 $0X80560000$"},
      {"output too large, a cause of our own", codemint::kStageBarcode | codemint::kCauseOutputTooLarge,
       "FAIL$바코드 생성이 실패하였습니다. 출력 데이터가 너무 커서 한 번에 생성할 수 없습니다. 페이지 수 또는 바코드 "
       "크기를 줄이십시오. $0X0917C017$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 2048 bytes holds the longest text here, so no reply is cut short.
    char buffer[2048];
    EXPECT_EQ(std::string(FormatReply(c.code, buffer, sizeof buffer)), cp949::FromUtf8(c.reply_utf8));
  }
}

// The web control keeps only the low 16 bits of a code: each cause of this
// library's own must leave a number there, one of its own, outside the
// numbers of the outside libraries (crypto core up to 0x9FFF, engine 0xFExx).
TEST(FormatReply, OwnCausesKeepANumberInTheLowHalf) {
  struct Case {
    const char* name;
    uint32_t cause;
    uint32_t cause_byte;
  };
  const Case cases[] = {
      {"output too large", codemint::kCauseOutputTooLarge, 0x17},
  };
  std::vector<uint32_t> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For kCauseOutputTooLarge, CauseOf yields the byte 0x17, while the low half, 0xC017, lies
    // above the crypto core's numbers and below the engine's.
    const uint32_t low = c.cause & 0xFFFF;
    EXPECT_EQ(codemint::CauseOf(c.cause), c.cause_byte);
    EXPECT_GE(low, 0xC000u);
    EXPECT_LT(low, 0xFE00u);
    // seen makes any two causes that share a low half fail.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), low), 0);
    seen.push_back(low);
    EXPECT_STRNE(codemint::CauseText(c.cause), "");
  }
}

TEST(FormatReply, StaysWithinASmallBuffer) {
  char buffer[16];
  // With the buffer filled with 'x', strlen stops only if FormatReply wrote its own NUL; 15
  // characters plus that NUL fill all 16 bytes.
  std::memset(buffer, 'x', sizeof buffer);
  FormatReply(0x0930FE11, buffer, sizeof buffer);
  EXPECT_EQ(std::strlen(buffer), 15u);
}

}  // namespace

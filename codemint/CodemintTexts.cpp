/*
 * Holds every text the library shows as a UTF-8 literal keyed by TextId and converts the whole
 * table once, on first use, to code page 949 through cp949::FromUtf8. The converted strings sit in
 * function-local statics and are never changed afterwards, so the pointers that Text and the cause
 * lookups return stay valid for the whole process. Each wrapper cause row can carry two texts.
 * Table A is found by the cause shifted into bits 16 to 23, or by the whole-word value as stored.
 * Table B is found by the bare byte and skips whole-word rows. Operation names are returned
 * unconverted, and every failed lookup answers "NONE".
 */
#include "CodemintTexts.h"

#include <array>
#include <string>

#include "Cp949.h"

namespace codemint {
namespace {

// Pairs an id with its literal. The order of kTexts does not matter, because Converted puts each
// text into the slot of its own id.
struct Entry {
  TextId id;
  const char* utf8;
};

// Copied exactly as callers and operators know them, spacing and typos included.
constexpr Entry kTexts[] = {
    {TextId::kReplyNotLoaded, "FAIL$설정파일이 로드되지 않았습니다$0X01000000$"},
    {TextId::kReplyNotLoadedStage, "FAIL$설정파일이 로드되지 않았습니다.$0X%08X$"},
    {TextId::kReplyStage03, "FAIL$서명될 원본데이터 처리에 실패했습니다. %s $0X%08X$"},
    {TextId::kReplyStage04, "FAIL$전자서명에 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage05, "FAIL$압축과정이 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage06, "FAIL$페이지 정보 처리에 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage07, "FAIL$서식 지정 에러입니다. %s $0X%08X$"},
    {TextId::kReplyStage08, "FAIL$2D 메트릭스 파일 생성에 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage09, "FAIL$바코드 생성이 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage0A, "FAIL$압축코드 쓰기에 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage21, "FAIL$베이스64 인코딩에 실패하였습니다. %s $0X%08X$"},
    {TextId::kReplyStage80, "FAIL$일반적인 에러가 발생하였습니다. %s $0X%08X$"},
    {TextId::kReplyOtherStage, "FAIL$에러가 발생하였습니다. %s $0X%08X$"},

    {TextId::kCause01, "파일 경로명 및 접근권한을 확인하십시오."},
    {TextId::kCause02, "파일을 읽을 수 없습니다. 접근 권한 및 시스템 상태를 확인하십시오."},
    {TextId::kCause03, "파일을 읽는 도중 에러가 발생하였습니다. 파일 및 시스템 상태를 확인하십시오."},
    {TextId::kCause04, "파일크기만큼 메모리 할당을 할 수 없습니다. 파일 크기 및 시스템 상태를 확인하십시오."},
    {TextId::kCause05, "파일 정보를 얻을 수 없습니다.파일 상태를 확인하십시오."},
    {TextId::kCause06, "파일 생성에 실패하였습니다. 경로명 및 접근 권한을 확인해 주십시오"},
    {TextId::kCause07, "데이터를 파일에 쓰는 도중 에러가 발생하였습니다. 시스템 상태를 확인해 주십시오"},
    {TextId::kCause08, "디렉토리 생성에 실패하였습니다. 경로명 및 접근 권한을 확인해 주십시오."},
    {TextId::kCause09, "파일의 길이가 0입니다"},
    {TextId::kCause11, "패러미터에 분리자 문자열이 없습니다."},
    {TextId::kCause12, "원본 문서의 타입이 부적절합니다."},
    {TextId::kCause13,
     "페이지 지정 또는 출력 파일 지정에 오류가 있습니다. 페이지 갯수와 출력 파일의 갯수가 같은지, "
     "구분자는 정확히 표기하였는지 확인하십시오."},
    {TextId::kCause14, "패러미터로 입력한 [문서 서식명], [페이지 서식명]이 설정파일에 등록되어 있지 않습니다"},
    {TextId::kCause15, "패러미터로 입력한 인증서 아이디가설정파일에 등록되어 있지 않습니다"},
    // Ours: pages whose output cannot be handed out in one block.
    {TextId::kCause17, "출력 데이터가 너무 커서 한 번에 생성할 수 없습니다. 페이지 수 또는 바코드 크기를 줄이십시오."},
    {TextId::kCause31, "생성된 2D 바코드의 높이가 설정 파일에 명시된 바코드 높이를 초과하였습니다"},
    {TextId::kCause41, "ldap 라이브러리 로딩에 실패하였습니다."},
    {TextId::kCause51, "해당 xml문서의 앨리먼트가 존재하지 않음"},
    {TextId::kCause52, "해당 프린터 드라이버로는 패턴정보 존재하지 않음"},
    {TextId::kCause53, "복사방지마크 배경이미지 생성실패, 폴더(디렉토리)의 접근권한 확인"},
    {TextId::kCause54, "배경이미지 패턴 정보얻기 오류"},
    {TextId::kCause55, "복사방지 마크 삭제 오류, 해당 파일의 접근권한 확인"},
    {TextId::kCause56, "패턴정보파일 복호화 오류"},
    {TextId::kCause80, "메모리 할당이 실패하였습니다."},

    {TextId::kEngineFE04, "2D 메트릭스 생성을 위한 메모리 공간이 부족합니다."},
    {TextId::kEngineFE05, "2D 메트릭스 생성중 파일 읽기에 실패하였습니다. 파일명을 확인하십시오."},
    {TextId::kEngineFE06, "2D 메트릭스 생성중 압축 과정이 실패하였습니다."},
    {TextId::kEngineFE07, "2D 메트릭스 생성중 ENCRYPT 과정이 실패하였습니다."},
    {TextId::kEngineFE08,
     "2D 메트릭스 생성중 파일 쓰기에 실패하였습니다. 디스크 공간과 파일명 파일속성등을 확인하십시오."},
    {TextId::kEngineFE09, "2D 메트릭스로 생성된 파일의 크기가 0입니다."},
    {TextId::kEngineFE0F,
     "2D 바코드 생성중 파일 쓰기에 실패하였습니다. 유효한 디렉토리인지, 디스크 공간이 충분한지, "
     "파일경로명 디렉토리 속성등이 올바른지 확인하십시오."},
    {TextId::kEngineFE10, "2D 바코드 생성중 matrixcode data 파일을 찾을 수 없습니다."},
    {TextId::kEngineFE12, "2D 바코드 생성중 심볼 사이즈 오버플로가 발생하였습니다"},
    {TextId::kEngineFE13, "2D 바코드 생성중 reedsolomon data 파일읽기 에러가 발생하였습니다."},
    {TextId::kEngineFE14, "2D 바코드 생성중  MATRIXWRITE_WIDTH_OR_HEIGHT_PARAMETER_INVALID_ERROR 가 발생하였습니다."},
    {TextId::kEngineFE15, "2D 바코드 생성중  MATRIXWRITE_REDUNDANCYCODE_PARAMETER_INVALID_ERROR 가 발생하였습니다."},
    {TextId::kEngineFE16, "2D 바코드 생성중  MATRIXWRITE_DENSITY_PARAMETER_INVALID_ERROR 가 발생하였습니다."},
    {TextId::kEngineFE17, "2D 바코드 생성중  MATRIXWRITE_MINCODEWORDBLOCK_PARAMETER_INVALID_ERROR 가 발생하였습니다."},
    {TextId::kEngineFE18, "2D 바코드 생성중  MATRIXWRITE_CODEWORDBLOCK_PARAMETER_INVALID_ERROR 가 발생하였습니다."},
    {TextId::kEngineFE19,
     "2D 바코드 생성중  MATRIXWRITE_REEDSOLOMON_CONTROL_PARAMETER_INVALID_ERROR 가 발생하였습니다."},
    {TextId::kEngineFE1A, "2D 바코드 생성중  MATRIXWRITE_VERSION_FORMAT_PARAMETER_INVALID_ERROR 실패하였습니다"},
    {TextId::kEngineFE1B, "2D 바코드 생성중  MATRIXWRITE_INPUT_SIZE_EXCEED_MAX_CAPACITY_ERROR 가 발생하였습니다."},

    {TextId::kPathTooLong, "경로가 너무 깁니다."},
    {TextId::kUnknownAttr, "'%s' is unknown attr name."},
    {TextId::kUnknownCertAttr, "'%s' is unknown attribute name."},
    {TextId::kAttrTooLong, "'%s' attr value is too long."},
    {TextId::kNoMemoryDoc, "메모리 할당 에러, sizeof(mwxDoc)"},
    {TextId::kNoMemoryPage, "메모리 할당 에러, sizeof(mwxPage)"},
    {TextId::kNoMemoryCert, "메모리 할당 에러, sizeof(mwxCert)"},
    {TextId::kDocNoName, "Doc 노드에  name 속성이 없습니다"},
    {TextId::kPageNoName, "page 노드에  name 속성이 없습니다"},
    {TextId::kPageBadHeight, "page 노드에  height 가 잘못되었습니다."},
    {TextId::kPageBadWidth, "page 노드에  width가 잘못되었습니다."},
    {TextId::kMatrixBadMax, "matrixSize 노드에  max 가 잘못되었습니다."},
    {TextId::kMatrixBadWidth, "matrixSize 노드에  width가 잘못되었습니다."},
    {TextId::kModuleBadSitecode, "Module 노드에  sitecode가 잘못되었습니다."},
    {TextId::kModuleBadVersion, "Module 노드에 version이 잘못되었습니다."},
    {TextId::kMatrixModuleBadConvert, "MatrixModule 노드에  convert2img가 잘못되었습니다."},
    {TextId::kCryptoBadCertPath, "CryptoModule 노드에  certPath가 잘못되었습니다."},
    {TextId::kCryptoBadKeyPath, "CrytoModule 노드에 keyPath가 잘못되었습니다."},
    {TextId::kCryptoPasswdcFailed, "CryptoModule 노드의 passwdc 복호화에 실패하였습니다 "},
    {TextId::kCryptoBadPasswd, "CryptoModule 노드의 passwd가 잘못되었습니다"},
    {TextId::kCryptoBadToolkit, "CryptoModule 노드에 toolkitcode가 잘못되었습니다."},
    {TextId::kCertBadProfilePath, "Cert 노드의 profilepath가 잘못되었습니다"},
    {TextId::kCertBadCertPath, "Cert 노드에  certPath가 잘못되었습니다."},
    {TextId::kCertBadKeyPath, "Cert 노드에 keyPath가 잘못되었습니다."},
    {TextId::kCertPasswdcFailed, "Cert 노드의 passwdc 복호화에 실패하였습니다 "},
    {TextId::kCertBadPasswd, "Cert 노드의 passwd가 잘못되었습니다"},
    {TextId::kXmlErrorAtLine, "%s at line %d"},
    {TextId::kBase64NoMemory, "FAIL$메모리 할당에 실패하였습니다$0X%08X$"},
};
// Only the number of entries is checked, so each id must still appear exactly once. If one id
// appeared twice, Converted would overwrite that slot, and another id's slot would stay an empty
// string.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<size_t>(TextId::kCount), "one text per id");

// Built on the first call through a function-local static, whose initialisation the language makes
// happen once even with concurrent callers. Every later call returns the same table.
const std::array<std::string, static_cast<size_t>(TextId::kCount)>& Converted() {
  static const auto table = [] {
    std::array<std::string, static_cast<size_t>(TextId::kCount)> t;
    // Indexed by the entry's id, not by its position, so a reordered kTexts still fills the right
    // slots.
    for (const Entry& e : kTexts) t[static_cast<size_t>(e.id)] = cp949::FromUtf8(e.utf8);
    return t;
  }();
  return table;
}

// A row of the crypto wrappers' cause texts shared by both tables.
struct WrapperCause {
  uint32_t cause;  // the cause byte, or a whole-word value (table A only)
  // The table A text. It is present in every row and is also the fallback for table B.
  const char* a;
  // A null b means table B shows the same text as table A.
  const char* b;  // where table B's text differs from table A's
};
// The last two rows hold whole-word values. They belong only to table A, and WrapperCauseTextB
// never matches them.
constexpr WrapperCause kWrapperCauses[] = {
    {0x01, "서비스 파일이 존재하지 않습니다.", "툴킷 초기화를 수행하지 않았습니다"},
    {0x02, "파라미터 입력값이 적절하지 않습니다.", nullptr},
    {0x03, "프로파일이 존재하지 않습니다.", nullptr},
    {0x04, "파일이 존재하지 않습니다.", nullptr},
    {0x05, "파일 열기에 실패하였습니다.", nullptr},
    {0x06, "파일 정보를 읽어오는데 실패하였습니다.", nullptr},
    {0x07, "파일 읽기에 실패하였습니다", "파일 읽기에 실패하였습니다."},
    {0x08, "잘못된 서명파일입니다.", nullptr},
    {0x09, "세션 정보가 일치 하지 않습니다.(client/server)", nullptr},
    {0x0A, "사용자 DN 값이 일치 하지 않습니다.(client/server)", nullptr},
    {0x0B, "정의되지 않은 인증서 필드입니다.", nullptr},
    {0x0C, "메로리 할당에 실패하였습니다.", "메모리 할당에 실패하였습니다."},
    {0x0D, "잘못된 데이타 포맷입니다.", nullptr},
    {0x0E, "파일 쓰기에 실패하였습니다.", nullptr},
    {0x0F, "입력된 암호데이터 길이가 최소제한 길이(24byte)가 되지 않습니다.", nullptr},
    {0x50, "툴킷 초기화에 실패하였습니다.", nullptr},
    {0x51, "서명값 생성에 실패하였습니다.", nullptr},
    {0x52, "서명값 검증에 실패하였습니다.", nullptr},
    {0x53, "RSA 암호화에 실패하셨습니다.", nullptr},
    {0x54, "RSA 복호화에 실패하셨습니다.", nullptr},
    {0x55, "데이타 암호화에 실패하셨습니다.", nullptr},
    {0x56, "데이타 복호화에 실패하셨습니다.", nullptr},
    {0x57, "세션 Develop에 실패하셨습니다", "세션 Develop에 실패하셨습니다."},
    {0x58, "데이타 파일 암호화에 실패하셨습니다.", nullptr},
    {0x59, "데이타 파일 복호화에 실패하셨습니다.", nullptr},
    {0x5A, "CheckUserIDNumber 에 실패하셨습니다", nullptr},
    {0x5B, "서명된 데이타로부터 인증서 상세정보 가져오기에 실패하였습니다.", nullptr},
    {0x5C, "인증서로부터 상세정보 가져오기에 실패하셨습니다.", nullptr},
    {0x5D, "해쉬값 생성에 실패하였습니다.", nullptr},
    {0x5F, "사용자 등록에 실패하였습니다.", nullptr},
    {0x60, "SMIME 인증서 발급에 실패하였습니다.", nullptr},
    {0x61, "DecryptHashedIV에 실패하였습니다.", nullptr},
    {0x62, "CheckUserInfo 에 실패하였습니다.", nullptr},
    {0x63, "e-Flowdoc 파일 검증에 실패하였습니다.", nullptr},
    {0x64, "e-Flowdoc 파일로부터 DN 값 가져오기에 실패하였습니다.", nullptr},
    {0x65, "Base64 인코딩에 실패하였습니다.", nullptr},
    {0x66, "Base64 디코딩에 실패하였습니다.", nullptr},
    {0x67, "렌덤값 생성에 실패하였습니다.", "랜덤값 생성에 실패하였습니다."},
    {0x68, "e-Flowdoc 파일 검증에 실패하였습니다.", nullptr},
    {0x6F, "HSM 로그인에 실패하셨였니다.", "HSM 로그인에 실패하였습니다."},
    {0x70, "HSM 로그아웃에 실패하셨였니다.", "HSM 로그아웃에 실패하였습니다."},
    {0x71, "인증서 검증에 실패하셨였니다.", "인증서 검증에 실패하였습니다."},
    {0x72, "RSA 파일 암호화에 실패하였습니다.", nullptr},
    {0x73, "암호화 데이터(MultiEnvelop)로 부터 수신자 정보를 얻는데 실패하였습니다.", nullptr},
    {0x6A000000, "암호화용 프로파일 생성에 실패하였습니다.", nullptr},
    {0x71000000, "전자 서명문으로 부터 서명자 인증서를 얻는데 실패하였습니다.", nullptr},
};
constexpr size_t kWrapperCauseCount = sizeof kWrapperCauses / sizeof kWrapperCauses[0];
// Any value above one byte is stored as the full cause word. For example, 0x6A000000 is matched as
// it stands, while a byte row such as 0x5D is matched in table A as 0x5D0000.
constexpr bool IsWholeWord(uint32_t cause) { return cause > 0xFF; }

// Both tables converted once: [i][0] table A, [i][1] table B ("" for no row).
const std::array<std::array<std::string, 2>, kWrapperCauseCount>& ConvertedCauses() {
  // Each row is converted once. Row [i][1] falls back to a's text when b is null, and it stays
  // empty for whole-word rows.
  static const auto table = [] {
    std::array<std::array<std::string, 2>, kWrapperCauseCount> t;
    for (size_t i = 0; i < kWrapperCauseCount; ++i) {
      const WrapperCause& c = kWrapperCauses[i];
      t[i][0] = cp949::FromUtf8(c.a);
      // Whole-word rows are skipped here because table B has no entry for them.
      if (!IsWholeWord(c.cause)) t[i][1] = cp949::FromUtf8(c.b ? c.b : c.a);
    }
    return t;
  }();
  return table;
}

// Maps the top byte of an error number to the name of the wrapped operation.
struct Operation {
  uint32_t top_byte;
  const char* name;
};
// The names are plain ASCII and are handed out straight from this table without code page
// conversion.
constexpr Operation kOperations[] = {
    {0x01, "QXWIInit"},
    {0x02, "QXJSignData"},
    {0x03, "QXJVerifyData"},
    {0x04, "QXJEnvelopData"},
    {0x05, "QXJDevelopData"},
    {0x06, "QXJEncryptDataSharedKey"},
    {0x07, "QXJDecryptDataSharedKey"},
    {0x08, "QXJEncryptData"},
    {0x09, "QXJDecryptData"},
    {0x0A, "QXJEncryptFile"},
    {0x0B, "QXJDecryptFile"},
    {0x0C, "QXJGenSymKey"},
    {0x0D, "QXJHash"},
    {0x0E, "QXJSessionResponse"},
    {0x0F, "QXJSessionResponseWithID"},
    {0x10, "QXJSessionResponseWithSignature"},
    {0x11, "QXJSessionResponseWithUserInfo"},
    {0x12, "QXJSessionEncrypt"},
    {0x13, "QXJSessionDecrypt"},
    {0x14, "QXJSessionFileEncrypt"},
    {0x15, "QXJSessionFileDecrypt"},
    {0x16, "QXJGetCertInfoFromCert"},
    {0x17, "QXJGetCertInfoFromSignedData"},
    {0x18, "QXJVerifyEFlowdocFileAndGetPlainFile"},
    {0x50, "QXJCheckUserID"},
    {0x51, "QXJSignFile"},
    {0x52, "QXJVerifyFile"},
    {0x53, "QXJVerifyDataBin"},
    {0x54, "QXJEnvelopFile"},
    {0x55, "QXJDevelopFile"},
    {0x56, "QXJEncryptFileSharedKey"},
    {0x57, "QXJDecryptFileSharedKey"},
    {0x58, "QXJDecryptDataSTI"},
    {0x59, "QXJVerifyEFlowdocFile"},
    {0x5A, "QXJGetDNFromEFlowdocFile"},
    {0x5B, "QXJIssueSmimeCert"},
    {0x5C, "QXJBase64Encode"},
    {0x5D, "QXJBase64Decode"},
    {0x5E, "QXJRegisterUser"},
    {0x63, "QXJBase64EncodeFile"},
    {0x64, "QXJGenSessionKey"},
    {0x65, "QXJEnvelopDataSessionKey"},
    {0x66, "QXJDevelopDataSessionKey"},
    {0x6A, "QXJGetEpfFile"},
    {0x6B, "QXJRandom"},
    {0x6C, "QXJECSEnvelopData"},
    {0x6D, "QXJLoginToToken"},
    {0x6E, "QXJLogoutFromToken"},
    {0x6F, "QXJVerifyCert"},
    {0x70, "QXJECSEnvelopFile"},
    {0x71, "QXJGetCertificateFromSignedData"},
};

// A static array, so the pointer handed out for a missing entry stays valid.
constexpr char kNone[] = "NONE";

}  // namespace

// The id must be a real entry, below kCount. There is no range check before indexing.
const char* Text(TextId id) { return Converted()[static_cast<size_t>(id)].c_str(); }

// Linear search over every row, comparing byte rows shifted left by 16 and whole-word rows
// unshifted. For example, 0x710000 finds the 0x71 byte row, while 0x71000000 finds only the
// whole-word row, so the two cannot collide.
const char* WrapperCauseTextA(uint32_t cause_value) {
  for (size_t i = 0; i < kWrapperCauseCount; ++i) {
    const uint32_t c = kWrapperCauses[i].cause;
    // Only the exact value matches. A cause word with bits outside the expected positions, such as
    // 0x5D0001, finds nothing and gets "NONE".
    if ((IsWholeWord(c) ? c : c << 16) == cause_value) return ConvertedCauses()[i][0].c_str();
  }
  return kNone;
}

// Looks up by the bare cause byte. For example, 0x0C returns row 0x0C's own b spelling, while 0x02
// has a null b and so returns the same text as table A.
const char* WrapperCauseTextB(uint32_t cause_byte) {
  for (size_t i = 0; i < kWrapperCauseCount; ++i)
    if (!IsWholeWord(kWrapperCauses[i].cause) && kWrapperCauses[i].cause == cause_byte)
      return ConvertedCauses()[i][1].c_str();
  return kNone;
}

// The first row whose top byte matches wins. For example, 0x0D gives "QXJHash", and 0x19 is
// absent, so it gives "NONE".
const char* OperationName(uint32_t top_byte) {
  for (const Operation& o : kOperations)
    if (o.top_byte == top_byte) return o.name;
  return kNone;
}

}  // namespace codemint

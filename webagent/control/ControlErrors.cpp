/*
 * Maps the control's error codes to the fixed code page 949 texts that KS gives for their Korean
 * literals. Codes without a case, such as kProfileRefused, get an empty text.
 */
#include "ControlErrors.h"

#include "Cp949.h"

namespace ctl_err {

const std::string& Text(int32_t code) {
  // A function-local static lets the default case return a reference that stays valid after the
  // call, and that text is empty.
  static const std::string none;
  switch (code) {
    case kNoResultPath: return KS("결과파일 경로가 설정되지 않았습니다.");
    case kCreateFile: return KS("파일을 생성하는데 실패하였습니다.");
    case kNoInput: return KS("입력데이터가 설정되지 않았습니다.");
    case kNoOutput: return KS("출력데이터가 없습니다.");
    case kNoOrgData: return KS("원문데이터가 없습니다.");
    case kCertCancelled: return KS("인증서 선택을 취소하였습니다.");
    case kPrinterListOpen: return KS("복사방지마크 생성 정보 파일에 대한 복호화에 실패하였습니다.");
    case kPrinterListFormat: return KS("복사방지마크 생성 정보 파일의 포멧 형식이 잘못되었습니다.");
    case kPrinterNotListed: return KS("해당 프린터에 대한 복사방지마크 생성 정보가 없습니다.");
    case kMarkFailed: return KS("복사방지마크 생성에 실패하였습니다.");
    case kEncrypt: return KS("데이터 암호화에 실패하였습니다.");
    case kDecrypt: return KS("데이터 복호화에 실패하였습니다.");
    case kNoCertFile: return KS("인증서 파일이 존재하지 않습니다.");
    case kNoKeyFile: return KS("키 파일이 존재하지 않습니다.");
    case kNoFile: return KS("파일이 존재하지 않습니다.");
    case kElevation: return KS("권한 상승에 실패하였습니다.");
    case kPrinterChange: return KS("프린터 속성 변경에 실패하였습니다.");
    case kPrinterRestore: return KS("프린터 속성 원복에 실패하였습니다.");
    case kDownload: return KS("다운로드에 실패하였습니다.");
    case kNoCoreService: return KS("Core 서비스 획득에 실패하였습니다.");
    case kNoCertData: return KS("인증서 데이터가 없습니다.");
    case kBarcodeOption: return KS("바코드 크기가 허용 범위를 벗어났습니다.");
    case kFileRead: return KS("파일 읽기에 실패하였습니다.");
    // kFileMissing shares kFileRead's text, so a page can tell the two apart only by the code
    // (0x4006 or 0x4005).
    case kFileMissing: return KS("파일 읽기에 실패하였습니다.");
    case kBadArgument: return KS("입력값이 올바르지 않습니다.");
    default: return none;
  }
}

// This text has no code of its own here; the code comes from the engine that failed.
const std::string& VoxgridText() { return KS("VOXGRID 생성에 실패하였습니다."); }

}  // namespace ctl_err

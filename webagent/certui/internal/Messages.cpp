/*
 * Maps each Message to its text, converted to code page 949 once on the first call, and shows the
 * module's own OK message box under the application title.
 */
#include "internal/Messages.h"

#include "Cp949.h"
#include "Dialog.h"

namespace certui {

const std::string& Text(Message message) {
  // Written readably here, handed out in code page 949.
  static const std::string texts[] = {
      cp949::FromUtf8("PIN을 입력하십시오."),
      cp949::FromUtf8("알림"),
      cp949::FromUtf8("PIN은 31자까지 입력할 수 있습니다. 다시 입력하십시오."),
      cp949::FromUtf8("확인"),
      cp949::FromUtf8("취소"),
      cp949::FromUtf8("USB Token의 PIN을 입력하십시오."),
      cp949::FromUtf8("스마트 카드의 PIN을 입력하십시오."),
      "WebAgent",
      cp949::FromUtf8("암호화 모듈 로드에 실패하였습니다."),
      cp949::FromUtf8("인증서가 선택되지 않았습니다.\n내용을 볼 인증서를 선택하십시요."),
      cp949::FromUtf8("선택한 인증서에 문제가 있습니다."),
      cp949::FromUtf8("오류"),
      cp949::FromUtf8("인증서가 존재하지 않습니다."),
      cp949::FromUtf8("GPKI API 초기화에 실패하였습니다."),
      cp949::FromUtf8("인증서 비밀번호가 맞지 않습니다."),
      cp949::FromUtf8("이동식 디스크가 존재하지 않습니다."),
  };
  // The array's order must match Message's enumerators one for one, because the enumerator's value
  // is the index. Any value outside the enum has no entry.
  return texts[static_cast<int>(message)];
}

void AppMessageBox(const std::string& text) {
  dialog::MessageBox(text, Text(Message::kAppTitle), dialog::kMbOk);
}

}  // namespace certui

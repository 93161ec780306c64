/*
 * Maps each message id to a fixed code page 949 text and shows it in a plain message box.
 * ShowMessage takes the text from MessageText and the caption from ApplicationTitle, then hands
 * one OK button to the dialog layer and waits for the box to close.
 */
#include "certpick/Messages.h"

#include "Cp949.h"
#include "Dialog.h"

namespace certpick {

// A function-local static, built on the first call; every caller gets the same string.
const std::string& ApplicationTitle() {
  static const std::string title = "Certpick";
  return title;
}

const std::string& MessageText(MessageId id) {
  switch (id) {
    case MessageId::kLowEndMedia:
      return KS("저사양 매체를 통해 발급 받으신 인증서를 PC로 이동/사용하시면,\n보안에 취약할 수 있습니다.\n\n"
                "발급 받으신 매체에서만 사용하시는 것을 권장합니다.");
    case MessageId::kHardDiskCopy:
      return KS("인증서를 PC HDD로 이동/사용하시면, 보안에 취약할 수 있습니다.\n\n"
                "발급 받으신 이동식 매체에서만 사용하시는 것을 권장합니다.");
    case MessageId::kTokenSetupFailed: return KS("보안토큰 설치 정보를 얻는 도중 오류가 발생하였습니다.");
    case MessageId::kNoKnownToken: return KS("알려진 보안토큰이 연결되지 않았습니다.");
    case MessageId::kInstallDriver:
      return KS("드라이버 설치가 필요합니다.\n드라이버 설치를 위해서 보안토큰 제공업체의 사이트에 접속할 것입니다.\n\n"
                "[주의] 드라이버 설치 후에 보안토큰 인식이 안되는 경우 보안토큰을 다시 연결해 주십시오.\n\n"
                "드라이버를 설치하시겠습니까?");
    case MessageId::kTokenDriverBroken: return KS("보안토큰 구동 프로그램이 올바르게 설치되지 않았습니다.");
    case MessageId::kNoTokenSlot: return KS("보안토큰이 연결되어 있지 않습니다.");
    case MessageId::kTokenStoreFailed: return KS("보안토큰 저장소 열기에 실패하였습니다.");
    case MessageId::kPhoneParameters: return KS("휴대폰 인증 관련 매개변수 입력이 잘못되었습니다.");
    case MessageId::kQuestionCaption: return KS("질문");
  }
  // Reached only for a value outside the enum's cases, which then gets this shared empty text
  // instead of falling off the end of the function.
  static const std::string none;
  return none;
}

void ShowMessage(MessageId id) {
  dialog::DialogRequest request;
  request.caption = ApplicationTitle();
  request.lines = {MessageText(id)};
  request.buttons = {{dialog::kIdOk, "OK"}};
  request.default_button = dialog::kIdOk;
  dialog::RunModal(request);
}

}  // namespace certpick

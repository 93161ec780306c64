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
  };
  return texts[static_cast<int>(message)];
}

void AppMessageBox(const std::string& text) {
  dialog::MessageBox(text, "WebAgent", dialog::kMbOk | dialog::kMbIconExclamation);
}

}  // namespace certui

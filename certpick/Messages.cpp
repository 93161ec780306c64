#include "Messages.h"

#include "Cp949.h"
#include "Dialog.h"

namespace certpick {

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
  }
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

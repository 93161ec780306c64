/*
 * Holds the picker's string table and builds two prompts from it. ShowStringMessage looks up text
 * and caption and shows them over the owner when one is given, otherwise without an owner.
 * PromptPin picks the title, prompt and icon for the medium, calls the library's PIN prompt and
 * copies the PIN out of its record.
 */
#include "Prompts.h"

#include <cstdint>
#include <cstring>

#include "Cp949.h"
#include "Dialog.h"
#include "SecureWipe.h"
#include "VIZOV.h"

namespace certpick {
namespace {

constexpr int kCardIcon = 1008;
constexpr int kTokenIcon = 206;

}  // namespace

const std::string& LoadString(int id) {
  switch (id) {
    case kIdsNoSelection: return KS("인증서가 선택되지 않았습니다.\n\n인증서를 선택하십시오.");
    case kIdsWarning: return KS("경고");
    case kIdsError: return KS("오류");
    case kIdsNoCard:
      return KS("스마트 카드 리더기에 스마트 카드가 삽입되지 않았습니다.\n\n"
                "스마트 카드를 삽입한 다음 [다시 시도] 버튼을 클릭하십시오.");
    case kIdsCardUnavailable:
      return KS("스마트 카드 저장소를 사용할 수 없습니다.\n\n프로그램을 설치 후 다시 시도하시기 바랍니다.");
    case kIdsCardPinTitle: return KS("스마트 카드 PIN");
    case kIdsCardPinPrompt: return KS("스마트 카드의 PIN을 입력하십시오.");
    case kIdsTokenPinTitle: return KS("보안토큰 PIN");
    case kIdsTokenPinPrompt: return KS("보안토큰 PIN을 입력하십시오.");
  }
  static const std::string none;
  return none;
}

int ShowStringMessage(int text_id, dialog::ModalDialog* owner, int caption_id, unsigned style) {
  if (owner) return owner->MessageBox(LoadString(text_id), LoadString(caption_id), style);
  return dialog::MessageBox(LoadString(text_id), LoadString(caption_id), style);
}

int PromptPin(dialog::ModalDialog* owner, int kind, SecretText* pin) {
  int title = 0, prompt = 0, icon = 0;
  if (kind == 1) {
    title = kIdsCardPinTitle, prompt = kIdsCardPinPrompt, icon = kCardIcon;
  } else if (kind == 16) {
    title = kIdsTokenPinTitle, prompt = kIdsTokenPinPrompt, icon = kTokenIcon;
  } else {
    return 2;
  }
  RUX_PIN_INFO info;
  // The record is zeroed and its size set before the library reads it.
  std::memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.owner = owner;
  info.title = LoadString(title).c_str();
  info.prompt = LoadString(prompt).c_str();
  // The icon is an integer id carried in the pointer field.
  info.icon = reinterpret_cast<void*>(static_cast<uintptr_t>(icon));
  const int result = RUX_UI_GetPIN(&info);
  // strnlen stops at the buffer's end, so a PIN that fills it without a terminator is still
  // bounded.
  if (result == 1 && pin) pin->Assign(std::string_view(info.pin, strnlen(info.pin, sizeof info.pin)));
  // The wipe runs whatever the result, so a cancelled prompt's record is cleared as well.
  SecureWipe(info.pin, sizeof info.pin);
  return result;
}

}  // namespace certpick

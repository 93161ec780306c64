// The picker's string table and the two small prompts its dialog opens: a
// message box of table strings and the token or smart-card PIN prompt of the
// certificate-interface library.
#pragma once

#include <string>

#include "SecretText.h"

namespace dialog {
class ModalDialog;
}

namespace certpick {

// Strings of the table, by id.
constexpr int kIdsNoSelection = 2029;         // "인증서가 선택되지 않았습니다..."
constexpr int kIdsWarning = 2030;             // "경고"
constexpr int kIdsError = 2032;               // "오류"
constexpr int kIdsNoCard = 2075;              // "스마트 카드 리더기에 스마트 카드가 삽입되지..."
constexpr int kIdsCardUnavailable = 2078;     // "스마트 카드 저장소를 사용할 수 없습니다..."
constexpr int kIdsCardPinTitle = 2035;
constexpr int kIdsCardPinPrompt = 2036;
constexpr int kIdsTokenPinTitle = 2037;
constexpr int kIdsTokenPinPrompt = 2038;
// The text of a string id (code page 949); empty for an id the table lacks.
const std::string& LoadString(int id);

// A message box of table strings over `owner` (null: none): the button
// pressed.
int ShowStringMessage(int text_id, dialog::ModalDialog* owner, int caption_id, unsigned style);

// The PIN prompt for kind 1 (smart card) or 16 (security token) over
// `owner`: what the prompt returned (1 with the PIN in `pin`, otherwise
// cancelled and `pin` untouched); 2 at once for any other kind. The prompt's
// record is wiped before it goes.
int PromptPin(dialog::ModalDialog* owner, int kind, SecretText* pin);

}  // namespace certpick

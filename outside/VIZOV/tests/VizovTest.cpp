// The PIN prompt and the certificate viewer, answered as a program's dialogs
// are: the record goes in, the dialog shows what it says, the answer comes
// back in the record.
#include "VIZOV.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Dialog.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

namespace {

using dialog::Action;
using dialog::Snapshot;

using Scripted = testing_support::ScriptedDialogs;

RUX_PIN_INFO PinRecord() {
  RUX_PIN_INFO info;
  std::memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.title = "Token PIN";
  info.prompt = "Enter the PIN.";
  info.icon = reinterpret_cast<void*>(static_cast<uintptr_t>(206));
  return info;
}

// What the prompt answers and leaves in the record for each way of closing
// it; a PIN longer than the field is cut, never written past it.
TEST(Vizov, PinPromptAnswersThroughTheRecord) {
  const std::string long_pin(300, '7');
  struct Case {
    const char* name;
    std::vector<Action> actions;
    int result;
    std::string pin;
  };
  const Case cases[] = {
      {"typed and confirmed", {Action::Type(RUX_PIN_BOX, "1234"), Action::Press(dialog::kIdOk)}, 1, "1234"},
      {"confirmed with Enter", {Action::Type(RUX_PIN_BOX, "0000"), Action::Key(dialog::vk::kReturn)}, 1, "0000"},
      {"confirmed empty", {Action::Press(dialog::kIdOk)}, 1, ""},
      {"cancelled after typing", {Action::Type(RUX_PIN_BOX, "1234"), Action::Press(dialog::kIdCancel)}, 0, "untouched"},
      {"nobody answers", {}, 0, "untouched"},
      {"too long: cut to the field", {Action::Type(RUX_PIN_BOX, long_pin), Action::Press(dialog::kIdOk)}, 1,
       std::string(RUX_PIN_MAX - 1, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted script(c.actions);
    dialog::ScopedDialogHandler handler(std::ref(script));
    RUX_PIN_INFO info = PinRecord();
    std::strcpy(info.pin, "untouched");
    EXPECT_EQ(RUX_UI_GetPIN(&info), c.result);
    EXPECT_EQ(std::string(info.pin), c.pin);
    ASSERT_FALSE(script.seen.empty());
    const Snapshot& first = script.seen[0];
    EXPECT_EQ(first.template_id, RUX_DLG_PIN);
    EXPECT_EQ(first.caption, "Token PIN");
    EXPECT_EQ(first.Find(RUX_PIN_PROMPT)->text, "Enter the PIN.");
    EXPECT_EQ(first.Find(RUX_PIN_ICON)->text, "icon 206");
    EXPECT_EQ(first.focus, RUX_PIN_BOX);
    // The host never sees the PIN itself.
    if (script.seen.size() > 1) {
      EXPECT_EQ(script.seen[1].Find(RUX_PIN_BOX)->text.find("1234"), std::string::npos);
    }
  }
}

// A record that is not one is refused before anything shows.
TEST(Vizov, RecordsOfAnotherSizeAreRefused) {
  int asked = 0;
  dialog::ScopedDialogHandler handler([&](const Snapshot&) {
    ++asked;
    return Action::None();
  });
  RUX_PIN_INFO pin = PinRecord();
  pin.size = 280 + 1;
  EXPECT_EQ(RUX_UI_GetPIN(&pin), -1);
  EXPECT_EQ(RUX_UI_GetPIN(nullptr), -1);
  RUX_VIEW_CERT_INFO view{};
  view.size = 48;
  EXPECT_EQ(RUX_UI_ViewCertificate(&view), -1);
  EXPECT_EQ(RUX_UI_ViewCertificate(nullptr), -1);
  EXPECT_EQ(asked, 0);
}

std::string Fixture(const std::string& relative) {
  const char* dir = std::getenv("PKI_FIXTURES");
  if (!dir) throw std::runtime_error("PKI_FIXTURES is not set");
  return std::string(dir) + "/" + relative;
}

// The value of the field named (UTF-8) on a page's list.
std::string FieldValue(const Snapshot& s, const char* name) {
  const dialog::ControlState* list = s.Find(RUX_VIEW_FIELDS);
  if (!list) return "(no list)";
  for (const auto& row : list->rows)
    if (row.cells.size() > 1 && row.cells[0] == testing_support::Cp949(name)) return row.cells[1];
  return "(no field)";
}

// The viewer shows the certificate's fields as openssl reads them, and the
// key-management certificate on a second page only when the flag says so.
TEST(Vizov, ViewerShowsTheFieldsOpensslReads) {
  const auto sign = testing_support::ReadFile(Fixture("npki/user/signCert.der"));
  const auto km = testing_support::ReadFile(Fixture("npki/user/kmCert.der"));
  auto openssl = [](const std::string& file, const char* option) {
    const std::string line = testing_support::Shell("openssl x509 -inform DER -noout -dateopt iso_8601 " +
                                                    std::string(option) + " -in " +
                                                    testing_support::ShellQuote(Fixture(file)));
    return line.substr(line.find('=') + 1);
  };
  for (const bool with_km : {false, true}) {
    SCOPED_TRACE(with_km ? "with the key-management certificate" : "signing certificate only");
    Scripted script({Action::Select(RUX_VIEW_FIELDS, 1), Action::Page(1), Action::Press(dialog::kIdOk)});
    dialog::ScopedDialogHandler handler(std::ref(script));
    RUX_VIEW_CERT_INFO info{};
    info.size = sizeof info;
    info.flags = RUX_VIEW_DEFAULT | (with_km ? RUX_VIEW_KM_CERT : 0);
    info.kind = 7;
    info.cert = sign.data();
    info.cert_size = static_cast<uint32_t>(sign.size());
    info.km_cert = km.data();   // given, but shown only with the flag
    info.km_cert_size = static_cast<uint32_t>(km.size());
    EXPECT_EQ(RUX_UI_ViewCertificate(&info), 0);
    ASSERT_GE(script.seen.size(), 3u);
    const Snapshot& first = script.seen[0];
    EXPECT_EQ(first.template_id, RUX_DLG_VIEWER);
    EXPECT_EQ(first.pages.size(), with_km ? 2u : 1u);
    EXPECT_EQ(FieldValue(first, "일련번호"), openssl("npki/user/signCert.der", "-serial"));
    // The local time of the end (the tests run in UTC) against openssl's.
    EXPECT_EQ(FieldValue(first, "유효 기간(끝)") + "Z", openssl("npki/user/signCert.der", "-enddate"));
    // Selecting a field shows its whole value in the box below.
    EXPECT_EQ(script.seen[1].Find(RUX_VIEW_VALUE)->text, FieldValue(first, "일련번호"));
    if (with_km) {
      EXPECT_EQ(script.seen[2].page, 1);
      EXPECT_EQ(FieldValue(script.seen[2], "일련번호"), openssl("npki/user/kmCert.der", "-serial"));
    } else {
      EXPECT_EQ(script.seen[2].refused, "no page 1");
    }
  }
}

// Bytes that are no certificate: a message box says so and nothing else
// shows.
TEST(Vizov, ViewerRefusesBytesThatAreNoCertificate) {
  Scripted script({});
  dialog::ScopedDialogHandler handler(std::ref(script));
  const unsigned char junk[] = {0x30, 0x03, 0x02, 0x01};
  RUX_VIEW_CERT_INFO info{};
  info.size = sizeof info;
  info.flags = RUX_VIEW_DEFAULT;
  info.cert = junk;
  info.cert_size = sizeof junk;
  EXPECT_EQ(RUX_UI_ViewCertificate(&info), -1);
  ASSERT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(script.seen[0].template_id, 0);
  EXPECT_EQ(dialog::RequestFor(script.seen[0]).lines[0], testing_support::Cp949("인증서를 읽을 수 없습니다."));
}

}  // namespace

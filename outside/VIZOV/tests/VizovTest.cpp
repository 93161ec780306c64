// The PIN prompt and the certificate viewer, answered as a program's dialogs
// are: the record goes in, the dialog shows what it says, the answer comes
// back in the record.
#include "VIZOV.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dialog.h"
#include "ScriptedDialogs.h"
#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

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

namespace {

// Driver records as the crypto core fills them; `extras` are the driver's
// extra texts (USB device ids among them).
struct Drivers {
  std::vector<P11DriverRecord> records;
  std::vector<std::vector<std::string>> extras;
  std::vector<std::vector<char*>> pointers;
  void Add(const char* name, int present, std::vector<std::string> extra = {}) {
    P11DriverRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strncpy(r.description, (std::string(name) + " token").c_str(), sizeof r.description - 1);
    r.present = present;
    records.push_back(r);
    extras.push_back(std::move(extra));
  }
  P11DriverRecord* Data() {
    pointers.assign(extras.size(), {});
    for (size_t i = 0; i < records.size(); ++i) {
      for (std::string& e : extras[i]) pointers[i].push_back(e.data());
      records[i].extraCount = static_cast<int32_t>(pointers[i].size());
      records[i].extra = pointers[i].empty() ? nullptr : pointers[i].data();
    }
    return records.data();
  }
};

class TokenPickers : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.root = testing_support::ScratchDir("vizov_machine");
    scoped_ = std::make_unique<winpath::ScopedMachine>(machine_);
  }
  static void Plug(const std::string& device) {
    ASSERT_TRUE(winpath::registry::CreateKey(winpath::Hive::kLocalMachine,
                                             "SYSTEM\\CurrentControlSet\\Enum\\" + device));
  }
  winpath::Machine machine_;
  std::unique_ptr<winpath::ScopedMachine> scoped_;
};

// Tokens count when their driver says so, or when a device the driver names
// is plugged in (its driver need not be installed).
TEST_F(TokenPickers, CountsConnectedTokens) {
  Plug("USB\\VID_1234&PID_0001");
  Drivers d;
  d.Add("absent", 0, {"USB\\VID_9999&PID_0009"});
  d.Add("present", 1);
  d.Add("plugged, not installed", 0, {"vendor text", "USB\\VID_1234&PID_0001"});
  d.Add("a text that is no device id", 0, {"USB\\VID_1234&PID_0001\\..\\x", "USB\\"});
  P11DriverRecord* records = d.Data();
  struct Case {
    const char* name;
    int count;       // records passed
    int connected;
    int index;       // -7: untouched
  } cases[] = {
      {"none passed", 0, 0, -7},
      {"only the absent one", 1, 0, -7},
      {"absent and present", 2, 1, 1},
      {"all four", 4, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int index = -7;
    EXPECT_EQ(RUX_UI_GetConnectedSecurityTokenCount(records, c.count, &index), c.connected);
    EXPECT_EQ(index, c.index);
  }
  int index = -7;
  EXPECT_EQ(RUX_UI_GetConnectedSecurityTokenCount(records + 2, 1, &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(RUX_UI_GetConnectedSecurityTokenCount(nullptr, 4, &index), 0);
}

// The token picker lists the connected drivers only and answers the chosen
// record's index; the slot picker answers the slot's position.
TEST_F(TokenPickers, PickersAnswerTheChosenIndex) {
  Drivers d;
  d.Add("first", 0);
  d.Add("second", 1);
  d.Add("third", 1);
  P11DriverRecord* records = d.Data();
  RUX_ST_SLOT_INFO slots[2] = {};
  slots[0].slotId = 11;
  std::strcpy(slots[0].label, "Token A");
  std::strcpy(slots[0].description, "Slot one");
  slots[1].slotId = 22;
  std::strcpy(slots[1].label, "Token B");
  std::memset(slots[1].description, 'x', sizeof slots[1].description);   // unterminated: read to its end
  struct Case {
    const char* name;
    bool slot_picker;
    std::vector<Action> actions;
    int result;
    int index;
  } cases[] = {
      {"a token chosen", false, {Action::Select(RUX_SELECT_LIST, 1), Action::Press(dialog::kIdOk)}, 1, 2},
      {"the first token by a double click", false, {Action::Activate(RUX_SELECT_LIST, 0)}, 1, 1},
      {"the token picker cancelled", false, {Action::Press(dialog::kIdCancel)}, 0, -7},
      {"a slot chosen", true, {Action::Select(RUX_SELECT_LIST, 1), Action::Press(dialog::kIdOk)}, 1, 1},
      {"the slot picker left to nobody", true, {}, 0, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted script(c.actions);
    dialog::ScopedDialogHandler handler(std::ref(script));
    int index = -7;
    const int result = c.slot_picker ? RUX_UI_SelectSTSlot(nullptr, slots, 2, &index)
                                     : RUX_UI_SelectSecurityToken(nullptr, records, 3, &index);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(index, c.index);
    ASSERT_FALSE(script.seen.empty());
    const Snapshot& s = script.seen[0];
    EXPECT_EQ(s.template_id, c.slot_picker ? RUX_DLG_SELECT_SLOT : RUX_DLG_SELECT_TOKEN);
    const dialog::ControlState* list = s.Find(RUX_SELECT_LIST);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows.size(), 2u);
    if (c.slot_picker) {
      EXPECT_EQ(list->rows[0].cells[0], "Token A");
      EXPECT_EQ(list->rows[1].cells[1], std::string(64, 'x'));
    } else {
      EXPECT_EQ(list->rows[0].cells[0], "second");
      EXPECT_EQ(list->rows[1].cells[1], "third token");
    }
  }
  int index = -7;
  EXPECT_EQ(RUX_UI_SelectSecurityToken(nullptr, records, 1, &index), 0) << "no connected token: nothing shown";
  EXPECT_EQ(RUX_UI_SelectSTSlot(nullptr, slots, 0, &index), -1);
  EXPECT_EQ(RUX_UI_SelectSecurityToken(nullptr, nullptr, 3, &index), -1);
  EXPECT_EQ(index, -7);
}

}  // namespace

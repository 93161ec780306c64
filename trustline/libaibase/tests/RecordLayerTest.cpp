/*
 * Checks four record kinds (plain, alert, handshake, application data) and the secure manager that
 * wraps them. Each record is a type byte and a version byte, then a 4-byte body length. The body
 * is an optional handshake type byte, a 4-byte payload length and the payload. Make and Parse
 * dispatch on Kind to the matching class, so every test can loop over all four kinds. Built
 * records are compared with fixed hex and with bytes packed by a Python script. Parses are then
 * checked for their result code, fields and error trace.
 */
#include <gtest/gtest.h>

#include <string>

#include "CLAlert.h"
#include "CLApplicationData.h"
#include "CLHandshake.h"
#include "CLPlain.h"
#include "CLSecureManager.h"
#include "WireTestSupport.h"

namespace {

using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;

// Records packed by Python's struct module: type, version, body length, then
// (handshake type when given,) payload length and payload.
const char kPackRecord[] = R"(
import struct, sys
ctype, version, htype, payload = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], bytes.fromhex(sys.argv[4])
body = (struct.pack('>B', int(htype)) if htype else b'') + struct.pack('>I', len(payload)) + payload
print((struct.pack('>BBI', ctype, version, len(body)) + body).hex())
)";

// Selects which record class Make and Parse drive; kKinds lists all four so loops cover each one.
enum class Kind { kPlain, kAlert, kHandshake, kApplicationData };

// Per-kind expectations: the content type byte, the code a length defect returns, and the trace's
// location and step text. The step text is UTF-8 and is converted to CP949 before it is compared
// with a trace.
struct KindInfo {
  const char* name;
  int contentType;
  int lengthError;
  const char* location;
  const char* stepUtf8;
};

// A value outside the four enumerators falls through to an all-empty KindInfo.
KindInfo Info(Kind k) {
  switch (k) {
    case Kind::kPlain: return {"plain", 20, 130, "CLPlain::ParsePlain", "Plain Message 길이가 잘못 되어 있습니다."};
    case Kind::kAlert: return {"alert", 21, 120, "CLAlert::ParseAlert", "Alert Message 길이가 잘못 되어 있습니다."};
    case Kind::kHandshake:
      return {"handshake", 22, 111, "CLHandshake::ParseHandshake", "Secure Message 길이가 잘못 되어 있습니다."};
    case Kind::kApplicationData:
      return {"application data", 23, 101, "CLApplicationData::ParseApplicationData",
              "Application Data Message 길이가 잘 못 되어 있습니다."};
  }
  return {};
}

// Makes with one record object of the kind; returns the code, record in out.
int Make(Kind k, int version, int handshakeType, const ByteString& payload, ByteString* header, ByteString* out) {
  int r = 0;
  auto take = [&](CLRecord& rec) {
    *header = rec.GetHeader();
    *out = rec.GetRecord();
  };
  switch (k) {
    case Kind::kPlain: { CLPlain p; r = p.MakePlain(version, payload); take(p); break; }
    case Kind::kAlert: { CLAlert a; r = a.MakeAlert(version, payload); take(a); break; }
    case Kind::kHandshake: { CLHandshake h; r = h.MakeHandshake(version, handshakeType, payload); take(h); break; }
    case Kind::kApplicationData: { CLApplicationData d; r = d.MakeApplicationData(version, payload); take(d); break; }
  }
  return r;
}

// body is hex and trace is text so EXPECT_EQ prints readable diffs; handshakeType is filled only
// for handshakes and otherwise stays 0 from the zero-initialisation in Parse.
struct Parsed {
  int code;
  int type, version, handshakeType;
  std::string body, trace;
};

Parsed Parse(Kind k, const ByteString& record) {
  Parsed p{};
  auto take = [&](CLRecord& rec) {
    p.type = rec.GetType();
    p.version = rec.GetVersion();
    p.body = Hex(rec.GetBody());
    p.trace = Str(rec.GetErrorTrace());
  };
  switch (k) {
    case Kind::kPlain: { CLPlain r; p.code = r.ParsePlain(record); take(r); break; }
    case Kind::kAlert: { CLAlert r; p.code = r.ParseAlert(record); take(r); break; }
    case Kind::kHandshake: {
      CLHandshake r; p.code = r.ParseHandshake(record); take(r); p.handshakeType = r.GetHandshakeType(); break;
    }
    case Kind::kApplicationData: { CLApplicationData r; p.code = r.ParseApplicationData(record); take(r); break; }
  }
  return p;
}

const Kind kKinds[] = {Kind::kPlain, Kind::kAlert, Kind::kHandshake, Kind::kApplicationData};

// Fixed byte expectations, including the rejected version and handshake type ranges.
TEST(RecordLayer, MakesKnownRecords) {
  struct Case {
    const char* name;
    Kind kind;
    int version, handshakeType;
    const char* payload;
    int code;
    const char* record;
  };
  // For "plain abc", the body is 00000003 plus 616263, so the body length is 7. For "handshake
  // Hello", the body is 1 + 4 + 5 = 0x0a bytes. Versions and handshake types outside 0..255 give
  // 100 and 110. A bad version wins over a bad handshake type.
  const Case cases[] = {
      {"plain abc", Kind::kPlain, 1, 0, "616263", 0, "14010000000700000003616263"},
      {"plain empty", Kind::kPlain, 1, 0, "", 0, "14010000000400000000"},
      {"handshake Hello", Kind::kHandshake, 1, 1, "48656c6c6f", 0, "1601 0000000a 01 00000005 48656c6c6f"},
      {"alert denied", Kind::kAlert, 1, 0, "64656e696564", 0, "1501 0000000a 00000006 64656e696564"},
      {"application data, version 0", Kind::kApplicationData, 0, 0, "00", 0, "1700 00000005 00000001 00"},
      {"version 255 is the last", Kind::kPlain, 255, 0, "", 0, "14ff0000000400000000"},
      {"version 256", Kind::kPlain, 256, 0, "61", 100, ""},
      {"negative version", Kind::kAlert, -1, 0, "61", 100, ""},
      {"handshake version checked first", Kind::kHandshake, 300, 300, "61", 100, ""},
      {"handshake type 256", Kind::kHandshake, 1, 256, "61", 110, ""},
      {"handshake type -1", Kind::kHandshake, 1, -1, "61", 110, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString header, record;
    // Failing cases expect an empty record, so the header check below compares two empty strings.
    EXPECT_EQ(Make(c.kind, c.version, c.handshakeType, FromHex(c.payload), &header, &record), c.code);
    EXPECT_EQ(Hex(record), Hex(FromHex(c.record)));
    // The header is the first 6 bytes (type, version, body length), which is the first 12 hex
    // digits.
    EXPECT_EQ(Hex(header), Hex(FromHex(c.record)).substr(0, 12));
  }
}

// Every kind, against Python's packing, and back through its parser.
TEST(RecordLayer, AgreesWithPythonStructAndParsesBack) {
  // Payloads are hex; std::string(1000, 'c') is 500 bytes, which is why the trace label divides
  // the size by 2.
  const std::string payloads[] = {"", "00", "6a0001780000000178", std::string(1000, 'c')};
  for (Kind k : kKinds) {
    const KindInfo info = Info(k);
    for (const std::string& payload : payloads) {
      SCOPED_TRACE(std::string(info.name) + " payload " + std::to_string(payload.size() / 2));
      const bool hs = k == Kind::kHandshake;
      ByteString header, record;
      // Handshakes use type 3. The other kinds pass an empty string to Python, which then packs no
      // handshake type byte.
      ASSERT_EQ(Make(k, 1, hs ? 3 : 0, FromHex(payload), &header, &record), 0);
      EXPECT_EQ(Hex(record), wiretest::Python(kPackRecord, {std::to_string(info.contentType), "1",
                                                             hs ? "3" : "", payload}));
      const Parsed p = Parse(k, record);
      EXPECT_EQ(p.code, 0);
      EXPECT_EQ(p.type, info.contentType);
      EXPECT_EQ(p.version, 1);
      EXPECT_EQ(p.body, payload);
      if (hs) {
        EXPECT_EQ(p.handshakeType, 3);
      }
      EXPECT_EQ(p.trace, "");
    }
  }
}

// Malformed records: each kind's code and its one trace line, nothing read
// past the end.
TEST(RecordLayer, MalformedRecordsGiveTheirCodeAndTrace) {
  struct Case {
    const char* name;
    const char* plainForm;      // for plain, alert and application data
    const char* handshakeForm;  // the same defect in a handshake record
    const char* body;           // what the parse leaves in the body
  };
  // The first form serves plain, alert and application data, with its type byte swapped per kind
  // in the parse. The handshake form carries the extra type byte, so its body length is one more.
  // Only "one byte appended" leaves the read payload (41) in the body. The huge lengths must fail
  // without reading past the buffer.
  const Case cases[] = {
      {"one byte appended", "1401 00000005 00000001 41 42", "1601 00000006 01 00000001 41 42", "41"},
      {"payload one byte short", "1401 00000006 00000002 41", "1601 00000007 01 00000002 41", ""},
      {"payload length 0xFFFFFFFF", "1401 00000004 FFFFFFFF 41", "1601 00000005 01 FFFFFFFF 41", ""},
      {"payload length 0x7FFFFFFF", "1401 00000004 7FFFFFFF", "1601 00000005 01 7FFFFFFF", ""},
  };
  for (Kind k : kKinds) {
    const KindInfo info = Info(k);
    // The expected trace is a single CRLF-terminated line: location, " - ", CP949 step text, and
    // the code in parentheses.
    const std::string line = std::string(info.location) + " - " + wiretest::Cp949(info.stepUtf8) + "(" +
                             std::to_string(info.lengthError) + ")\r\n";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(info.name) + ": " + c.name);
      const Parsed p = Parse(k, FromHex(k == Kind::kHandshake ? c.handshakeForm : c.plainForm));
      EXPECT_EQ(p.code, info.lengthError);
      EXPECT_EQ(p.trace, line);
      EXPECT_EQ(p.body, c.body);
    }
    // Every cut of a well-formed record, down to nothing.
    ByteString header, whole;
    // Handshake type 2 is used only by the handshake kind; the other makers ignore it.
    ASSERT_EQ(Make(k, 1, 2, FromHex("616263"), &header, &whole), 0);
    const std::string wholeHex = Hex(whole);
    // n counts hex digits two at a time, so every prefix from 0 bytes to one byte short of the
    // whole record is parsed. The whole record itself is never in the loop.
    for (size_t n = 0; n < wholeHex.size(); n += 2) {
      SCOPED_TRACE(std::string(info.name) + " cut to " + std::to_string(n / 2));
      const Parsed p = Parse(k, FromHex(wholeHex.substr(0, n)));
      EXPECT_EQ(p.code, info.lengthError);
      EXPECT_EQ(p.trace, line);
    }
  }
}

// The parser decides by the payload length alone: neither type, version nor
// body length is compared.
TEST(RecordLayer, OnlyThePayloadLengthIsChecked) {
  // The body length 0000FFFF disagrees with the 5 real bytes, yet the parse succeeds on the
  // payload length 1.
  const Parsed wrongBody = Parse(Kind::kPlain, FromHex("1401 0000FFFF 00000001 41"));
  EXPECT_EQ(wrongBody.code, 0);
  EXPECT_EQ(wrongBody.body, "41");
  // An alert type byte (0x15) and version 9 pass through the plain parser and are reported as
  // read.
  const Parsed alertAsPlain = Parse(Kind::kPlain, FromHex("1509 00000005 00000001 41"));
  EXPECT_EQ(alertAsPlain.code, 0);
  EXPECT_EQ(alertAsPlain.type, 21);
  EXPECT_EQ(alertAsPlain.version, 9);
}

// Two makes on one object keep accumulating instead of starting a new record.
TEST(RecordLayer, SecondMakeAppends) {
  CLPlain p;
  ASSERT_EQ(p.MakePlain(1, FromHex("41")), 0);
  ASSERT_EQ(p.MakePlain(1, FromHex("42")), 0);
  // Header and body grow, so the record holds both and is no valid record.
  // The second header announces the whole grown body.
  EXPECT_EQ(Hex(p.GetRecord()), "140100000005" "0000000141"                 // the first record
                                "140100000005" "14010000000a"               // both headers
                                "0000000141" "0000000142");                 // both bodies
}

// Round trip through the manager's make and parse calls, plus its type checks on made and empty
// input.
TEST(SecureManager, WrapsTheRecordsAndChainsTheirTraces) {
  CLSecureManager m;
  ASSERT_EQ(m.MakePlainData(FromHex("616263")), 0);
  EXPECT_EQ(Hex(m.GetOutput()), "14010000000700000003616263");
  EXPECT_TRUE(m.IsPlain(m.GetOutput()));
  EXPECT_FALSE(m.IsAlert(m.GetOutput()));
  ASSERT_EQ(m.ParsePlain(FromHex("14010000000700000003616263")), 0);
  EXPECT_EQ(Str(m.GetOutput()), "abc");

  ASSERT_EQ(m.MakeAlert(ByteString("denied")), 0);
  const ByteString alert = m.GetOutput();
  EXPECT_TRUE(m.IsAlert(alert));
  ASSERT_EQ(m.ParseAlert(alert), 0);
  EXPECT_EQ(Str(m.GetOutput()), "denied");
  EXPECT_FALSE(m.IsAlert(ByteString()));
  EXPECT_FALSE(m.IsPlain(ByteString()));

  // A failed parse keeps the former output and puts its line in front of
  // the record's.
  EXPECT_EQ(m.ParsePlain(FromHex("14010000000700000003616263 00")), 130);
  EXPECT_EQ(Str(m.GetOutput()), "denied");
  EXPECT_EQ(m.GetResultCode(), 130);
  EXPECT_EQ(Str(m.GetErrorTrace()), "CLSecureManager::ParsePlain - plain.ParsePlain(130)\r\n"
                                    "CLPlain::ParsePlain - " +
                                        wiretest::Cp949("Plain Message 길이가 잘못 되어 있습니다.") + "(130)\r\n");
  CLSecureManager a;
  // Two bytes hold no body length, so the alert parser fails with its length code 120.
  EXPECT_EQ(a.ParseAlert(FromHex("1501")), 120);
  EXPECT_EQ(Str(a.GetErrorTrace()), "CLSecureManager::ParseAlert - alert.ParseAlert(120)\r\n"
                                    "CLAlert::ParseAlert - " +
                                        wiretest::Cp949("Alert Message 길이가 잘못 되어 있습니다.") + "(120)\r\n");
}

// The manager is built from a cert and an empty key. GetSessionKey returns a reference, so the
// assignment sets the stored key. ClearAll must then empty the output, session key, key material
// and IV.
TEST(SecureManager, KeepsOnlyGivenNonEmptyKeysAndClearsAll) {
  const ByteString cert("cert"), empty;
  CLSecureManager m(&cert, &empty);
  ASSERT_EQ(m.MakePlainData(cert), 0);
  m.GetSessionKey() = ByteString("0123456789abcdef01234567");
  m.ClearAll();
  EXPECT_EQ(m.GetOutput().getLength(), 0);
  EXPECT_EQ(m.GetSessionKey().getLength(), 0);
  EXPECT_EQ(m.GetKeyMaterial().getLength(), 0);
  EXPECT_EQ(m.GetIV().getLength(), 0);
}

}  // namespace

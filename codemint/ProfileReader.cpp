// Reads a profile XML over expat into an mwxProfile.
#include <expat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CodemintTexts.h"
#include "Cp949.h"
#include "SecureWipe.h"
#include "VXTCore.h"
#include "codemint/Profile.h"

namespace codemint {
namespace {

// Upper bound, in bytes, for the element path such as "<Mintwork><Doc><Page>" that StartElement
// builds; an element that would push the path past it fails the parse.
constexpr size_t kPathMax = 2048;
// Every text field is 128 bytes or wider, so a value of at most 127 bytes plus its NUL always
// fits; Store relies on this.
constexpr size_t kAttrMax = 127;  // bytes after conversion, without the NUL

// Written only by OnCryptoModule and SetSigningSwitch; a parse that later fails does not put back
// the value it had before.
bool g_signing_switch = false;

// State the expat callbacks share through the user-data pointer: the first error, the path of open
// elements, and the records that the next nested element attaches to (doc for pages, page for
// matrix sizes).
struct Reader {
  int error_flag = 0;
  char message[256] = {};
  std::string path;
  mwxProfile* profile = nullptr;
  mwxDoc* doc = nullptr;
  mwxPage* page = nullptr;
  mwxCert* cert = nullptr;

  // Text(text) is used as the format and is given arg, or an empty string when arg is null;
  // snprintf cuts the message at 256 bytes.
  void Fail(int flag, TextId text, const char* arg = nullptr) {
    error_flag = flag;
    std::snprintf(message, sizeof message, Text(text), arg ? arg : "");
  }
};

// One attribute, converted to code page 949.
struct Attr {
  std::string name;
  std::string value;
};

// Attribute names and values arrive as UTF-8; every character code page 949
// holds is kept, any other becomes one "?" per byte.
std::string Utf8ToCp949(const char* utf8) { return cp949::FromUtf8(utf8, cp949::Replacement::kPerByte); }

// Converts the attributes; false (and the reader's error set) when one is too
// long for the profile's fields.
bool ReadAttrs(Reader& r, const XML_Char** atts, std::vector<Attr>& out) {
  // atts holds name, value pairs ended by a null; the atts[i + 1] check also stops on a lone
  // trailing name.
  for (size_t i = 0; atts && atts[i] && atts[i + 1]; i += 2) {
    Attr a{Utf8ToCp949(atts[i]), Utf8ToCp949(atts[i + 1])};
    // A long name is cut to kAttrMax bytes so that the message quotes at most that much of it.
    if (a.name.size() > kAttrMax) {
      a.name.resize(kAttrMax);
      r.Fail(1, TextId::kAttrTooLong, a.name.c_str());
      return false;
    }
    // The name has already passed its length check here, so it is quoted whole.
    if (a.value.size() > kAttrMax) {
      r.Fail(1, TextId::kAttrTooLong, a.name.c_str());
      return false;
    }
    out.push_back(std::move(a));
  }
  return true;
}

// Decimal like atoi: leading blanks, a sign, digits; held within 32 bits.
int32_t ReadInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // v stops growing at 2147483648 so it cannot overflow: "-2147483648" negates to INT32_MIN, while
  // "2147483648" or "99999999999" is clamped to INT32_MAX below; "12ab" gives 12, and "" or "abc"
  // gives 0.
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT32_MAX) + 1) v = static_cast<long long>(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

template <size_t N>
void Store(char (&field)[N], const std::string& value) {
  // Callers pass values that ReadAttrs has held to kAttrMax bytes, or a short literal, so copying
  // the value with its NUL stays inside any field that passes this assert.
  static_assert(N > kAttrMax, "every field holds an attribute value");
  std::memcpy(field, value.c_str(), value.size() + 1);
}

// The credential attributes both elements know; false for any other name.
bool StoreCredential(mwxCredentials& c, const Attr& a) {
  // Shared by OnCryptoModule and OnCert so both elements accept the same seven names; initpath and
  // ldaplib are handled only by OnCryptoModule.
  if (a.name == "certPath") Store(c.certPath, a.value);
  else if (a.name == "keyPath") Store(c.keyPath, a.value);
  else if (a.name == "passwd") Store(c.passwd, a.value);
  else if (a.name == "passwdc") Store(c.passwdc, a.value);
  else if (a.name == "signprofile") Store(c.signprofile, a.value);
  else if (a.name == "profilepath") Store(c.profilepath, a.value);
  else if (a.name == "signtype") Store(c.signtype, a.value);
  else return false;
  return true;
}

// Only the two password fields are wiped; the paths and the rest go with the record's delete.
void WipeCredentials(mwxCredentials& c) {
  SecureWipe(c.passwd, sizeof c.passwd);
  SecureWipe(c.passwdc, sizeof c.passwdc);
}

// Deciphers passwdc into passwd through the crypto core's shared key; passwd
// stays empty when that fails or the plain text does not fit.
template <size_t N>
void DecipherPasswd(const char* passwdc, char (&passwd)[N]) {
  // Cleared first so that any failure below leaves passwd empty, which the callers then report as
  // a deciphering failure.
  SecureWipe(passwd, N);
  unsigned char* plain = nullptr;
  int plain_length = 0;
  const int rc = QXDecryptSK(10, 1, reinterpret_cast<const unsigned char*>(passwdc),
                             static_cast<int>(std::strlen(passwdc)), &plain, &plain_length);
  // A plain text of N bytes or more is dropped rather than cut, because the NUL needs one byte:
  // with N = 128, at most 127 bytes are kept.
  if (rc == 0 && plain && plain_length >= 0 && static_cast<size_t>(plain_length) < N) {
    std::memcpy(passwd, plain, static_cast<size_t>(plain_length));
    passwd[plain_length] = '\0';
    passwd[N - 1] = '\0';
  }
  // The core's buffer is wiped and handed back to QXFree even when its content was rejected.
  if (plain) {
    SecureWipe(plain, plain_length > 0 ? static_cast<size_t>(plain_length) : 0);
    QXFree(plain);
  }
}

// A signprofile that does not ask for one is "none"; one that does needs its path.
template <size_t N, size_t M>
bool CheckSignProfile(Reader& r, char (&signprofile)[N], const char (&profilepath)[M]) {
  // strstr matches "yes" anywhere and is case-sensitive: "no" or "YES" becomes "none", "yes" or
  // "yes2" is kept and then needs profilepath, and an empty signprofile stays empty without a
  // check.
  if (signprofile[0] && !std::strstr(signprofile, "yes")) {
    Store(signprofile, "none");
  } else if (std::strstr(signprofile, "yes") && !profilepath[0]) {
    r.Fail(1, TextId::kCertBadProfilePath);
    return false;
  }
  return true;
}

// The Doc is linked into the profile only after every attribute has passed; on any refusal it is
// deleted here, so no half-made record is ever linked.
void OnDoc(Reader& r, const std::vector<Attr>& attrs) {
  auto* d = new (std::nothrow) mwxDoc();
  if (!d) return r.Fail(-1, TextId::kNoMemoryDoc);
  // -1 marks a Doc with no usable validint; an empty attribute leaves it at -1, while "0" stores
  // 0.
  d->validint = -1;
  for (const Attr& a : attrs) {
    if (a.name == "name") Store(d->name, a.value);
    else if (a.name == "validstr") Store(d->validstr, a.value);
    else if (a.name == "validint") {
      if (!a.value.empty()) d->validint = ReadInt(a.value);
    } else {
      delete d;
      return r.Fail(1, TextId::kUnknownAttr, a.name.c_str());
    }
  }
  if (!d->name[0]) {
    delete d;
    return r.Fail(1, TextId::kDocNoName);
  }
  mwxProfile* p = r.profile;
  (p->last_doc ? p->last_doc->next : p->first_doc) = d;
  p->last_doc = d;
  r.doc = d;
  // A new Doc starts with no current page, so a MatrixSize that comes before its first Page cannot
  // change the previous Doc's page.
  r.page = nullptr;
}

void OnPage(Reader& r, const std::vector<Attr>& attrs) {
  if (!r.doc) return;
  auto* pg = new (std::nothrow) mwxPage();
  if (!pg) return r.Fail(-1, TextId::kNoMemoryPage);
  for (const Attr& a : attrs) {
    if (a.name == "name") Store(pg->name, a.value);
    else if (a.name == "width") pg->width = ReadInt(a.value);
    else if (a.name == "height") pg->height = ReadInt(a.value);
    else {
      delete pg;
      return r.Fail(1, TextId::kUnknownAttr, a.name.c_str());
    }
  }
  TextId problem = TextId::kCount;
  // Only the first problem is reported, checked in the order name, height, width.
  if (!pg->name[0]) problem = TextId::kPageNoName;
  else if (pg->height < 0) problem = TextId::kPageBadHeight;
  else if (pg->width < 0) problem = TextId::kPageBadWidth;
  if (problem != TextId::kCount) {
    delete pg;
    return r.Fail(1, problem);
  }
  (r.doc->last_page ? r.doc->last_page->next : r.doc->first_page) = pg;
  r.doc->last_page = pg;
  r.page = pg;
}

void OnMatrixSize(Reader& r, const std::vector<Attr>& attrs) {
  if (!r.page) return;
  mwxPage& pg = *r.page;
  // Set before the attributes so that a MatrixSize without minheight gets 45; width and max keep
  // what the page already held, which is zero for a fresh page.
  pg.matrix_minheight = 45;
  for (const Attr& a : attrs) {
    if (a.name == "width") pg.matrix_width = ReadInt(a.value);
    else if (a.name == "max" || a.name == "maxheight") pg.matrix_max = ReadInt(a.value);
    else if (a.name == "minheight") pg.matrix_minheight = ReadInt(a.value);
    else return r.Fail(1, TextId::kUnknownAttr, a.name.c_str());
  }
  // Values stored before a failure stay in the page, but the error makes ParseProfile free the
  // whole profile.
  if (pg.matrix_max < 0) return r.Fail(1, TextId::kMatrixBadMax);
  if (pg.matrix_width < 0) return r.Fail(1, TextId::kMatrixBadWidth);
}

void OnModule(Reader& r, const std::vector<Attr>& attrs) {
  mwxProfile& p = *r.profile;
  // Reset on each Module element, so processlevel is 0 unless this element gives it; sitecode is
  // not reset and keeps its earlier value.
  p.processlevel = 0;
  for (const Attr& a : attrs) {
    if (a.name == "sitecode") p.sitecode = ReadInt(a.value);
    else if (a.name == "processlevel") p.processlevel = ReadInt(a.value);
    else if (a.name == "version") Store(p.version, a.value);
    else if (a.name == "orgname") Store(p.orgname, a.value);
    else return r.Fail(1, TextId::kUnknownAttr, a.name.c_str());
  }
  if (p.sitecode < 0) return r.Fail(1, TextId::kModuleBadSitecode);
  if (!p.version[0]) return r.Fail(1, TextId::kModuleBadVersion);
}

void OnMatrixModule(Reader& r, const std::vector<Attr>& attrs) {
  mwxProfile& p = *r.profile;
  struct Field {
    const char* name;
    int32_t* value;
  };
  // Maps each accepted name to the field it fills; a name not in the table fails the parse, and a
  // repeated name overwrites the earlier value.
  const Field fields[] = {{"convert2img", &p.convert2img},       {"version", &p.matrix_version},
                          {"format", &p.format},                 {"redundancycode", &p.redundancycode},
                          {"rsctrl", &p.rsctrl},                 {"codingblocknumber", &p.codingblocknumber},
                          {"mincodewordblock", &p.mincodewordblock}, {"density", &p.density},
                          {"dpi", &p.dpi}};
  for (const Attr& a : attrs) {
    const Field* f = nullptr;
    for (const Field& x : fields)
      if (a.name == x.name) f = &x;
    if (!f) return r.Fail(1, TextId::kUnknownAttr, a.name.c_str());
    *f->value = ReadInt(a.value);
  }
  if (p.convert2img < 0) return r.Fail(1, TextId::kMatrixModuleBadConvert);
  // Values below 1 fall back: these six become 0, density becomes 3 and dpi becomes 450, so
  // format="-5" gives 0 and dpi="0" gives 450.
  for (int32_t* v : {&p.matrix_version, &p.format, &p.redundancycode, &p.rsctrl, &p.codingblocknumber,
                     &p.mincodewordblock})
    if (*v < 1) *v = 0;
  if (p.density < 1) p.density = 3;
  if (p.dpi < 1) p.dpi = 450;
}

void OnCryptoModule(Reader& r, const std::vector<Attr>& attrs) {
  mwxProfile& p = *r.profile;
  mwxCredentials& c = p.credentials;
  // Signing is taken as on for each CryptoModule; a protecttype attribute, whatever its value,
  // turns it off, and the path, password and toolkit checks below are then skipped.
  g_signing_switch = true;
  for (const Attr& a : attrs) {
    if (StoreCredential(c, a)) continue;
    if (a.name == "toolkitcode") p.toolkitcode = ReadInt(a.value);
    else if (a.name == "initpath") Store(c.initpath, a.value);
    else if (a.name == "ldaplib") Store(c.ldaplib, a.value);
    else if (a.name == "protecttype") g_signing_switch = false;
    else return r.Fail(1, TextId::kUnknownAttr, a.name.c_str());
  }
  if (g_signing_switch && !c.certPath[0]) return r.Fail(1, TextId::kCryptoBadCertPath);
  if (g_signing_switch && !c.keyPath[0]) return r.Fail(1, TextId::kCryptoBadKeyPath);
  // A given passwdc replaces any plain passwd, even when signing is off.
  if (c.passwdc[0]) DecipherPasswd(c.passwdc, c.passwd);
  if (g_signing_switch && !c.passwd[0])
    return r.Fail(1, c.passwdc[0] ? TextId::kCryptoPasswdcFailed : TextId::kCryptoBadPasswd);
  if (g_signing_switch && p.toolkitcode < 0) return r.Fail(1, TextId::kCryptoBadToolkit);
  // This is the last step, so its result needs no check: a failure has already set the reader's
  // error.
  CheckSignProfile(r, c.signprofile, c.profilepath);
}

// Every path that deletes a Cert goes through here, so its passwords are wiped before the memory
// is released.
void WipeCert(mwxCert* c) {
  WipeCredentials(c->credentials);
  delete c;
}

void OnCert(Reader& r, const std::vector<Attr>& attrs) {
  auto* cert = new (std::nothrow) mwxCert();
  if (!cert) return r.Fail(-1, TextId::kNoMemoryCert);
  mwxCredentials& c = cert->credentials;
  for (const Attr& a : attrs) {
    // Any name other than id and the seven credential names fails the parse.
    if (a.name == "id") Store(cert->id, a.value);
    else if (!StoreCredential(c, a)) {
      WipeCert(cert);
      return r.Fail(1, TextId::kUnknownCertAttr, a.name.c_str());
    }
  }
  TextId problem = TextId::kCount;
  // Checks run in the order certPath, keyPath, password; deciphering is tried only when both paths
  // are present.
  if (!c.certPath[0]) problem = TextId::kCertBadCertPath;
  else if (!c.keyPath[0]) problem = TextId::kCertBadKeyPath;
  if (problem == TextId::kCount) {
    if (c.passwdc[0]) DecipherPasswd(c.passwdc, c.passwd);
    if (!c.passwd[0]) problem = c.passwdc[0] ? TextId::kCertPasswdcFailed : TextId::kCertBadPasswd;
  }
  if (problem != TextId::kCount) {
    WipeCert(cert);
    return r.Fail(1, problem);
  }
  // The Cert is linked at the tail only after every check has passed, which keeps the list in
  // document order.
  if (!CheckSignProfile(r, c.signprofile, c.profilepath)) return WipeCert(cert);
  mwxProfile* p = r.profile;
  (p->last_cert ? p->last_cert->next : p->first_cert) = cert;
  p->last_cert = cert;
  r.cert = cert;
}

using Handler = void (*)(Reader&, const std::vector<Attr>&);
struct Route {
  const char* path;
  Handler handler;
};
// Paths are matched whole from the root, so an element is handled only at exactly this nesting; a
// Doc inside Module or a Page directly under Mintwork is passed over without a handler or an
// error.
constexpr Route kRoutes[] = {
    {"<Mintwork><Doc>", OnDoc},
    {"<Mintwork><Doc><Page>", OnPage},
    {"<Mintwork><Doc><Page><MatrixSize>", OnMatrixSize},
    {"<Mintwork><Module>", OnModule},
    {"<Mintwork><Module><MatrixModule>", OnMatrixModule},
    {"<Mintwork><Module><CryptoModule>", OnCryptoModule},
    {"<Mintwork><Cert>", OnCert},
};

void XMLCALL StartElement(void* user, const XML_Char* name, const XML_Char** atts) {
  auto& r = *static_cast<Reader*>(user);
  // expat keeps calling after a handler fails, so once an error is set every later element does
  // nothing and only the first failure is reported.
  if (r.error_flag != 0) return;
  const size_t name_length = std::strlen(name);
  // The 2 counts the brackets added below; exceeding kPathMax fails the parse instead of growing
  // the path.
  if (r.path.size() + name_length + 2 > kPathMax) return r.Fail(1, TextId::kPathTooLong);
  r.path += "<" + std::string(name) + ">";
  for (const Route& route : kRoutes) {
    if (r.path != route.path) continue;
    std::vector<Attr> attrs;
    // Attributes are converted and checked only for routed elements, so an over-long attribute on
    // any other element is not an error.
    if (ReadAttrs(r, atts, attrs)) route.handler(r, attrs);
    return;
  }
}

void XMLCALL EndElement(void* user, const XML_Char* name) {
  auto& r = *static_cast<Reader*>(user);
  const std::string tail = "<" + std::string(name) + ">";
  // The tail is removed only when the path ends with this element's tag, so an end tag whose start
  // was never appended leaves the path unchanged.
  if (r.path.size() >= tail.size() && r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0)
    r.path.resize(r.path.size() - tail.size());
}

int XMLCALL ConvertEucKr(void*, const char* s) {
  // expat passes the two bytes of a sequence; a pair that decodes to 0 is returned as -1, which
  // tells expat the sequence is malformed.
  const char16_t ch = cp949::DecodePair(static_cast<uint8_t>(s[0]), static_cast<uint8_t>(s[1]));
  return ch == 0 ? -1 : ch;
}

// Declares EUC-KR (read as code page 949) for the names a profile may give.
int XMLCALL EucKrEncodingHandler(void*, const XML_Char* name, XML_Encoding* info) {
  static const char* const kNames[] = {"euc-kr", "EUC-KR", "euc_kr", "EUC_KR"};
  bool known = false;
  for (const char* n : kNames) known = known || std::strcmp(name, n) == 0;
  // Any other encoding name is refused, and expat then fails the parse.
  if (!known) return XML_STATUS_ERROR;
  // Bytes below 0x80 stand for themselves; -2 tells expat that every other byte starts a two-byte
  // sequence, which it hands to ConvertEucKr.
  for (int b = 0; b < 256; ++b) info->map[b] = b < 0x80 ? b : -2;
  info->data = nullptr;
  info->convert = ConvertEucKr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// Pages are freed through their next links before the Doc itself.
void FreeDoc(mwxDoc* d) {
  for (mwxPage* pg = d->first_page; pg;) {
    mwxPage* next = pg->next;
    delete pg;
    pg = next;
  }
  delete d;
}

}  // namespace

bool SigningSwitch() { return g_signing_switch; }
void SetSigningSwitch(bool on) { g_signing_switch = on; }

void FreeProfileRecord(mwxProfile* p) {
  if (!p) return;
  for (mwxDoc* d = p->first_doc; d;) {
    mwxDoc* next = d->next;
    FreeDoc(d);
    d = next;
  }
  for (mwxCert* c = p->first_cert; c;) {
    mwxCert* next = c->next;
    WipeCert(c);
    c = next;
  }
  WipeCredentials(p->credentials);
  delete p;
}

// On any failure, including a handler error that expat never sees, the partly built profile is
// freed and only error_flag and message come back.
ParseResult ParseProfile(const char* xml, size_t length) {
  ParseResult result;
  auto* profile = new (std::nothrow) mwxProfile();
  // An empty message with flag -1 is what Finish in ProfileStore reads as out of memory with
  // nothing parsed.
  if (!profile) {
    result.error_flag = -1;
    return result;
  }
  Reader reader;
  reader.profile = profile;
  // No encoding is forced, so the document's declaration chooses it, and an EUC-KR name reaches
  // EucKrEncodingHandler.
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) {
    FreeProfileRecord(profile);
    result.error_flag = -1;
    return result;
  }
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, StartElement, EndElement);
  XML_SetUnknownEncodingHandler(parser, EucKrEncodingHandler, nullptr);
  bool parsed = true;
  // XML_Parse takes an int length, so a larger document is refused before the call; the whole text
  // goes in one call marked final.
  if (length > static_cast<size_t>(INT_MAX) ||
      XML_Parse(parser, xml, static_cast<int>(length), XML_TRUE) == XML_STATUS_ERROR) {
    parsed = false;
    const char* text = length > static_cast<size_t>(INT_MAX) ? "document too large"
                                                              : XML_ErrorString(XML_GetErrorCode(parser));
    // An XML error overrides any handler error, so the message names the expat error and the line
    // it was found on.
    reader.error_flag = 1;
    std::snprintf(reader.message, sizeof reader.message, Text(TextId::kXmlErrorAtLine), text,
                  static_cast<int>(XML_GetCurrentLineNumber(parser)));
    std::fprintf(stderr, "%s\n", reader.message);
  }
  XML_ParserFree(parser);
  result.error_flag = reader.error_flag;
  std::memcpy(result.message, reader.message, sizeof result.message);
  if (!parsed || reader.error_flag != 0) {
    FreeProfileRecord(profile);
    return result;
  }
  result.profile = profile;
  return result;
}

}  // namespace codemint

/*
 * Turns a verify or register call into one round trip with the validation server. Each API call
 * builds its body with CBizCVAClient and hands it to Request, which runs ProcessMessage and sets
 * the general message on failure. ProcessMessage wraps the body in a roaming message, sends it
 * through a fresh CSecureTunnel as a plain record, parses the answer and reads the server's result
 * code from item 0. resultCode follows every step, so after a failure it holds the code of the
 * step that stopped.
 */
#include "CCVAClientAPI.h"

#include <climits>

#include "ByteCursor.h"
#include "CBizCVAClient.h"
#include "CLItemBuffer.h"
#include "CLRoamingMessage.h"
#include "CSecureTunnel.h"
#include "ClientTexts.h"

namespace {

// The server writes its result code as decimal text: leading white space and
// one sign are accepted, then digits up to the end of the item. Text without
// a digit, with anything after the digits ("0abc"), or a value beyond 32 bits
// is no code at all; reading it as 0 would report success for an answer
// nobody understood.
bool ReadResultCode(const ByteString& item, int* code) {
  const uint8_t* p = trustline_base::BytesOf(item);
  const size_t n = trustline_base::LengthOf(item);
  size_t i = 0;
  while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  long long value = 0;
  size_t digits = 0;
  for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (p[i] - '0');
    // The bound is INT_MAX + 1 so that "-2147483648" survives until the sign is applied, and it
    // stops long digit runs before they overflow; "2147483648" passes here but fails the range
    // check below.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  // "+" alone has no digit and "12 " stops before the end; both are refused.
  if (digits == 0 || i != n) return false;
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  *code = static_cast<int>(value);
  return true;
}

}  // namespace

CCVAClientAPI::CCVAClientAPI() : m_nPort(0), m_nIoTimeoutSeconds(CSocketClient::kDefaultIoTimeoutSeconds) {}

CCVAClientAPI::~CCVAClientAPI() = default;

int CCVAClientAPI::SetInfo(const char* host, int port, const char* serviceId) {
  m_bsHost = host ? host : "";
  m_nPort = port;
  m_bsServiceID = serviceId ? serviceId : "";
  return 0;
}

int CCVAClientAPI::API_Verify(const char* data, const unsigned char* certificate, int length) {
  ResetError();
  CBizCVAClient builder;
  ByteString body;
  builder.MakeRequestValidData(data, ByteString(certificate, length), body);
  return Request(cltext::kApiVerify, kVerifyRequest, body, builder);
}

int CCVAClientAPI::API_RegisterCert(const unsigned char* certificate, int length) {
  ResetError();
  CBizCVAClient builder;
  ByteString body;
  builder.MakeRequestValidData(ByteString(certificate, length), body);
  return Request(cltext::kApiRegisterCert, kRegisterRequest, body, builder);
}

int CCVAClientAPI::Request(const char* location, unsigned char type, const ByteString& body,
                           CBizCVAClient& builder) {
  ByteString answerBody;
  const int r = ProcessMessage(type, body, answerBody);
  resultCode = r;
  if (r != 0) {  // a negative server code is a failure too
    m_bsGeneralMsg = cltext::VerifyRequestFailed().c_str();
    CL_TRACE(location, cltext::kStepProcessMessage, r, builder.GetErrorTrace().getString());
    return r;
  }
  return 0;
}

int CCVAClientAPI::ProcessMessage(unsigned char type, const ByteString& body, ByteString& answerBody) {
  CLRoamingMessage roaming;
  int r = roaming.MakeRoamingMessage(type, 0, &m_bsServiceID, &m_bsServiceID, &body);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kProcessMessage, cltext::kStepRoamingMake, r, roaming.GetErrorTrace().getString());
    return r;
  }

  CSecureTunnel tunnel(m_nIoTimeoutSeconds);
  // Host and port go in as both targets, so a failed first attempt is retried once against the
  // same server on a fresh socket.
  r = tunnel.Connect(m_bsHost, m_nPort, m_bsHost, m_nPort);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kProcessMessage, cltext::kStepTunnelConnect, r, tunnel.GetErrorTrace().getString());
    return r;
  }
  // Request takes the plain path; no handshake precedes it.
  r = tunnel.Request(roaming.GetMessage());
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kProcessMessage, cltext::kStepTunnelRequest, r, tunnel.GetErrorTrace().getString());
    return r;
  }
  // Close drops the socket and the record layer but keeps the response, which is read next.
  tunnel.Close();
  const ByteString response = tunnel.GetResponse();

  r = roaming.ParseRoamingMessage(&response);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kProcessMessage, cltext::kStepRoamingParse, r, roaming.GetErrorTrace().getString());
    return r;
  }
  const int result = roaming.GetResult();
  resultCode = result;
  answerBody = roaming.GetBody();
  CLItemBuffer items;
  ByteString item0;
  // Item 0 is read before the result check because on a failed result it carries the server's text
  // for the trace.
  items.GetItem(answerBody, 0, item0);
  if (result != 0) {
    CL_TRACE(cltext::kProcessMessage, cltext::kStepResultFail, result, item0.getString());
    return result;
  }
  if (items.GetCount(answerBody) < 1) {
    CL_TRACE(cltext::kProcessMessage, "", kUnusableAnswer, cltext::kDetailItemCountZero);
    return kUnusableAnswer;
  }
  int code = 0;
  if (!ReadResultCode(item0, &code)) {
    CL_TRACE(cltext::kProcessMessage, "", kUnusableAnswer, cltext::kDetailResultNotNumber);
    return kUnusableAnswer;
  }
  // From here the server's own code is returned unchanged: items "0" give 0, while items "17" and
  // "bad cert" give 17 with "bad cert" as the detail message.
  resultCode = code;
  if (code != 0) {
    // The server's own text explains its code better than any trace.
    ByteString item1;
    items.GetItem(answerBody, 1, item1);
    SetErrorTrace(item1);
    return code;
  }
  return 0;
}

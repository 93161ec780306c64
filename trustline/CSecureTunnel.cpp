/*
 * Moves one payload to the server and back over a CSocketClient, formatting records with a
 * CLSecureManager; both are created in the constructor and destroyed by Close. Request takes the
 * plain path: make the record, Exchange, parse, keep the output in m_bsResponse. The handshake and
 * application-data paths share Exchange, which turns a server alert into 180. Connect must come
 * first and Close last; after Close only GetResponse may be used.
 */
#include "CSecureTunnel.h"

#include <cstdlib>

#include "ClientTexts.h"
#include "UFile.h"

namespace {
// Operators name the CA certificate (DER file) of the validation server here.
constexpr char kTrustAnchorVariable[] = "TRUSTLINE_CVA_TRUST_ANCHOR";

// A file that does not read gives no anchor, so every ServerHello is refused.
ByteString TrustAnchorSetting() {
  ByteString anchor;
  const char* path = std::getenv(kTrustAnchorVariable);
  // A set, non-empty variable whose file fails to read yields an empty anchor, clearing whatever
  // readFile may have left.
  if (path && *path && UFile::readFile(path, anchor) != 0) anchor.clear();
  return anchor;
}
}  // namespace

CSecureTunnel::CSecureTunnel(int ioTimeoutSeconds)
    : m_pSecureManager(new CLSecureManager()), m_pSocketClient(new CSocketClient(ioTimeoutSeconds)) {}

// Close checks each pointer, so running it after an explicit Close does nothing.
CSecureTunnel::~CSecureTunnel() { Close(); }

int CSecureTunnel::Connect(const ByteString& host1, int port1, const ByteString& host2, int port2) {
  const int r = m_pSocketClient->Connect(host1, port1, host2, port2);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelConnect, cltext::kStepSocketConnect, r, m_pSocketClient->GetErrorTrace().getString());
    return r;
  }
  return 0;
}

int CSecureTunnel::Request(const ByteString& payload) {
  resultCode = ProcessPlainData(payload);
  return resultCode;
}

int CSecureTunnel::ProcessPlainData(const ByteString& payload) {
  int r = m_pSecureManager->MakePlainData(payload);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelPlain, cltext::kStepManagerMakePlain, r, m_pSecureManager->GetErrorTrace().getString());
    return r;
  }
  r = Exchange(cltext::kTunnelPlain, cltext::kStepSocketSendFail);
  // Exchange has already traced the failure and set resultCode.
  if (r > 0) return r;
  r = m_pSecureManager->ParsePlain(m_pSocketClient->GetResponse());
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelPlain, cltext::kStepManagerParsePlain, r, m_pSecureManager->GetErrorTrace().getString());
    return r;
  }
  m_bsResponse = m_pSecureManager->GetOutput();
  return 0;
}

int CSecureTunnel::Exchange(const char* location, const char* sendStep) {
  // Send writes the frame and reads the whole answer frame before returning.
  const int r = m_pSocketClient->Send(m_pSecureManager->GetOutput());
  resultCode = r;
  if (r > 0) {
    CL_TRACE(location, sendStep, r, m_pSocketClient->GetErrorTrace().getString());
    return r;
  }
  const ByteString& answer = m_pSocketClient->GetResponse();
  // An alert is caught here, before any caller parses the answer as its own record type.
  if (m_pSecureManager->IsAlert(answer)) {
    // The server refused either way. A malformed alert has no text to cut
    // out; its parse failure explains the line instead of stale output.
    const bool parsed = m_pSecureManager->ParseAlert(answer) == 0;
    CL_TRACE(location, cltext::kStepAlertFromServer, kAlertFromServer,
             parsed ? m_pSecureManager->GetOutput().getString() : m_pSecureManager->GetErrorTrace().getString());
    return kAlertFromServer;
  }
  return 0;
}

int CSecureTunnel::ProcessHandshake() {
  // An anchor set on this tunnel wins; otherwise the environment file is read anew at each
  // handshake.
  m_pSecureManager->SetTrustAnchor(m_bsTrustAnchor.getLength() > 0 ? m_bsTrustAnchor : TrustAnchorSetting());
  int r = m_pSecureManager->MakeClientHello();
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelHandshake, cltext::kStepManagerClientHello, r,
             m_pSecureManager->GetErrorTrace().getString());
    return r;
  }
  // Each round sends the manager's current output and feeds the answer back; the loop ends when
  // the manager has nothing more to send or a step fails.
  for (;;) {
    r = Exchange(cltext::kTunnelHandshake, cltext::kStepSocketSendFail);
    if (r > 0) return r;
    int send = 0;
    r = m_pSecureManager->ProcessHandshake(m_pSocketClient->GetResponse(), &send);
    resultCode = r;
    if (r > 0) {
      CL_TRACE(cltext::kTunnelHandshake, cltext::kStepManagerProcessHandshake, r,
               m_pSecureManager->GetErrorTrace().getString());
      return r;
    }
    if (send == 0) return 0;
  }
}

int CSecureTunnel::ProcessApplicationData(const ByteString& payload) {
  int r = m_pSecureManager->MakeApplicationData(payload);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelApplicationData, cltext::kStepManagerMakeApplicationData, r,
             m_pSecureManager->GetErrorTrace().getString());
    return r;
  }
  r = Exchange(cltext::kTunnelApplicationData, cltext::kStepSocketRequestFail);
  if (r > 0) return r;
  r = m_pSecureManager->ParseApplicationData(m_pSocketClient->GetResponse());
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelApplicationData, cltext::kStepManagerParseApplicationData, r,
             m_pSecureManager->GetErrorTrace().getString());
    return r;
  }
  m_bsResponse = m_pSecureManager->GetOutput();
  return 0;
}

int CSecureTunnel::Close() {
  if (m_pSecureManager) {
    // The keys are wiped before the manager is destroyed.
    m_pSecureManager->ClearAll();
    m_pSecureManager.reset();
  }
  if (m_pSocketClient) {
    // The descriptor is closed before the client goes, so the destructor's own CloseSocket finds
    // -1.
    m_pSocketClient->CloseSocket();
    m_pSocketClient.reset();
  }
  return 0;
}

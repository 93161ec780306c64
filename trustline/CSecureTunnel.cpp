#include "CSecureTunnel.h"

#include "internal/ClientTexts.h"

CSecureTunnel::CSecureTunnel(int ioTimeoutSeconds)
    : m_pSecureManager(new CLSecureManager()), m_pSocketClient(new CSocketClient(ioTimeoutSeconds)) {}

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
  r = m_pSocketClient->Send(m_pSecureManager->GetOutput());
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelPlain, cltext::kStepSocketSendFail, r, m_pSocketClient->GetErrorTrace().getString());
    return r;
  }
  const ByteString& answer = m_pSocketClient->GetResponse();
  if (m_pSecureManager->IsAlert(answer)) {
    // The server refused either way. A malformed alert has no text to cut
    // out; its parse failure explains the line instead of stale output.
    const bool parsed = m_pSecureManager->ParseAlert(answer) == 0;
    CL_TRACE(cltext::kTunnelPlain, cltext::kStepAlertFromServer, kAlertFromServer,
             parsed ? m_pSecureManager->GetOutput().getString() : m_pSecureManager->GetErrorTrace().getString());
    return kAlertFromServer;
  }
  r = m_pSecureManager->ParsePlain(answer);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(cltext::kTunnelPlain, cltext::kStepManagerParsePlain, r, m_pSecureManager->GetErrorTrace().getString());
    return r;
  }
  m_bsResponse = m_pSecureManager->GetOutput();
  return 0;
}

int CSecureTunnel::Close() {
  if (m_pSecureManager) {
    m_pSecureManager->ClearAll();
    m_pSecureManager.reset();
  }
  if (m_pSocketClient) {
    m_pSocketClient->CloseSocket();
    m_pSocketClient.reset();
  }
  return 0;
}

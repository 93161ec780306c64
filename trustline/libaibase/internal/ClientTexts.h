// Every text of the validation client that a caller can see: trace locations,
// step texts, details, the general message and the dump file name. The
// server's operators and the callers' support staff search for these exact
// bytes, so they stay byte for byte as the client has always written them,
// odd spacing included. Korean texts leave here in code page 949.
#pragma once

#include <string>

#include "Cp949.h"

namespace cltext {

// Locations ("class::method") of the trace lines.
inline constexpr const char kRoamingParse[] = "CLRoamingMessage::ParseRoamingMessage";
inline constexpr const char kRoamingMake[] = "CLRoamingMessage::MakeRoamingMessage";
inline constexpr const char kPlainParse[] = "CLPlain::ParsePlain";
inline constexpr const char kAlertParse[] = "CLAlert::ParseAlert";
inline constexpr const char kHandshakeParse[] = "CLHandshake::ParseHandshake";
inline constexpr const char kApplicationDataParse[] = "CLApplicationData::ParseApplicationData";
inline constexpr const char kManagerMakePlain[] = "CLSecureManager::MakePlainData";
inline constexpr const char kManagerParsePlain[] = "CLSecureManager::ParsePlain";
inline constexpr const char kManagerMakeAlert[] = "CLSecureManager::MakeAlert";
inline constexpr const char kManagerParseAlert[] = "CLSecureManager::ParseAlert";
inline constexpr const char kApiVerify[] = "CCVAClientAPI::API_Verify";
inline constexpr const char kApiRegisterCert[] = "CCVAClientAPI::API_RegisterCert";
inline constexpr const char kProcessMessage[] = "CCVAClientAPI::ProcessMessage";
inline constexpr const char kTunnelConnect[] = "CSecureTunnel::Connect";
inline constexpr const char kTunnelPlain[] = "CSecureTunnel::ProcessPlainData";
inline constexpr const char kSocketConnect[] = "CSocketClient::SocketConnect";
inline constexpr const char kSocketSend[] = "CSocketClient::Send";
inline constexpr const char kSocketWrite[] = "CSocketClient::Write";
inline constexpr const char kSocketRecv[] = "CSocketClient::Recv";

// Steps that name the failed call as the source writes it.
inline constexpr const char kStepPlainMake[] = "plain.MakePlain";
inline constexpr const char kStepPlainParse[] = "plain.ParsePlain";
inline constexpr const char kStepAlertMake[] = "alert.MakeAlert";
inline constexpr const char kStepAlertParse[] = "alert.ParseAlert";
inline constexpr const char kStepProcessMessage[] = "ProcessMessage";
inline constexpr const char kStepRoamingMake[] = "roamingMessage.MakeRoamingMessage";
inline constexpr const char kStepTunnelConnect[] = "secureTunnel.Connect";
inline constexpr const char kStepTunnelRequest[] = "secureTunnel.Request";
inline constexpr const char kStepRoamingParse[] = "roamingMessage.ParseRoamingMessage";
inline constexpr const char kStepResultFail[] = "Roaming Message Result Fail";
inline constexpr const char kStepSocketConnect[] = "m_pSocketClient->Connect";
inline constexpr const char kStepManagerMakePlain[] = "m_pSecureManager->MakePlainData";
inline constexpr const char kStepSocketSendFail[] = "m_pSocketClient->Send fail";
inline constexpr const char kStepAlertFromServer[] = "Alert Message from Server.";
inline constexpr const char kStepManagerParsePlain[] = "m_pSecureManager->ParsePlain";
inline constexpr const char kStepSend[] = "Send";
inline constexpr const char kStepRecv[] = "Recv";

// Steps and details of failures a method detects itself.
inline constexpr const char kStepRoamingNull[] = "RoamingMessage is NULL.";
inline constexpr const char kStepInetAddr[] = "inet_addr fail";
inline constexpr const char kDetailInaddrNone[] = "INADDR_NONE";
inline constexpr const char kStepConnectFail[] = "connect fail";
inline constexpr const char kDetailConnectFail[] = "[%s:%d][%s] - connect fail";
inline constexpr const char kStepRecvFail[] = "recv fail";
inline constexpr const char kStepCallocFail[] = "calloc fail";
inline constexpr const char kDetailFrameTooLong[] = "announced length %u exceeds the limit of %u bytes";
inline constexpr const char kStepSendFail[] = "send fail";
inline constexpr const char kDetailItemCountZero[] = "item count is zero!!";
inline constexpr const char kDetailResultNotNumber[] = "result code is not a number!!";
inline constexpr const char kDetailFieldTooLong[] = "a field longer than 255 bytes does not fit its length byte";

// Where an answer that does not parse is left for inspection.
inline constexpr const char kWrongRoamingMessageFile[] = "./wrongRoamingMessage.txt";

// Korean texts (code page 949 after conversion).
inline const char* RoamingLengthError() { return KS("로밍 메시지 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* PlainLengthError() { return KS("Plain Message 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* AlertLengthError() { return KS("Alert Message 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* HandshakeLengthError() { return KS("Secure Message 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* ApplicationDataLengthError() {
  return KS("Application Data Message 길이가 잘 못 되어 있습니다.").c_str();
}
inline const std::string& VerifyRequestFailed() { return KS("검증데이터 요청에 실패하였습니다."); }

}  // namespace cltext

/*
 * Builds the serialized item-list body of a verify request (data, then certificate) or a register
 * request (certificate alone); both overloads return 0 unconditionally.
 */
#include "CBizCVAClient.h"

#include "CLItemBuffer.h"

CBizCVAClient::CBizCVAClient() = default;

CBizCVAClient::~CBizCVAClient() = default;

int CBizCVAClient::MakeRequestValidData(const char* data, const ByteString& certificate, ByteString& body) {
  CLItemBuffer items;
  items.AddItem(data);
  items.AddItem(certificate);
  body = items.Serialize();
  return 0;
}

int CBizCVAClient::MakeRequestValidData(const ByteString& certificate, ByteString& body) {
  CLItemBuffer items;
  items.AddItem(certificate);
  body = items.Serialize();
  return 0;
}

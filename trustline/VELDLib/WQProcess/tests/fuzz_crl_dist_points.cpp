// Feeds arbitrary bytes to the distribution-point reader as the extension
// value of a certificate: the parse, the address split and every getter
// must never crash; a split address names HTTP or LDAP with a port from 1
// to 65535, and the kept full names never exceed three.
// Below 10,000 inputs a second (about 9,000 on a quiet machine): each input is
// decoded into distribution points whose names are split and read, each an
// allocation per member.
#include "PCRLDistPointsUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const ByteString input(data, static_cast<int>(size));
  PCRLDistPointsUtil util;
  ByteString text;
  util.parseCRLDistributionPoint(input, text);
  if (util.getFullNameCnt() < 0 || util.getFullNameCnt() > 3) abort();
  for (int i = -1; i <= 3; ++i) util.getFullName(i);
  util.getCRLIssuer(false);
  util.getCRLIssuer(true);
  int transport = 0, port = 0;
  ByteString host, path;
  if (util.getURL(transport, host, port, path) == 0 && transport != 0) {
    if (transport > 2 || port < 1 || port > 65535) abort();
  }
  // The same bytes as an address of their own.
  util.setURL(input);
  if (util.getURL(transport, host, port, path) == 0 && transport != 0) {
    if (transport > 2 || port < 1 || port > 65535 || host.find("/") >= 0) abort();
  }
  return 0;
}

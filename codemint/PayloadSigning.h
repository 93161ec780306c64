// Signing the document payload through the crypto core, with the certificate
// and key a request chose.
#pragma once

#include <string>
#include <string_view>

#include "ReplyCode.h"
#include "codemint/Profile.h"

namespace codemint {

// The usual way: the core initialised with the credentials' initpath, the
// certificate file read and checked, then signed data made with the key and
// certificate files. Replaces `payload` with the signed data; 0 or a cause
// (0x510000 to 0x550000 for the certificate file, 0x200000 plus the core's
// number, 0x800000).
ReplyCode SignPayload(const mwxCredentials& credentials, std::string& payload);

// The batch-issuing way: through the signing profile when signprofile says
// "yes", else with the key and certificate files and the CA certificates in
// the signed data; the core is initialised with `init_path`. No certificate
// file is read or checked here.
ReplyCode SignPayloadForBatch(const mwxCredentials& credentials, const char* init_path, std::string& payload);

}  // namespace codemint

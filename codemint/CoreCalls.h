// What several exports do with the crypto core: read its last error number
// and encode or decode Base64 with its coder.
#pragma once

#include <cstdint>
#include <string_view>

#include "BarcodePipeline.h"
#include "ReplyCode.h"
#include "SecretBytes.h"

namespace codemint {

// The low 16 bits of the core's last error number.
uint32_t CoreErrorNumber();
// The core's last error as a cause: 0x200000 plus its number.
ReplyCode CoreFailure();

// The Base64 text of the bytes (no line breaks) as a block for the caller:
// 0, kCauseNoMemory, or CoreFailure() when the coder refuses.
ReplyCode CoreBase64Encode(std::string_view bytes, OutputBlock& text);

// The bytes of a Base64 text: 0, kCauseNoMemory, or CoreFailure() when the
// text is not Base64.
ReplyCode CoreBase64Decode(std::string_view text, SecretBytes& bytes);

}  // namespace codemint

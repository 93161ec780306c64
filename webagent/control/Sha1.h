// SHA-1 (FIPS 180-1), one shot: the control hashes whole buffers only.
#pragma once

constexpr int kSha1DigestSize = 20;

// A null `data` or a length of 0 or below hashes the empty message.
void Sha1Digest(unsigned char digest[kSha1DigestSize], const unsigned char* data, int length);

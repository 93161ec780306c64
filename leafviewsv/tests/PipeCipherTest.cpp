/*
 * Checks the broker's pipe cipher against outside references. MD5 is run against the RFC 1321
 * suite and RC4's key stream against the RFC 6229 vectors. The key derived from a pipe name is
 * compared with python's hashlib, and the deciphering with openssl, both run as commands.
 */
#include "PipeCipher.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::ToHex;

TEST(PipeCipher, Md5MatchesTheRfc1321Suite) {
  const auto records = testing_support::ReadVectorFile(testing_support::PublishedVectorPath("hashes/MD5/rfc-1321.txt"));
  ASSERT_EQ(records.size(), 7u);
  for (const auto& r : records) {
    SCOPED_TRACE(r.at("Msg"));
    const Bytes msg = testing_support::VectorMessage(r);
    uint8_t digest[16];
    ASSERT_TRUE(leafviewsv::Md5(msg.data(), msg.size(), digest));
    EXPECT_EQ(ToHex(digest, 16), r.at("MD"));
  }
}

TEST(PipeCipher, Rc4MatchesTheRfc6229KeyStream) {
  const auto records = testing_support::ReadVectorFile(testing_support::PublishedVectorPath("ciphers/ARC4/rfc-6229-128.txt"));
  ASSERT_GE(records.size(), 36u);
  for (const auto& r : records) {
    SCOPED_TRACE(r.at("KEY") + " @" + r.at("OFFSET"));
    const Bytes key = FromHex(r.at("KEY"));
    ASSERT_EQ(key.size(), 16u);
    leafviewsv::PipeKey k;
    std::copy(key.begin(), key.end(), k.begin());
    const size_t offset = std::stoul(r.at("OFFSET"));
    // RC4 over zero bytes leaves the bare key stream. Enciphering offset + 16 zeros therefore puts
    // the 16 stream bytes under test at the offset; for example, offset 4096 needs a 4112-byte
    // buffer.
    Bytes stream(offset + 16, 0);
    ASSERT_TRUE(leafviewsv::Rc4(k, stream.data(), stream.size()));
    EXPECT_EQ(ToHex(stream.data() + offset, 16), r.at("CIPHERTEXT"));
  }
}

// The key is MD5 six times over, from the pipe name's bytes (a computer
// name with bytes above 0x7F included); a body enciphered by openssl's RC4
// under that key comes back whole.
TEST(PipeCipher, BodiesEncipheredByOpensslUnderThePipeKeyComeBack) {
  const std::string work = testing_support::ScratchDir("pipe-cipher");
  // The empty name has no bytes, so its key is MD5 of nothing, hashed five more times.
  for (const std::string& name : {std::string("\\\\.\\pipe\\_504331_leaf_broker_"),
                                 std::string("\\\\.\\pipe\\_FFFFFFB0FFFFFFA1_leaf_broker_"), std::string("")}) {
    SCOPED_TRACE(name);
    // Every name here is ASCII, so python's encode() hashes the same bytes as the C++ side.
    const auto py = RunCommand(
        "python3 -c 'import hashlib,sys\nd=sys.argv[1].encode()\nfor _ in range(6): d=hashlib.md5(d).digest()\n"
        "print(d.hex(), end=\"\")' " + ShellQuote(name));
    ASSERT_EQ(py.exit_code, 0);
    leafviewsv::PipeKey key;
    ASSERT_TRUE(leafviewsv::DerivePipeKey(name, key));
    EXPECT_EQ(ToHex(key.data(), key.size()), py.output);

    Bytes body(5000);
    // The byte values wrap mod 256; because 7 is odd, they run through all 256 values before
    // repeating.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7 + 3);
    testing_support::WriteFile(work + "/plain", body.data(), body.size());
    // -K takes the raw key with no salt or header, so the output has the input's length. RC4 lives
    // in openssl's legacy provider.
    const auto enc = RunCommand("openssl enc -rc4 -K " + py.output + " -provider legacy -provider default -in " +
                                ShellQuote(work + "/plain") + " -out " + ShellQuote(work + "/ciphered"));
    ASSERT_EQ(enc.exit_code, 0);
    Bytes ciphered = testing_support::ReadFile(work + "/ciphered");
    ASSERT_EQ(ciphered.size(), body.size());
    // This proves openssl enciphered at all, so the round trip below cannot pass on an unchanged
    // copy.
    EXPECT_NE(ciphered, body);
    ASSERT_TRUE(leafviewsv::DecipherPipeData(name, ciphered.data(), ciphered.size()));
    EXPECT_EQ(ciphered, body);
  }
}

}  // namespace

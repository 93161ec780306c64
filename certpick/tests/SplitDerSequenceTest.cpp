// Splitting CA paths ("Certpath.pub"), checked against the openssl command
// line's reading of the same files.
#include "SplitDerSequence.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CertpickTestSupport.h"
#include "CoreWrappers.h"

namespace {

using certpick_test::Fixture;
using testing_support::Bytes;

// The top-level elements openssl finds: their offsets and whole lengths;
// nothing when it refuses the file.
bool Asn1Parse(const std::string& file, std::vector<std::pair<size_t, size_t>>& elements) {
  const auto r = testing_support::RunCommand("openssl asn1parse -inform DER -in " + testing_support::ShellQuote(file));
  if (r.exit_code != 0) return false;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    // "    4:d=1  hl=4 l= 874 cons: SEQUENCE"
    size_t offset = 0, header = 0, length = 0;
    if (line.find("d=1 ") == std::string::npos) continue;
    if (std::sscanf(line.c_str(), " %zu:d=1 hl=%zu l=%zu", &offset, &header, &length) == 3)
      elements.emplace_back(offset, header + length);
  }
  return true;
}

TEST(SplitDerSequence, AgreesWithOpensslWhereDerAllowsIt) {
  struct Case {
    const char* file;
    int expected;
    bool openssl_reads;   // openssl takes BER, so it reads some files we refuse
  } cases[] = {
      {"one", 0, true},
      {"two", 0, true},
      {"three", certpick::kDerTooManyElements, true},
      {"empty_sequence", 0, true},
      {"outer_past_end", certpick::kDerBadEncoding, false},
      {"element_past_end", certpick::kDerBadEncoding, false},
      {"long_length", certpick::kDerBadEncoding, true},
      {"indefinite", certpick::kDerBadEncoding, true},
      {"not_sequence", certpick::kDerBadEncoding, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = Fixture(std::string("certpath/") + c.file + ".pub");
    const Bytes data = testing_support::ReadFile(file);
    std::vector<std::pair<size_t, size_t>> oracle;
    EXPECT_EQ(Asn1Parse(file, oracle), c.openssl_reads);
    const uint8_t* elements[2] = {};
    int lengths[2] = {};
    int count = 2;
    EXPECT_EQ(certpick::SplitDerSequence(data.data(), static_cast<int>(data.size()), &count, elements, lengths),
              c.expected);
    if (c.expected == certpick::kDerTooManyElements) {
      EXPECT_EQ(static_cast<size_t>(count), oracle.size());
    }
    if (c.expected != 0) continue;
    ASSERT_EQ(static_cast<size_t>(count), oracle.size());
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(static_cast<size_t>(elements[i] - data.data()), oracle[static_cast<size_t>(i)].first);
      EXPECT_EQ(static_cast<size_t>(lengths[i]), oracle[static_cast<size_t>(i)].second);
    }
  }
}

TEST(SplitDerSequence, Arguments) {
  const uint8_t seq[] = {0x30, 0x02, 0x30, 0x00};
  const uint8_t* elements[1] = {};
  int lengths[1] = {};
  int count = 1;
  EXPECT_EQ(certpick::SplitDerSequence(nullptr, 4, &count, elements, lengths), certpick::kBadArgument);
  EXPECT_EQ(certpick::SplitDerSequence(seq, 0, &count, elements, lengths), certpick::kBadArgument);
  EXPECT_EQ(certpick::SplitDerSequence(seq, 4, nullptr, elements, lengths), certpick::kBadArgument);
  EXPECT_EQ(certpick::SplitDerSequence(seq, 4, &count, nullptr, lengths), certpick::kBadArgument);
  // Bytes after the outer length still count: the walk runs to the end of
  // the bytes given.
  const uint8_t longer[] = {0x30, 0x00, 0x30, 0x00};
  count = 1;
  EXPECT_EQ(certpick::SplitDerSequence(longer, 4, &count, elements, lengths), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lengths[0], 2);
  // A header cut short.
  const uint8_t cut[] = {0x30, 0x83, 0x00};
  count = 1;
  EXPECT_EQ(certpick::SplitDerSequence(cut, 3, &count, elements, lengths), certpick::kDerBadEncoding);
}

}  // namespace

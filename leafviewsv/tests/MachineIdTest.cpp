/*
 * Checks how the broker's names come from the computer name: each byte turns into upper-case hex,
 * and a byte above 0x7F widens as a negative value into eight digits. The pipe and mutex names
 * wrap that hex and are cut at 254 characters. ComputerName itself must match what `uname -n`
 * prints, less its newline.
 */
#include "MachineId.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

TEST(MachineId, NamesDeriveFromTheComputerName) {
  struct Case {
    const char* name;
    std::string computer;
    const char* id;
  };
  const Case cases[] = {
      {"ascii", "PC1", "504331"},
      {"a byte above 0x7F widens as a negative value", "\xB0", "FFFFFFB0"},
      {"mixed", "a\x80\xFF", "61FFFFFF80FFFFFFFF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(leafviewsv::ComputerNameHex(c.computer), c.id);
  }
  EXPECT_EQ(leafviewsv::PipeName("504331"), "\\\\.\\pipe\\_504331_leaf_broker_");
  EXPECT_EQ(leafviewsv::MutexName("504331"), "Global\\504331-LeafviewSV Should Only Run One Time!");
  // Names past 254 characters are cut.
  const std::string long_id = leafviewsv::ComputerNameHex(std::string(40, '\x90'));
  // Each of the 40 bytes of 0x90 gives eight digits, 320 in all, which puts both names well past
  // the cut.
  EXPECT_EQ(long_id.size(), 320u);
  EXPECT_EQ(leafviewsv::PipeName(long_id), ("\\\\.\\pipe\\_" + long_id).substr(0, 254));
  EXPECT_EQ(leafviewsv::MutexName(long_id), ("Global\\" + long_id).substr(0, 254));

  const auto host = testing_support::RunCommand("uname -n");
  ASSERT_EQ(host.exit_code, 0);
  EXPECT_EQ(leafviewsv::ComputerName() + "\n", host.output);
}

}  // namespace

// The page host's command line:
//
//   pagehost <page.js> [--out <dir>] [--root <machine root>] [--control <lib.so>]...
//
// Kept apart from the program so that its fuzz target reads arguments as the
// host does.
#pragma once

#include <string>
#include <vector>

namespace pagehost {

struct Options {
  std::string script;
  std::string out;
  std::string root;
  std::vector<std::string> controls;
};

// False for an unknown option, an option without its value, a second page
// or no page at all.
bool ParseArguments(int argc, char** argv, Options* o);

}  // namespace pagehost

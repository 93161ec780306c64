/*
 * Fills Options from the arguments, which may come in any order.
 */
#include "CommandLine.h"

namespace pagehost {

bool ParseArguments(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A value option given last, without its value, falls through and fails; --control may repeat.
    if ((a == "--out" || a == "--root" || a == "--control") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--out") o->out = v;
      else if (a == "--root") o->root = v;
      else o->controls.push_back(v);
    } else if (!a.empty() && a[0] != '-' && o->script.empty()) {
      o->script = a;
    } else {
      return false;
    }
  }
  return !o->script.empty();
}

}  // namespace pagehost

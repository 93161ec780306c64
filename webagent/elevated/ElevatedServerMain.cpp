// The elevated server's program: registers itself on the machine or serves
// its class until the last object is released.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "ElevatedServer.h"
#include "ElevatedServerObject.h"
#include "LocalServer.h"

namespace {

// The link is read into a buffer one byte shorter than PATH_MAX. An error or an empty result gives
// an empty path, which main treats as a failed registration.
std::string OwnPath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

int Usage() {
  std::fprintf(stderr, "usage: ElevatedServer -RegServer | -Embedding\n");
  return 2;
}

}  // namespace

// Exactly one option is taken, in either its dash or slash form. A registration failure returns 1,
// and an unknown option or a wrong count returns 2.
int main(int argc, char** argv) {
  if (argc != 2) return Usage();
  const std::string option = argv[1];
  if (option == "-RegServer" || option == "/RegServer") {
    const std::string self = OwnPath();
    if (self.empty() || !RegisterLocalServer(CLSID_ElevatedServer, "ElevatedServer", self)) {
      std::fprintf(stderr, "ElevatedServer: registration failed\n");
      return 1;
    }
    return 0;
  }
  if (option == "-Embedding" || option == "/Embedding") return RunLocalServer(CLSID_ElevatedServer, CreateElevatedServerObject);
  return Usage();
}

/*
 * Gives a test its own SoftHSM2 token and runs pkcs11-tool over it. The constructor writes a
 * configuration naming a fresh tokens folder and exports SOFTHSM2_CONF, which softhsm2-util and
 * every later command this process starts read. It then initialises a token on a free slot. The
 * slot number is parsed from the tool's output and passed to each pkcs11-tool call.
 */
#include "SoftToken.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "WinPath.h"

namespace testing_support {

SoftToken::SoftToken(const std::string& name, const std::string& label, const std::string& pin,
                     const std::string& so_pin)
    : pin_(pin) {
  folder_ = ScratchDir(name + "-token");
  std::filesystem::create_directories(folder_ + "/tokens");
  const std::string conf = folder_ + "/softhsm2.conf";
  WriteFile(conf, "directories.tokendir = " + folder_ + "/tokens\nobjectstore.backend = file\nlog.level = ERROR\n");
  setenv("SOFTHSM2_CONF", conf.c_str(), 1);
  const CommandResult r = RunCommand("softhsm2-util --init-token --free --label " + ShellQuote(label) +
                                     " --so-pin " + ShellQuote(so_pin) + " --pin " + ShellQuote(pin) + " 2>&1");
  const std::string marker = "reassigned to slot ";
  const size_t at = r.output.find(marker);
  if (r.exit_code != 0 || at == std::string::npos) throw std::runtime_error("softhsm2-util failed: " + r.output);
  // stoul reads the digits right after the marker and stops at the first non-digit, so "reassigned
  // to slot 42\n" gives 42.
  slot_id_ = std::stoul(r.output.substr(at + marker.size()));
}

void SoftToken::MapLibraryDrives() {
  const std::string folder = std::filesystem::path(kHostLibrary).parent_path().string();
  // With S: mapped here, kLibraryPath names the same file as kHostLibrary.
  winpath::MapDrive({'S', winpath::DriveType::kFixed, folder, ""});
  winpath::MapDrive({'B', winpath::DriveType::kFixed, std::filesystem::absolute(BinDir()).string(), ""});
}

std::string SoftToken::Tool(const std::string& args) const {
  const CommandResult r =
      RunCommand("pkcs11-tool --module " + std::string(kHostLibrary) + " --slot " + std::to_string(slot_id_) + " " +
                 args + " 2>&1");
  if (r.exit_code != 0) throw std::runtime_error("pkcs11-tool " + args + " failed: " + r.output);
  return r.output;
}

std::string SoftToken::ToolLoggedIn(const std::string& args) const {
  return Tool("--login --pin " + ShellQuote(pin_) + " " + args);
}

}  // namespace testing_support

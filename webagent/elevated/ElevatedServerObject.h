// The server's side of one elevated-server object: the four slots with
// their arguments checked before anything is done. Texts arrive as UTF-16
// and are used as code page 949, as the control's system code page; a text
// holding NUL, too long for what it names or not convertible is refused
// (E_INVALIDARG) like a wrong number or kind of arguments, and any other
// slot is not offered (E_NOTIMPL).
#pragma once

#include <memory>
#include <string>

#include "LocalServer.h"
#include "PrinterSettings.h"

class ElevatedServerObject final : public LocalObject {
 public:
  // `folder`: the control's folder (a path of the machine), where the lists
  // are installed.
  explicit ElevatedServerObject(std::string folder) : folder_(std::move(folder)) {}
  local_call::Reply Call(uint32_t slot, const std::vector<local_call::Value>& args) override;

  // The longest texts taken, in UTF-16 units: printer names (the spooler's
  // limit), driver names and versions (a path's), and list server addresses.
  static constexpr size_t kMaxPrinterName = 220;
  static constexpr size_t kMaxDriverName = 260;
  static constexpr size_t kMaxVersion = 260;
  static constexpr size_t kMaxUrl = 2048;

 private:
  webagent::PrinterSettings settings_;
  bool mode1200_ = false;
  int32_t lookup_ = 0;
  std::string folder_;
};

// Makes the object for a connection that asks for IElevatedServer.
std::unique_ptr<LocalObject> CreateElevatedServerObject(const IID& iid);

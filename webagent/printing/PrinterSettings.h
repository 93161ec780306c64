// Changing a printer's default print quality for printing anti-copy marks,
// and putting it back afterwards, through the print spooler. The control
// does this itself where it may change printer settings; the elevated
// server does it with the same code where only an administrator may.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace webagent {

class PrinterSettings {
 public:
  // What an exchange did; the values are the elevated server's answers.
  enum Outcome : long {
    kSet600 = 0,    // the quality is now 600 dpi (or what the driver made of it)
    kFailed = 1,    // nothing changed
    kSet1200 = 1200 // a resolution of 1200 dpi or more was chosen
  };

  // Sets the printer's default device mode to 1200 dpi or more when
  // `listed_1200` and the driver offers such a resolution, else to 600 dpi;
  // a Y resolution above the chosen one is kept. The settings found are kept
  // for Restore. `mode1200` is the caller's 1200-dpi mode: it is turned on
  // when 1200 dpi is chosen and, while on, a driver that does not take 1200
  // dpi is set back to 600.
  Outcome Exchange(const std::string& printer_name, bool listed_1200, bool& mode1200);

  // Puts back the settings the first exchange of this printer found, and
  // forgets them. False, with nothing changed, when there are none or the
  // spooler refuses.
  bool Restore(const std::string& printer_name);

  bool HasSaved(const std::string& printer_name) const;

 private:
  struct Saved {
    int16_t print_quality;
    int16_t y_resolution;
  };
  static std::string Key(const std::string& printer_name);
  // One entry per printer: a mark printed on one printer must not restore
  // another with its settings.
  std::map<std::string, Saved> saved_;
};

}  // namespace webagent

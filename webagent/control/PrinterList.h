// The printer lists: which printer drivers the service has qualified for
// anti-copy marks, and with which mark parameters. Each list file is a sealed
// envelope (SealWithListKey) holding an XML text in code page 949:
//
//   <xml>
//     <p co="hp$hewlett$">                  vendor keywords, "$"-separated
//       <n co="laserjet 4$" xp="1,8,4,0"/>  model keywords, parameters per OS key
//       <n co="color$" xp="">               no value: nested sub-models decide
//         <n co="cp1515$" xp="2,3,5,0"/>
//       </n>
//     </p>
//   </xml>
//
// Keywords are lower-case and match anywhere in the lowered driver name. The
// first vendor group that matches decides; within it the first matching
// model entry does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "FileUtil.h"

// The three list files and the OS keys they are read with.
constexpr char kPrinterList98[] = "PrinterList_98.dat";
constexpr char kPrinterListXp[] = "PrinterList_XP.dat";
constexpr char kPrinterList1200[] = "PrinterList1200_XP.dat";
constexpr char kOsKey98[] = "w98";
constexpr char kOsKeyXp[] = "xp";

enum class ListAnswer { kFound, kNotFound, kError };

struct ListLookup {
  ListAnswer answer = ListAnswer::kError;
  std::string value;    // the parameter text of the entry found (may be empty)
  int32_t error = 0;    // for kError: 0x4006 unreadable, 32 does not open, 33 malformed
};

// Looks a driver name lowered with cp949::MakeLower up in one list file (a
// path of the machine).
ListLookup FindPrinterEntry(const std::string& list_path, std::string_view os_key,
                            std::string_view lowered_driver);
// The same over the bytes of a list file already read.
ListLookup FindPrinterEntryIn(const unsigned char* file_bytes, int length, std::string_view os_key,
                              std::string_view lowered_driver);

// Whether a file of this host opens as a list under the list key and its
// text parses as a list: 0 when it does, else the lookup's error code
// (0x4006 unreadable, 32 does not open, 33 malformed). A downloaded list is
// installed only when it passes.
int32_t CheckPrinterListFile(const std::string& host_path);

// The path of a list file: the page's prefix with the file name appended
// directly (so a folder prefix ends with a separator), or the file in the
// control's folder when the prefix is empty or longer than 260 characters.
std::string PrinterListPath(std::string_view prefix, const char* file_name);

// True on Windows 2000 and later (major version 5 and above), read anew at
// each call; a version that cannot be read counts as an older system.
bool ListsForNtFive();

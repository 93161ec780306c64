// The names that tie the broker and its clients to one machine: both sides
// compute them the same way from the computer name.
#pragma once

#include <string>
#include <string_view>

namespace leafviewsv {

// The folder (family) of the broker's pipe and mutex (ObjectFolder.h).
inline constexpr char kObjectFamily[] = "leafviewsv";

// The computer name as the system reports it (the host name, at most 1023
// bytes).
std::string ComputerName();
// Each byte as "%02X" of the byte taken as a signed 8-bit value: 0x00-0x7F
// give two digits, 0x80-0xFF eight ("FFFFFF80"...).
std::string ComputerNameHex(std::string_view name);
// "Global\<id>-LeafviewSV Should Only Run One Time!", cut to 254 characters.
std::string MutexName(std::string_view machine_id);
// "\\.\pipe\_<id>_leaf_broker_", cut to 254 characters.
std::string PipeName(std::string_view machine_id);

}  // namespace leafviewsv

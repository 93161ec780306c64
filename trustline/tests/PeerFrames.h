// Frames of the validation-server protocol for the peer's scripts and for
// checking what a client sent, packed by Python's struct module rather than
// by the client's own code. Every result is lower-case hex.
#pragma once

#include <string>
#include <vector>

// The bytes of a text as hex.
std::string HexOf(const std::string& s);
// An item list of the given items (each in hex).
std::string ItemsOfHex(const std::vector<std::string>& hexItems);
// An item list of the given texts.
std::string Items(const std::vector<std::string>& texts);
// A plain record carrying a short-form roaming answer with the given result
// byte and body (hex), for "frame:".
std::string Answer(int result, const std::string& bodyHex);
// The whole request frame a client sends: 4-byte length, plain record,
// short-form roaming message of the type with the service id, body (hex).
std::string RequestFrame(int type, const std::string& serviceId, const std::string& bodyHex);

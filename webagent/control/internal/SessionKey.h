// The session key of the control: the setting "SessionKey" (REG_BINARY, 16
// bytes) under HKEY_LOCAL_MACHINE "Software\NVL\WebAgent" when present,
// else the built-in value. Pages, the service behind them and the list download must
// use the same value.
#pragma once

// False when the setting is present but not 16 bytes of binary.
bool BuildSessionKey(int selector, unsigned char key[16]);

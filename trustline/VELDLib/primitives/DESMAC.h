// The DES CBC-MAC: ISO/IEC 9797-1 MAC algorithm 1 with padding method 1
// (zero bytes, none when the data fills whole blocks), single DES, zero
// initial value.
//
// Staged, empty data gives eight zero bytes; the one-shot form gives the
// DES encryption of the zero block instead. Weak and semi-weak keys are
// refused at init. The context holds the key schedule: the final step and
// the one-shot form wipe it, and an owner that drops a context without its
// final step calls desmac_wipe.
#pragma once

#include <cstdint>

#include "DES.h"

struct DESMAC_CTX {
  int waiting;         // bytes waiting in the buffer, 0..7
  uint8_t buffer[8];   // the incomplete block
  uint32_t chain[2];   // chaining value, the block in memory order as little-endian words
  DES_KeyContext key;  // the expanded key
};

// DES_SUCCESS, or DES_WEAK_KEY with the context cleared.
int desmac_init(DESMAC_CTX* ctx, const uint8_t key[8]);
void desmac_update(DESMAC_CTX* ctx, const uint8_t* data, uint32_t length);
void desmac_final(DESMAC_CTX* ctx, uint8_t mac[8]);
// DES_SUCCESS, or DES_WEAK_KEY without writing the MAC.
int desmac(uint8_t mac[8], const uint8_t key[8], const uint8_t* data, uint32_t length);
void desmac_wipe(DESMAC_CTX* ctx);

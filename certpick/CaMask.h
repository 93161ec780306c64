// The CA mask: which folders the disk stores scan and, as a CA class, which
// family a certificate's issuer belongs to.
#pragma once

#include <cstdint>

namespace ca_mask {

constexpr uint32_t kOwnFolder = 0x1;            // the store's own folder
constexpr uint32_t kCrossCert = 0x10;           // "CrossCert\USER", issuer O "CrossCert"
constexpr uint32_t kKICA = 0x20;                // "KICA\USER", "KICA"
constexpr uint32_t kNCASign = 0x40;             // "NCASign\USER", "NCASign"
constexpr uint32_t kSignKorea = 0x80;           // "SignKorea\USER", "SignKorea"
constexpr uint32_t kTradeSign = 0x100;          // "TradeSign\USER", "TradeSign"
constexpr uint32_t kYessign = 0x200;            // "yessign\USER", "yessign"
constexpr uint32_t kGpkiClass1 = 0x400;         // "certificate\class1"
constexpr uint32_t kGpkiClass2 = 0x800;         // "certificate\class2"
constexpr uint32_t kGovernment = 0x1000;        // issuer O "Government of Korea"
constexpr uint32_t kOtherCert = 0x2000;         // the hard disk's other, server and CA folders
constexpr uint32_t kServerCert = 0x4000;
constexpr uint32_t kCACert = 0x8000;
constexpr uint32_t kOtherIssuer = 0x100000;     // any other issuer
constexpr uint32_t kKISA = 0x200000;            // issuer O "KISA"

constexpr uint32_t kAllFolders = 0xFFF;         // what a store starts with

}  // namespace ca_mask

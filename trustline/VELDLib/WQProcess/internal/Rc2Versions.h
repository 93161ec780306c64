// RC2's effective key bits as the RC2 parameter version spells them (RFC
// 8018's table), for the content identifiers and the RC2 key wrap alike.
#pragma once

#include "WQAlgID.h"

namespace veld {

struct Rc2Version {
  int alg;
  int version;
};
inline constexpr Rc2Version kRc2Versions[] = {
    {ALGID_RC2_40, 160},
    {ALGID_RC2_64, 120},
    {ALGID_RC2_128, 58},
    {ALGID_RC2_256, 256},
};

}  // namespace veld

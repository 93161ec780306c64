/*
 * The head opens the root element and the modules text closes it, so only the two together, head
 * first, make one whole XML document; neither is usable alone.
 */
#include "ProfileResources.h"

namespace {

// The layout whitespace carries no data; it is kept as the resources were
// written.
constexpr char kProfileHead[] = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<Mintwork>";

constexpr char kProfileModules[] =
    "\t<Module sitecode=\"105\" version=\"2.3.1.2\" processlevel=\"0\" orgname=\"\">\n"
    "\t\t<MatrixModule convert2img=\"1\" version=\"1\" format=\"2\" redundancycode=\"5\" rsctrl=\"2\" "
    "codingblocknumber=\"8\" mincodewordblock=\"4\" density=\"3\" dpi=\"450\"/>\n"
    "\t\t<CryptoModule protecttype=\"none\"/>\n"
    "\t</Module>\n"
    "</Mintwork>\n";

}  // namespace

const char* LoadHtmlResource(int id, int type) {
  // The type is checked before the id, so an id such as 211 asked for under any other type also
  // yields null.
  if (type != kResourceTypeHtml) return nullptr;
  switch (id) {
    case kProfileHeadResource: return kProfileHead;
    case kProfileModulesResource: return kProfileModules;
    default: return nullptr;
  }
}

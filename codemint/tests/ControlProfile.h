// The profile the web control builds for one document: the declaration and
// root, one Doc with its pages, then Module, MatrixModule and CryptoModule,
// in code page 949.
#pragma once

#include <string>
#include <vector>

#include "Cp949.h"

inline std::string ControlProfile(const std::string& doc_name_utf8, const std::vector<std::string>& pages_utf8) {
  std::string pages;
  for (const std::string& p : pages_utf8)
    pages += "<Page name=\"" + p +
             "\" width=\"10200\" height=\"15030\">\r\n\t<MatrixSize width=\"1200\"  minheight=\"0\" maxheight=\"0\" "
             "/>\r\n</Page>\r\n";
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<Mintwork>\r\n<Doc name=\"" + doc_name_utf8 + "\">\r\n" + pages +
      "</Doc>\r\n\r\n"
      "\t<Module sitecode=\"105\" version=\"2.3.1.2\" processlevel=\"0\" orgname=\"\">\n"
      "\t\t<MatrixModule convert2img=\"1\" version=\"1\" format=\"2\" redundancycode=\"5\" rsctrl=\"2\" "
      "codingblocknumber=\"8\" mincodewordblock=\"4\" density=\"3\" dpi=\"450\"/>\n"
      "\t\t<CryptoModule protecttype=\"none\"/>\n"
      "\t</Module>\n</Mintwork>\n";
  return cp949::FromUtf8(utf8);
}

#include "Arguments.h"
#include "Image.h"
#include "PlistOutput.h"
#include "Verbs.h"

#include <array>
#include <string>

namespace diskimage::verbs {

// Every image is encrypted; anything that is not an image fails.
void isEncrypted(Arguments arguments) {
  static constexpr std::array kSyntax{value("PATH"), literal("-plist")};
  const auto values = matchArguments("isencrypted", arguments, kSyntax);
  Image::open(std::string(values[0]));
  tessarybase::PropertyList root = tessarybase::PropertyList::dictionary();
  root.set("encrypted", tessarybase::PropertyList::boolean(true));
  printPlist(root);
}

}  // namespace diskimage::verbs

#include "Arguments.h"
#include "Image.h"
#include "PropertyList.h"
#include "Verbs.h"

#include <array>
#include <string>

namespace diskimage::verbs {

// Every image is encrypted; anything that is not an image fails.
void isEncrypted(Arguments arguments) {
  static constexpr std::array kSyntax{value("PATH"), literal("-plist")};
  const auto values = matchArguments("isencrypted", arguments, kSyntax);
  Image::open(std::string(values[0]));
  const Plist root(plist_new_dict());
  setItem(root, "encrypted", Plist(plist_new_bool(1)));
  printPlist(root);
}

}  // namespace diskimage::verbs

#include "Arguments.h"
#include "Image.h"
#include "PlistOutput.h"
#include "Verbs.h"

#include "TessaryBase/Utf8.h"

#include <array>
#include <string>

namespace diskimage::verbs {

// Every image is encrypted; anything that is not an image fails. The answer also names the
// volume, when its name is text, so that an image added again keeps its name.
void isEncrypted(Arguments arguments) {
  static constexpr std::array kSyntax{value("PATH"), literal("-plist")};
  const auto values = matchArguments("isencrypted", arguments, kSyntax);
  const Image image = Image::open(std::string(values[0]));
  tessarybase::PropertyList root = tessarybase::PropertyList::dictionary();
  root.set("encrypted", tessarybase::PropertyList::boolean(true));
  const std::string& name = image.volumeName();
  if (name.size() <= Image::kMaximumVolumeNameBytes && tessarybase::utf8::isValid(name)) {
    root.set("volume-name", tessarybase::PropertyList::string(name));
  }
  printPlist(root);
}

}  // namespace diskimage::verbs

/*
 * Lists the attached images as a property list: an images array with, for each image, its path and
 * its system entities, printed after checking that -plist is the only argument.
 */
#include "Arguments.h"
#include "Attachments.h"
#include "PlistOutput.h"
#include "Verbs.h"

#include <array>

namespace diskimage::verbs {

void info(Arguments arguments) {
  static constexpr std::array kSyntax{literal("-plist")};
  // The syntax has no value slot, so no values are returned to use.
  matchArguments("info", arguments, kSyntax);
  using tessarybase::PropertyList;
  PropertyList images = PropertyList::array();
  for (const AttachedImage& image : attachedImages()) {
    PropertyList entry = PropertyList::dictionary();
    entry.set("image-path", PropertyList::string(image.imagePath.value()));
    entry.set("system-entities", systemEntities(image));
    images.append(std::move(entry));
  }
  PropertyList root = PropertyList::dictionary();
  root.set("images", std::move(images));
  printPlist(root);
}

}  // namespace diskimage::verbs

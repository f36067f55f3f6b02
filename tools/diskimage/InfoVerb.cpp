#include "Arguments.h"
#include "Attachments.h"
#include "PropertyList.h"
#include "Verbs.h"

#include <array>

namespace diskimage::verbs {

void info(Arguments arguments) {
  static constexpr std::array kSyntax{literal("-plist")};
  matchArguments("info", arguments, kSyntax);
  Plist images(plist_new_array());
  for (const AttachedImage& image : attachedImages()) {
    Plist entry(plist_new_dict());
    setItem(entry, "image-path", Plist(plist_new_string(image.imagePath.c_str())));
    setItem(entry, "system-entities", systemEntities(image));
    appendItem(images, std::move(entry));
  }
  const Plist root(plist_new_dict());
  setItem(root, "images", std::move(images));
  printPlist(root);
}

}  // namespace diskimage::verbs

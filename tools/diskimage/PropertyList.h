#pragma once

#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diskimage {

struct PlistFree {
  void operator()(plist_t node) const noexcept { plist_free(node); }
};

// One owned property-list tree.
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// Adds to a dictionary or array; the container takes ownership of the item.
void setItem(const Plist& dictionary, const char* key, Plist item);
void appendItem(const Plist& array, Plist item);

// The XML text of the tree.
std::string toXml(const Plist& root);

// Reads the XML or binary property list `name` in `folder` (a descriptor), a regular file of at
// most `limit` bytes, read without blocking and never through a link; nullptr when it is missing,
// a link, not a regular file, too large or not a property list. ToolError when it cannot be read.
Plist readPlistFile(int folder, const char* name, std::size_t limit);

// The value of a dictionary entry of the given type, if the dictionary has one.
std::optional<std::string> stringItem(const Plist& dictionary, const char* key);
std::optional<std::uint64_t> unsignedItem(const Plist& dictionary, const char* key);

// Writes the XML text of the tree to standard output.
void printPlist(const Plist& root);

}  // namespace diskimage

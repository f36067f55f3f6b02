#pragma once

#include "TessaryBase/PropertyListError.h"

#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarybase {

// One owned property-list tree: decoded (XML or binary), or built to be written as XML. Nodes
// reached from root() live as long as it does.
class PropertyList {
public:
  // Bytes that are not a property list: PropertyListError.
  static PropertyList read(std::span<const std::uint8_t> bytes);

  static PropertyList dictionary();
  static PropertyList array();
  static PropertyList string(const std::string& text);
  static PropertyList unsignedInteger(std::uint64_t value);
  static PropertyList boolean(bool value);

  plist_t root() const noexcept { return root_.get(); }

  // Adds the item to this dictionary or array, which takes it over.
  void set(const char* key, PropertyList item);
  void append(PropertyList item);

  // The XML text; PropertyListError when it cannot be written.
  std::string toXml() const;

private:
  struct Free {
    void operator()(plist_t node) const noexcept { plist_free(node); }
  };

  // Takes the node over; a node that could not be made (none) is std::bad_alloc.
  explicit PropertyList(plist_t root);

  std::unique_ptr<void, Free> root_;
};

bool hasType(plist_t node, plist_type type) noexcept;

// The entry under key, or null when node is not a dictionary or has no such key.
plist_t entry(plist_t node, const char* key) noexcept;

// The elements of an array whose every element has the type; nullopt for anything else.
std::optional<std::vector<plist_t>> arrayOf(plist_t node, plist_type elementType);

// The value of a string or unsigned integer node; nullopt for any other node.
std::optional<std::string> stringValue(plist_t node);
std::optional<std::uint64_t> unsignedValue(plist_t node);

}  // namespace tessarybase

#pragma once

#include "LockCore/PropertyListError.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lockcore::detail {

// A decoded property list (XML or binary). Nodes reached from root() live as long as it does.
class PropertyList {
public:
  // Bytes that are not a property list: PropertyListError.
  static PropertyList read(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw PropertyListError("the property list is too large");
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &root);
    if (root == nullptr) throw PropertyListError("the data is not a property list");
    return PropertyList(root);
  }

  plist_t root() const noexcept { return root_.get(); }

private:
  struct Free {
    void operator()(plist_t node) const noexcept { plist_free(node); }
  };

  explicit PropertyList(plist_t root) noexcept : root_(root) {}

  std::unique_ptr<void, Free> root_;
};

inline bool hasType(plist_t node, plist_type type) noexcept {
  return node != nullptr && plist_get_node_type(node) == type;
}

// The entry under key, or null when node is not a dictionary or has no such key.
inline plist_t entry(plist_t node, const char* key) noexcept {
  return hasType(node, PLIST_DICT) ? plist_dict_get_item(node, key) : nullptr;
}

// The elements of an array whose every element has the type; nullopt for anything else.
inline std::optional<std::vector<plist_t>> arrayOf(plist_t node, plist_type elementType) {
  if (!hasType(node, PLIST_ARRAY)) return std::nullopt;
  std::vector<plist_t> elements(plist_array_get_size(node));
  for (std::uint32_t index = 0; index < elements.size(); ++index) {
    elements[index] = plist_array_get_item(node, index);
    if (!hasType(elements[index], elementType)) return std::nullopt;
  }
  return elements;
}

// The text of a string node; nullopt for any other node.
inline std::optional<std::string> stringValue(plist_t node) {
  if (!hasType(node, PLIST_STRING)) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(length));
}

}  // namespace lockcore::detail

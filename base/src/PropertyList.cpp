/*
 * Wraps libplist nodes. A PropertyList owns one root node, made by parsing bytes or by the
 * builders. set and append move an item's node into a dictionary or array, so a tree is built
 * bottom up and freed once, from its root. The free functions only read nodes and answer null or
 * nothing for a missing node or one of another type.
 */
#include "TessaryBase/PropertyList.h"

#include <limits>
#include <new>

namespace tessarybase {

PropertyList::PropertyList(plist_t root) : root_(root) {
  // The plist_new_* builders give null only when they cannot allocate, hence bad_alloc; read
  // checks for null itself first, so that a parse failure gets its own error.
  if (root == nullptr) throw std::bad_alloc();
}

PropertyList PropertyList::read(std::span<const std::uint8_t> bytes) {
  // plist_from_memory takes a 32-bit length, so a larger span cannot be passed without truncation.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw PropertyListError("the property list is too large");
  }
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &root);
  if (root == nullptr) throw PropertyListError("the data is not a property list");
  return PropertyList(root);
}

PropertyList PropertyList::dictionary() { return PropertyList(plist_new_dict()); }

PropertyList PropertyList::array() { return PropertyList(plist_new_array()); }

PropertyList PropertyList::string(const std::string& text) { return PropertyList(plist_new_string(text.c_str())); }

PropertyList PropertyList::unsignedInteger(std::uint64_t value) { return PropertyList(plist_new_uint(value)); }

PropertyList PropertyList::boolean(bool value) { return PropertyList(plist_new_bool(value ? 1 : 0)); }

// The item's node is released into the dictionary, which frees it from then on; the moved-in item
// is left holding nothing.
void PropertyList::set(const char* key, PropertyList item) { plist_dict_set_item(root(), key, item.root_.release()); }

void PropertyList::append(PropertyList item) { plist_array_append_item(root(), item.root_.release()); }

std::string PropertyList::toXml() const {
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root(), &xml, &length);
  if (xml == nullptr) throw PropertyListError("cannot write a property list");
  std::string text(xml, length);
  plist_to_xml_free(xml);
  return text;
}

bool hasType(plist_t node, plist_type type) noexcept { return node != nullptr && plist_get_node_type(node) == type; }

plist_t entry(plist_t node, const char* key) noexcept {
  return hasType(node, PLIST_DICT) ? plist_dict_get_item(node, key) : nullptr;
}

std::optional<std::vector<plist_t>> arrayOf(plist_t node, plist_type elementType) {
  if (!hasType(node, PLIST_ARRAY)) return std::nullopt;
  std::vector<plist_t> elements(plist_array_get_size(node));
  for (std::uint32_t index = 0; index < elements.size(); ++index) {
    elements[index] = plist_array_get_item(node, index);
    // A single element of another type refuses the whole array; for example, strings with one
    // integer among them give nothing.
    if (!hasType(elements[index], elementType)) return std::nullopt;
  }
  return elements;
}

std::optional<std::string> stringValue(plist_t node) {
  if (!hasType(node, PLIST_STRING)) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  // A null text pointer is read as an empty string.
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(length));
}

std::optional<std::uint64_t> unsignedValue(plist_t node) {
  if (!hasType(node, PLIST_UINT)) return std::nullopt;
  std::uint64_t value = 0;
  plist_get_uint_val(node, &value);
  return value;
}

}  // namespace tessarybase

#include "PropertyList.h"

#include "RegularFile.h"
#include "ToolError.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace diskimage {
namespace {

plist_t dictionaryItem(const Plist& dictionary, const char* key, plist_type type) {
  if (!dictionary || plist_get_node_type(dictionary.get()) != PLIST_DICT) return nullptr;
  plist_t item = plist_dict_get_item(dictionary.get(), key);
  return item != nullptr && plist_get_node_type(item) == type ? item : nullptr;
}

}  // namespace

void setItem(const Plist& dictionary, const char* key, Plist item) {
  plist_dict_set_item(dictionary.get(), key, item.release());
}

void appendItem(const Plist& array, Plist item) { plist_array_append_item(array.get(), item.release()); }

std::string toXml(const Plist& root) {
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (xml == nullptr) throw ToolError("cannot write a property list");
  std::string text(xml, length);
  plist_to_xml_free(xml);
  return text;
}

Plist readPlistFile(int folder, const char* name, std::size_t limit) {
  const std::optional<std::string> bytes = readRegularFile(folder, name, limit);
  if (!bytes || bytes->empty() || bytes->size() > UINT32_MAX) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &root);
  return Plist(root);
}

std::optional<std::string> stringItem(const Plist& dictionary, const char* key) {
  plist_t item = dictionaryItem(dictionary, key, PLIST_STRING);
  if (item == nullptr) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(item, &length);
  return std::string(text, length);
}

std::optional<std::uint64_t> unsignedItem(const Plist& dictionary, const char* key) {
  plist_t item = dictionaryItem(dictionary, key, PLIST_UINT);
  if (item == nullptr) return std::nullopt;
  std::uint64_t value = 0;
  plist_get_uint_val(item, &value);
  return value;
}

void printPlist(const Plist& root) {
  const std::string xml = toXml(root);
  std::string_view rest = xml;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throwSystemError({"cannot write to standard output"}, errno);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace diskimage

/*
 * Thin wrappers over libplist. Trees are owned through Plist, whose deleter frees them, and
 * ownership passes to the container when an item is added. readPlistFile turns a file that is
 * absent or unusable into nullptr, and the typed lookups turn a missing or wrongly typed entry
 * into nullopt, so callers treat all of these as having no value.
 */
#include "PropertyList.h"

#include "TessaryBase/RegularFile.h"
#include "TessaryBase/WriteAll.h"
#include "ToolError.h"

#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace diskimage {
namespace {

// A link (a dangling one too), a folder, a special file or a file too large is not the file asked
// for. Any other failure (no permission, a failed read) is an error of its own.
bool isUnusable(const std::error_code& error) {
  return error == std::errc::too_many_symbolic_link_levels || error == std::errc::is_a_directory ||
         error == std::errc::invalid_argument || error == std::errc::no_such_device_or_address ||
         error == std::errc::no_such_device || error == std::errc::file_too_large;
}

plist_t dictionaryItem(const Plist& dictionary, const char* key, plist_type type) {
  // A null tree, or one whose root is not a dictionary, answers like a missing key, as does an
  // entry of another type.
  if (!dictionary || plist_get_node_type(dictionary.get()) != PLIST_DICT) return nullptr;
  plist_t item = plist_dict_get_item(dictionary.get(), key);
  return item != nullptr && plist_get_node_type(item) == type ? item : nullptr;
}

}  // namespace

void setItem(const Plist& dictionary, const char* key, Plist item) {
  // release gives the node to the container and leaves the caller's Plist empty.
  plist_dict_set_item(dictionary.get(), key, item.release());
}

void appendItem(const Plist& array, Plist item) { plist_array_append_item(array.get(), item.release()); }

std::string toXml(const Plist& root) {
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (xml == nullptr) throw ToolError("cannot write a property list");
  // libplist allocates the text; it is copied by its length and then freed with the matching
  // libplist call.
  std::string text(xml, length);
  plist_to_xml_free(xml);
  return text;
}

Plist readPlistFile(int folder, const char* name, std::size_t limit) {
  std::optional<std::string> bytes;
  try {
    bytes = tessarybase::readRegularFileIfPresent(folder, name, limit, tessarybase::FinalLink::refuse);
  } catch (const std::system_error& error) {
    // An unusable file leaves `bytes` empty and so falls through to nullptr below.
    if (!isUnusable(error.code())) throwSystemError({"cannot read ", name}, error.code().value());
  }
  // plist_from_memory takes a 32-bit length, which is why sizes above UINT32_MAX are refused. root
  // starts null, so input that yields no tree returns nullptr.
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
  // The pointer is into the tree, so the text is copied before it is returned.
  return std::string(text, length);
}

std::optional<std::uint64_t> unsignedItem(const Plist& dictionary, const char* key) {
  plist_t item = dictionaryItem(dictionary, key, PLIST_UINT);
  if (item == nullptr) return std::nullopt;
  std::uint64_t value = 0;
  plist_get_uint_val(item, &value);
  return value;
}

void printPlist(const Plist& root) { tessarybase::writeAll(STDOUT_FILENO, toXml(root), "cannot write to standard output"); }

}  // namespace diskimage

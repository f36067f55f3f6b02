/*
 * Classifies lsblk's JSON block-device tree: enabled when any device at any depth has type crypt,
 * disabled when none has, and unavailable when the text is not that shape.
 */
#include "platform/linux/DiskEncryption.h"

#include <nlohmann/json.hpp>

namespace corvina {

using lockcore::TextKey;

namespace {

// Whether a crypt device is in the tree; none when the tree is malformed.
std::optional<bool> holdsCrypt(const nlohmann::json& devices, int depth) {
  // The depth limit bounds the recursion on deeply nested input.
  if (!devices.is_array() || depth > 64) return std::nullopt;
  bool crypt = false;
  for (const auto& device : devices) {
    if (!device.is_object()) return std::nullopt;
    const auto type = device.find("type");
    // Every device must have a string type, even after a crypt one is found, or the whole tree
    // counts as malformed.
    if (type == device.end() || !type->is_string()) return std::nullopt;
    crypt = crypt || type->get<std::string>() == "crypt";
    const auto children = device.find("children");
    if (children != device.end()) {
      const auto below = holdsCrypt(*children, depth + 1);
      if (!below) return std::nullopt;
      crypt = crypt || *below;
    }
  }
  return crypt;
}

}  // namespace

TextKey classifyBlockStack(std::string_view lsblkJson) {
  // Parsing with exceptions off yields a discarded value on bad JSON instead of throwing.
  const auto listing = nlohmann::json::parse(lsblkJson, nullptr, false);
  if (listing.is_discarded() || !listing.is_object()) return TextKey::unavailable;
  const auto devices = listing.find("blockdevices");
  if (devices == listing.end() || !devices->is_array() || devices->empty()) return TextKey::unavailable;
  const auto crypt = holdsCrypt(*devices, 0);
  if (!crypt) return TextKey::unavailable;
  return *crypt ? TextKey::enabled : TextKey::disabled;
}

bool isEncryptingFileSystem(std::string_view type) { return type == "ecryptfs"; }

}  // namespace corvina

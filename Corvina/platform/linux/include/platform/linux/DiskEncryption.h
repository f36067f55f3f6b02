#pragma once

#include "LockCore/TextKey.h"

#include <string_view>

namespace corvina {

// The device stack under a file system, from `lsblk -J -s -o NAME,TYPE DEVICE` (the device and
// every device it stands on): enabled when one of them is a dm-crypt mapping (TYPE "crypt"),
// disabled when none is, unavailable when the text is not such a listing or lists nothing.
lockcore::TextKey classifyBlockStack(std::string_view lsblkJson);

// File systems that encrypt what they store by themselves (eCryptfs, the encrypted home folders
// of older Ubuntu releases).
bool isEncryptingFileSystem(std::string_view type);

}  // namespace corvina

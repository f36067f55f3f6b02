#pragma once

#include "LockCore/TextKey.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace corvina {

// The output of `mokutil --sb-state`: enabled for "SecureBoot enabled" (unless shim's own
// validation is switched off, which lets unsigned kernels boot), disabled for
// "SecureBoot disabled", unavailable for anything else.
lockcore::TextKey classifySecureBootState(std::string_view mokutilOutput);

// The content of efivarfs' SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c: four attribute
// bytes, then 1 (on) or 0 (off). Unavailable for anything else.
lockcore::TextKey classifySecureBootVariable(std::span<const std::uint8_t> variable);

}  // namespace corvina

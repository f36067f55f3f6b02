/*
 * Maps Secure Boot evidence, either mokutil's text or a raw EFI variable, to enabled, disabled or
 * unavailable.
 */
#include "platform/linux/SecureBoot.h"

namespace corvina {

using lockcore::TextKey;

TextKey classifySecureBootState(std::string_view mokutilOutput) {
  // Disabled validation wins over any enabled line, so it is checked first.
  if (mokutilOutput.find("SecureBoot validation is disabled") != std::string_view::npos) return TextKey::disabled;
  if (mokutilOutput.find("SecureBoot enabled") != std::string_view::npos) return TextKey::enabled;
  if (mokutilOutput.find("SecureBoot disabled") != std::string_view::npos) return TextKey::disabled;
  return TextKey::unavailable;
}

TextKey classifySecureBootVariable(std::span<const std::uint8_t> variable) {
  // Four attribute bytes then the one-byte value, as efivarfs presents a variable.
  if (variable.size() != 5) return TextKey::unavailable;
  switch (variable[4]) {
  case 1: return TextKey::enabled;
  case 0: return TextKey::disabled;
  default: return TextKey::unavailable;
  }
}

}  // namespace corvina

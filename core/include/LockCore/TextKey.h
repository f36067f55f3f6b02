/*
 * Lists every user-visible text key once, as an X-macro, and expands that list twice: into the
 * TextKey enumeration and into kAllTextKeys, an array of every key. Because both expansions walk
 * the same list, the array holds the keys in enumerator order, so kAllTextKeys[i] is the key whose
 * underlying value is i. Adding or removing a name in the list changes both at once, with nothing
 * else in this header to keep in step. The enumeration's underlying type is std::uint8_t, so the
 * list can hold at most 256 names; one more would not compile.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lockcore {

// Every user-visible text of the program, in table order. The raw value of a key is its name.
// The formatter reflows an X-macro list into a staircase; one key per line reads and merges better.
// clang-format off
#define LOCKCORE_TEXT_KEYS(X) \
  X(overview) \
  X(vaults) \
  X(apps) \
  X(settings) \
  X(subtitle) \
  X(localOnly) \
  X(overviewTitle) \
  X(overviewBody) \
  X(vaultCount) \
  X(openCount) \
  X(appCount) \
  X(quickStart) \
  X(createVault) \
  X(importVault) \
  X(vaultIntro) \
  X(emptyVaults) \
  X(locked) \
  X(unlocked) \
  X(unknown) \
  X(missing) \
  X(unlock) \
  X(lock) \
  X(openFinder) \
  X(reveal) \
  X(remove) \
  X(deleteVault) \
  X(deleteVaultHelp) \
  X(cancel) \
  X(create) \
  X(save) \
  X(close) \
  X(retry) \
  X(vaultName) \
  X(password) \
  X(confirmPassword) \
  X(capacity) \
  X(location) \
  X(choose) \
  X(passwordHelp) \
  X(passwordMismatch) \
  X(createHelp) \
  X(unlockHelp) \
  X(unlockedHelp) \
  X(busy) \
  X(operationFailed) \
  X(lockFailed) \
  X(stateFailed) \
  X(metadataFailed) \
  X(importedError) \
  X(duplicate) \
  X(appIntro) \
  X(appWarning) \
  X(addApp) \
  X(emptyApps) \
  X(authorizeLaunch) \
  X(endSession) \
  X(sessionActive) \
  X(restricted) \
  X(authReason) \
  X(authFailed) \
  X(appFailed) \
  X(language) \
  X(systemLanguage) \
  X(autoLock) \
  X(autoLockBody) \
  X(minutes) \
  X(never) \
  X(sleepLock) \
  X(sleepHelp) \
  X(security) \
  X(checkSecurity) \
  X(fileVault) \
  X(gatekeeper) \
  X(sip) \
  X(enabled) \
  X(disabled) \
  X(unavailable) \
  X(openSecurity) \
  X(securityHelp) \
  X(privacy) \
  X(privacyBody) \
  X(lockAll) \
  X(quit) \
  X(quitFailed) \
  X(removeHelp) \
  X(acknowledge) \
  X(appConsent) \
  X(appConsentTitle) \
  X(appRefused) \
  X(appSessionHelp) \
  X(searchVaults) \
  X(searchApps) \
  X(searchSettings) \
  X(searchResults) \
  X(clearSearch) \
  X(noSearchResults) \
  X(searchHelp) \
  X(folderPassword) \
  X(appPassword) \
  X(passwordType) \
  X(digitsOnly) \
  X(lettersOnly) \
  X(lettersAndDigits) \
  X(lettersDigitsSymbols) \
  X(passwordFormatHelp) \
  X(currentPassword) \
  X(newPassword) \
  X(setPassword) \
  X(changePassword) \
  X(passwordConfigured) \
  X(passwordNotConfigured) \
  X(appPasswordHelp) \
  X(folderPasswordHelp) \
  X(vaultChangeHelp) \
  X(passwordChangeFailed) \
  X(incorrectPassword) \
  X(setAppPasswordFirst) \
  X(credentialUnavailable) \
  X(passwordRetryLater) \
  X(passwordLength) \
  X(passwordStorageHelp) \
  X(appPasswordChangedHelp) \
  X(vaultSafety) \
  X(vaultContainerHelp) \
  X(passwordLost) \
  X(nameRequired) \
  X(vaultMissing) \
  X(deleteFailed) \
  X(resetStatus) \
  X(appUnavailable) \
  X(checkAgain) \
  X(menuShow) \
  X(preview) \
  X(deleteSharedFolder) \
  X(createSharedFolder) \
  X(screenLock) \
  X(startup) \
  X(startAtLogin) \
  X(startAtLoginHelp) \
  X(loginStartFailed) \
  X(vaultHeldBy) \
  X(processID) \
  X(moreVaultHolders) \
  X(appAskedToQuit) \
  X(lockIncomplete) \
  X(quitRefused) \
  X(noFileManager) \
  X(passwordChanged)
// clang-format on

enum class TextKey : std::uint8_t {
// Each name becomes one enumerator with no initializer, so values run from 0 in list order:
// overview is 0, vaults 1, apps 2. Moving a line in the list therefore renumbers every key after
// it. The helper macro is undefined right after use so it cannot clash with anything elsewhere.
#define LOCKCORE_TEXT_KEY_CASE(name) name,
  LOCKCORE_TEXT_KEYS(LOCKCORE_TEXT_KEY_CASE)
#undef LOCKCORE_TEXT_KEY_CASE
};

// The element type and size are deduced from the expansion, so the array's size is always the
// number of keys in the list.
inline constexpr std::array kAllTextKeys{
#define LOCKCORE_TEXT_KEY_ENTRY(name) TextKey::name,
    LOCKCORE_TEXT_KEYS(LOCKCORE_TEXT_KEY_ENTRY)
#undef LOCKCORE_TEXT_KEY_ENTRY
};

// Fixes the length of the array translations() returns for every key; all keys carry the same
// number of texts.
inline constexpr std::size_t kLanguageCount = 4;

// The case name of the key.
std::string_view rawValue(TextKey key) noexcept;

// Exactly the case names; anything else gives no key.
std::optional<TextKey> textKeyFromRawValue(std::string_view raw) noexcept;

// The four texts of the key, in language order (ja, zh-Hant, zh-Hans, ko).
const std::array<std::string_view, kLanguageCount>& translations(TextKey key) noexcept;

}  // namespace lockcore

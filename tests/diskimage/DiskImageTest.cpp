/*
 * Helpers for the disk image tests: plist reading over libplist, wrappers that run the tool with
 * fixed arguments and feed passwords on standard input, and a listing of attached images. listed
 * runs "info -plist", walks the images array through the null-tolerant child and stringOf, and
 * keeps only images inside this test's sandbox. listedImage searches that result for an exact
 * path.
 */
#include "DiskImageTest.h"

#include <algorithm>

namespace tessary::test {

ParsedPlist::ParsedPlist(const std::string& text) {
  plist_t root = nullptr;
  // Empty text is never parsed, which leaves root null and isValid false.
  if (!text.empty()) plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &root);
  // root_ takes ownership and frees the tree with plist_free.
  root_.reset(root);
}

plist_t child(plist_t node, const char* key) {
  // A null node or a node that is not a dictionary gives null, so calls can chain: child(child(x,
  // 0U), key) is null when x has no element 0.
  if (node == nullptr || plist_get_node_type(node) != PLIST_DICT) return nullptr;
  return plist_dict_get_item(node, key);
}

plist_t child(plist_t node, std::uint32_t index) {
  // An index past the end gives null instead of reading outside the array.
  if (node == nullptr || plist_get_node_type(node) != PLIST_ARRAY || index >= plist_array_get_size(node)) {
    return nullptr;
  }
  return plist_array_get_item(node, index);
}

std::optional<std::string> stringOf(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  // Uses the length the library reports rather than a terminator.
  const char* text = plist_get_string_ptr(node, &length);
  return std::string(text, length);
}

ToolRun DiskImageTest::create(const std::string& path, const std::string& volumeName, std::string_view password) {
  // The password comes on standard input, never in the argument list.
  return runTool({"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", volumeName,
                  "-encryption", "AES-256", "-stdinpass", path},
                 passwordInput(password));
}

ToolRun DiskImageTest::attach(const std::string& path, std::string_view password) {
  return runTool({"attach", path, "-stdinpass", "-nobrowse", "-noautoopen", "-plist"}, passwordInput(password));
}

ToolRun DiskImageTest::detach(const std::string& device) { return runTool({"detach", device}); }

ToolRun DiskImageTest::changePassword(const std::string& path, std::string_view current, std::string_view next) {
  // Both passwords go to standard input, current first, matching the order of -oldstdinpass and
  // -newstdinpass.
  return runTool({"chpass", path, "-oldstdinpass", "-newstdinpass"}, passwordInput(current) + passwordInput(next));
}

ToolRun DiskImageTest::isEncrypted(const std::string& path) { return runTool({"isencrypted", path, "-plist"}); }

std::vector<ListedImage> DiskImageTest::listed() const {
  const ToolRun run = runTool({"info", "-plist"});
  // EXPECT rather than ASSERT: the test is marked failed, and the null checks below cope with
  // empty or malformed output.
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const ParsedPlist plist(run.output);
  const plist_t images = child(plist.root(), "images");
  EXPECT_NE(images, nullptr) << run.output;
  // Other tests and the person's own vaults may be attached at the same time: keep ours only.
  const std::string ownRoot = sandbox().root().string() + "/";
  std::vector<ListedImage> result;
  // Runs until child returns null: past the array's end, or at once when images is missing.
  for (std::uint32_t index = 0; child(images, index) != nullptr; ++index) {
    const plist_t image = child(images, index);
    const plist_t entities = child(image, "system-entities");
    // Element 0 of system-entities gives the device, and element 1 gives the volume device and
    // mount point. Any missing value becomes "?".
    ListedImage listedImage{stringOf(child(image, "image-path")).value_or("?"),
                            stringOf(child(child(entities, 0U), "dev-entry")).value_or("?"),
                            stringOf(child(child(entities, 1U), "dev-entry")).value_or("?"),
                            stringOf(child(child(entities, 1U), "mount-point")).value_or("?")};
    if (listedImage.imagePath.starts_with(ownRoot)) result.push_back(std::move(listedImage));
  }
  return result;
}

std::optional<ListedImage> DiskImageTest::listedImage(const std::string& path) const {
  const std::vector<ListedImage> images = listed();
  const auto found =
      std::find_if(images.begin(), images.end(), [&](const ListedImage& image) { return image.imagePath == path; });
  if (found == images.end()) return std::nullopt;
  return *found;
}

bool isOneLine(const std::string& text) {
  // Non-empty, ending in a line feed, with that line feed the only one: "x\n" passes, while "x"
  // and "x\ny\n" fail.
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

}  // namespace tessary::test

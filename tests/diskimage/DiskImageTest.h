#pragma once

#include "Files.h"
#include "Sandbox.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test {

// A property list read back from the tool's output, for reading raw values.
class ParsedPlist {
public:
  explicit ParsedPlist(const std::string& text);
  bool isValid() const noexcept { return root_ != nullptr; }
  plist_t root() const noexcept { return root_.get(); }

private:
  struct Free {
    void operator()(plist_t node) const noexcept { plist_free(node); }
  };
  std::unique_ptr<void, Free> root_;
};

// A dictionary's value or an array's element, or null.
plist_t child(plist_t node, const char* key);
plist_t child(plist_t node, std::uint32_t index);
std::optional<std::string> stringOf(plist_t node);

// One image of "info -plist", its values as the tool wrote them.
struct ListedImage {
  std::string imagePath;
  std::string device;
  std::string volumeDevice;
  std::string mountPoint;
};

// Every test here runs the tool as a process in a Sandbox of its own.
class DiskImageTest : public testing::Test {
protected:
  const Sandbox& sandbox() const { return sandbox_; }
  std::string imagePath(const std::string& name) const { return (sandbox_.root() / name).string(); }

  static ToolRun create(const std::string& path, const std::string& volumeName, std::string_view password);
  static ToolRun attach(const std::string& path, std::string_view password);
  static ToolRun detach(const std::string& device);
  static ToolRun changePassword(const std::string& path, std::string_view current, std::string_view next);
  static ToolRun isEncrypted(const std::string& path);

  // The images of this test's sandbox in the listing, parsed; fails the test when the tool fails
  // or the output is malformed.
  std::vector<ListedImage> listed() const;
  // The listed image at path, if any.
  std::optional<ListedImage> listedImage(const std::string& path) const;

private:
  Sandbox sandbox_;
};

// For tests that mount: skipped, saying why, when this machine has no FUSE.
class MountingTest : public DiskImageTest {
protected:
  void SetUp() override {
    if (!hasFuse()) GTEST_SKIP() << fuseMissingReason();
  }
};

// True when the text is one line ended by a line feed: how every failure must be reported.
bool isOneLine(const std::string& text);

}  // namespace tessary::test

#pragma once

#include "fakes/Gate.h"

#include "LockCore/CommandRunning.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvina::fakes {

// Stands in for tessary-diskimage behind the command runner: the same verbs and argument
// lists, passwords on standard input, XML property lists from "info -plist" and
// "isencrypted PATH -plist". Images live in memory; "create" also makes the image folder on
// disk, and an image counts as present only while its folder exists. Runs come from worker
// threads; everything here is thread-safe.
class FakeDiskImageTool final : public lockcore::CommandRunning {
public:
  struct Invocation {
    std::string executable;
    std::vector<std::string> arguments;
    std::optional<std::vector<std::uint8_t>> input;

    const std::string& verb() const { return arguments.front(); }
  };

  // Where attached volumes appear: MOUNT_ROOT/VOLUME NAME (then "NAME 2", ...).
  explicit FakeDiskImageTool(std::string mountRoot = "/fake/Vaults");
  ~FakeDiskImageTool() override;

  FakeDiskImageTool(const FakeDiskImageTool&) = delete;
  FakeDiskImageTool& operator=(const FakeDiskImageTool&) = delete;

  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input,
                              std::chrono::milliseconds timeLimit) override;

  // --- Scripting ---------------------------------------------------------------------------
  // An existing image, its folder created when missing, its volume named after the file (without
  // leading dots). An unencrypted image answers "isencrypted" with false.
  void addImage(const std::string& path, const std::string& password, bool encrypted = true);
  // An image added before, attached outside the program as another tool or an earlier run
  // would leave it.
  void attachExternally(const std::string& path);
  // Every run of the verb exits with the status (0 lifts it).
  void failVerb(const std::string& verb, int status = 1);
  // Detaching the image fails as when a file in the vault is held open.
  void refuseDetach(const std::string& path, bool refuse = true);
  // Attach exits 0 but the image does not show up (a tool that lies).
  void attachWithoutEffect(bool enabled = true);
  // Every run throws as when the tool cannot be started.
  void failToStart(bool enabled = true);
  // The next run of the verb computes its answer, then waits at the gate before returning it.
  std::shared_ptr<Gate> holdNext(const std::string& verb);
  // Every gate still closed opens; for test teardown.
  void releaseAll();

  // --- Inspection --------------------------------------------------------------------------
  std::vector<Invocation> invocations() const;
  int count(const std::string& verb) const;
  bool isAttached(const std::string& path) const;
  std::optional<std::string> mountPoint(const std::string& path) const;
  std::optional<std::string> password(const std::string& path) const;
  bool exists(const std::string& path) const;

private:
  struct Image {
    std::string password;
    bool encrypted = true;
    std::string volumeName;
  };
  struct Mount {
    std::string image;
    int device = 0;
    std::string mountPoint;
  };

  lockcore::CommandResult answer(const std::vector<std::string>& arguments, const std::vector<std::uint8_t>& input);
  lockcore::CommandResult info() const;
  lockcore::CommandResult isEncrypted(const std::string& path) const;
  lockcore::CommandResult create(const std::vector<std::string>& arguments, const std::vector<std::uint8_t>& input);
  lockcore::CommandResult attach(const std::string& path, const std::vector<std::uint8_t>& input);
  lockcore::CommandResult detach(const std::string& device);
  lockcore::CommandResult changePassword(const std::string& path, const std::vector<std::uint8_t>& input);
  void mount(const std::string& image);
  const Image* presentImage(const std::string& key) const;
  std::string freeMountPoint(const std::string& volumeName) const;

  mutable std::mutex mutex_;
  std::string mountRoot_;
  std::map<std::string, Image> images_;  // by canonical path
  std::vector<Mount> mounts_;
  int nextDevice_ = 4;
  std::map<std::string, int> failingVerbs_;
  std::set<std::string> refusingDetach_;
  bool attachWithoutEffect_ = false;
  bool failToStart_ = false;
  std::map<std::string, std::vector<std::shared_ptr<Gate>>> gates_;
  std::vector<std::shared_ptr<Gate>> allGates_;
  std::vector<Invocation> invocations_;
};

}  // namespace corvina::fakes

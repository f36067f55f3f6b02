#pragma once

#include "Figures.h"
#include "fixtures/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the vault benchmarks share: a scratch folder that HOME points into and bare gocryptfs runs.
namespace tessary::bench {

// Exits with a message when this machine cannot mount FUSE file systems.
void requireFuse();

// The built tessary-diskimage, found beside this benchmark's build folder.
std::string toolPath();

// A scratch folder below `parent` (the system's temporary folder when empty) with HOME pointed
// at its "home" child. When it goes, every mount below it is undone and it is removed.
class Scratch {
public:
  explicit Scratch(const std::filesystem::path& parent);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& root() const noexcept { return folder_.path(); }

private:
  test::TemporaryFolder folder_;
};

// Runs a program found on PATH with the bytes on its standard input and its output and errors
// discarded; exits the benchmark when it fails.
void runOrExit(const std::vector<std::string>& arguments, std::string_view input = {});

// A bare gocryptfs store of the kind the vault uses (AES-256-GCM, default key stretching),
// mounted with the same options the tool uses.
void initializeBareStore(const std::filesystem::path& store, std::string_view password);
void mountBareStore(const std::filesystem::path& store, const std::filesystem::path& mountPoint,
                    std::string_view password);
void unmountBare(const std::filesystem::path& mountPoint);

}  // namespace tessary::bench

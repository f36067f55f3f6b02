#pragma once

#include "LockCore/CommandRunning.h"

#include <string>

namespace corvina {

// Stands in for the disk-image tool in screenshots: one sample image is listed as attached, so the
// vaults page shows a vault of each state without mounting anything. Every other verb fails,
// at once or, slow, after some seconds, so that work can be seen in progress.
class SampleDiskImageTool final : public lockcore::CommandRunning {
public:
  SampleDiskImageTool(std::string attachedImage, std::string mountPoint, bool slow);

  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input,
                              std::chrono::milliseconds timeLimit) override;

private:
  std::string attachedImage_;
  std::string mountPoint_;
  bool slow_;
};

}  // namespace corvina

/*
 * Emulates a disk image command-line tool in memory for tests. run records every call, then
 * dispatches by argument shape to handlers that create, attach, detach, re-password and report
 * images, answering with exit statuses and plist output. Images are keyed by canonical path and
 * count as present only while their directory exists; mounts get increasing device numbers and
 * mount points under mountRoot_. Tests steer it with failVerb, refuseDetach, attachWithoutEffect,
 * failToStart and holdNext gates. A single mutex guards all state, and the private handlers run
 * under the lock that run holds.
 */
#include "fakes/FakeDiskImageTool.h"

#include "LockCore/VaultError.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace corvina::fakes {
namespace {

// The status for a call whose arguments match no known shape.
constexpr int kUsage = 2;
// The status for a recognised call that fails: a missing image, a wrong state or an existing
// create path.
constexpr int kFailure = 1;
constexpr int kBusy = 16;  // EBUSY, as fusermount3 reports a volume in use

// Resolves the path even if its tail does not exist, and falls back to the raw text on error.
// Trailing slashes are stripped, but "/" is kept, so "/v/a.img/" and "/v/a.img" share one key.
std::string canonicalKey(const std::string& path) {
  std::error_code error;
  std::string canonical = std::filesystem::weakly_canonical(path, error).string();
  if (error) canonical = path;
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  return canonical;
}

// Escapes only the characters that could break the <string> elements this text is placed in.
std::string escaped(const std::string& text) {
  std::string result;
  for (const char character : text) {
    switch (character) {
    case '&': result += "&amp;"; break;
    case '<': result += "&lt;"; break;
    case '>': result += "&gt;"; break;
    default: result += character;
    }
  }
  return result;
}

lockcore::CommandResult output(int status, const std::string& text = {}) {
  return lockcore::CommandResult{
      .status = status, .output = std::vector<std::uint8_t>(text.begin(), text.end()), .errorOutput = {}};
}

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "</plist>\n";
}

// The zero-terminated passwords on standard input; a missing terminator makes it unreadable.
std::optional<std::vector<std::string>> passwords(const std::vector<std::uint8_t>& input, std::size_t count) {
  std::vector<std::string> result;
  auto start = input.begin();
  for (std::size_t index = 0; index < count; ++index) {
    const auto end = std::find(start, input.end(), std::uint8_t{0});
    if (end == input.end()) return std::nullopt;
    result.emplace_back(start, end);
    start = end + 1;
  }
  return result;
}

std::optional<int> deviceNumber(const std::string& device) {
  constexpr std::string_view prefix = "/dev/disk";
  if (!device.starts_with(prefix)) return std::nullopt;
  // The digits run from after the prefix up to the first 's', or to the end when there is none.
  // "/dev/disk3s1" and "/dev/disk3" both give 3, while "/dev/disks1" gives nothing.
  const std::string digits = device.substr(prefix.size(), device.find('s', prefix.size()) - prefix.size());
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(digits);
}

}  // namespace

FakeDiskImageTool::FakeDiskImageTool(std::string mountRoot) : mountRoot_(std::move(mountRoot)) {}

// Releases every gate so that no call held by one can outlive the fake.
FakeDiskImageTool::~FakeDiskImageTool() { releaseAll(); }

lockcore::CommandResult FakeDiskImageTool::run(const std::string& executable, const std::vector<std::string>& arguments,
                                               std::optional<std::span<const std::uint8_t>> input,
                                               std::chrono::milliseconds) {
  std::shared_ptr<Gate> gate;
  lockcore::CommandResult result;
  {
    const std::lock_guard lock(mutex_);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (input) bytes.emplace(input->begin(), input->end());
    // The call is recorded before any failure, so even a failToStart or usage call counts in
    // invocations and count.
    invocations_.push_back(Invocation{.executable = executable, .arguments = arguments, .input = bytes});
    if (failToStart_) {
      throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), executable);
    }
    if (arguments.empty()) return output(kUsage);
    const std::string& verb = arguments.front();
    // Gates for a verb are handed out first-in first-out, one per call.
    if (auto held = gates_.find(verb); held != gates_.end() && !held->second.empty()) {
      gate = held->second.front();
      held->second.erase(held->second.begin());
    }
    // A failing verb skips the handlers entirely, so its arguments are not checked and no state
    // changes.
    if (const auto failing = failingVerbs_.find(verb); failing != failingVerbs_.end()) {
      result = output(failing->second);
    } else {
      result = answer(arguments, bytes.value_or(std::vector<std::uint8_t>{}));
    }
  }
  // pass() runs after the lock is released, so a pass() that blocks does not hold up releaseAll or
  // the other members that take the mutex.
  if (gate) gate->pass();
  return result;
}

lockcore::CommandResult FakeDiskImageTool::answer(const std::vector<std::string>& arguments,
                                                  const std::vector<std::uint8_t>& input) {
  const std::string& verb = arguments.front();
  // Matches when the arguments have exactly the expected length and each word equals its
  // counterpart, an empty expected word matching anything; {"detach", "/dev/disk3"} matches
  // {"detach", ""}.
  const auto is = [&](std::initializer_list<std::string_view> expected) {
    return std::ranges::equal(arguments, expected,
                              [](const std::string& a, std::string_view b) { return b.empty() || a == b; });
  };
  if (is({"info", "-plist"})) return info();
  if (is({"isencrypted", "", "-plist"})) return isEncrypted(arguments[1]);
  if (verb == "create" && arguments.size() == 13) return create(arguments, input);
  if (is({"attach", "", "-stdinpass", "-nobrowse", "-noautoopen", "-plist"})) {
    return attach(arguments[1], input);
  }
  if (is({"detach", ""})) return detach(arguments[1]);
  if (is({"chpass", "", "-oldstdinpass", "-newstdinpass"})) return changePassword(arguments[1], input);
  return output(kUsage);
}

// Lists each mount with its whole-disk entry and an s1 slice carrying the mount point, in the
// order the mounts were made.
lockcore::CommandResult FakeDiskImageTool::info() const {
  std::ostringstream body;
  body << "<dict>\n<key>images</key>\n<array>\n";
  for (const Mount& mounted : mounts_) {
    body << "<dict>\n<key>image-path</key><string>" << escaped(mounted.image) << "</string>\n"
         << "<key>system-entities</key>\n<array>\n"
         << "<dict><key>dev-entry</key><string>/dev/disk" << mounted.device << "</string></dict>\n"
         << "<dict><key>dev-entry</key><string>/dev/disk" << mounted.device << "s1</string>"
         << "<key>mount-point</key><string>" << escaped(mounted.mountPoint) << "</string></dict>\n"
         << "</array>\n</dict>\n";
  }
  body << "</array>\n</dict>\n";
  return output(0, plist(body.str()));
}

lockcore::CommandResult FakeDiskImageTool::isEncrypted(const std::string& path) const {
  const Image* image = presentImage(canonicalKey(path));
  if (image == nullptr) return output(kFailure);
  return output(
      0, plist(std::string("<dict><key>encrypted</key>") + (image->encrypted ? "<true/>" : "<false/>") + "</dict>\n"));
}

lockcore::CommandResult FakeDiskImageTool::create(const std::vector<std::string>& arguments,
                                                  const std::vector<std::uint8_t>& input) {
  // create -size Ng -type SPARSEBUNDLE -fs APFS -volname NAME -encryption AES-256 -stdinpass PATH
  const bool shaped = arguments[1] == "-size" && arguments[2].ends_with('g') && arguments[3] == "-type" &&
                      arguments[4] == "SPARSEBUNDLE" && arguments[5] == "-fs" && arguments[6] == "APFS" &&
                      arguments[7] == "-volname" && arguments[9] == "-encryption" && arguments[10] == "AES-256" &&
                      arguments[11] == "-stdinpass";
  const auto secrets = passwords(input, 1);
  const std::string& path = arguments[12];
  if (!shaped || !secrets || secrets->front().empty()) return output(kUsage);
  std::error_code error;
  // create_directory does not make parents, so the parent folder must already exist. The key is
  // taken after the directory exists, so it resolves to the real directory.
  if (std::filesystem::exists(path, error) || !std::filesystem::create_directory(path, error)) {
    return output(kFailure);
  }
  images_[canonicalKey(path)] = Image{.password = secrets->front(), .encrypted = true, .volumeName = arguments[8]};
  return output(0);
}

lockcore::CommandResult FakeDiskImageTool::attach(const std::string& path, const std::vector<std::uint8_t>& input) {
  const std::string key = canonicalKey(path);
  const Image* image = presentImage(key);
  const auto secrets = passwords(input, 1);
  if (image == nullptr || !secrets) return output(kFailure);
  // A correct password on an image that is already attached mounts nothing new and still answers
  // 0. With attachWithoutEffect_ set, success is reported but nothing is mounted.
  if (secrets->front() != image->password) return output(lockcore::VaultError::kWrongPasswordStatus);
  const bool attached = std::ranges::any_of(mounts_, [&](const Mount& mounted) { return mounted.image == key; });
  if (!attached && !attachWithoutEffect_) mount(key);
  return output(0, plist("<dict><key>system-entities</key><array/></dict>\n"));
}

lockcore::CommandResult FakeDiskImageTool::detach(const std::string& device) {
  const std::optional<int> number = deviceNumber(device);
  // An argument that is not a /dev/disk device yields no number, so nothing matches and the call
  // fails.
  const auto mounted =
      std::ranges::find_if(mounts_, [&](const Mount& entry) { return number && entry.device == *number; });
  if (mounted == mounts_.end()) return output(kFailure);
  // A refusal is keyed by the canonical image path, not by the device.
  if (refusingDetach_.contains(mounted->image)) return output(kBusy);
  mounts_.erase(mounted);
  return output(0);
}

lockcore::CommandResult FakeDiskImageTool::changePassword(const std::string& path,
                                                          const std::vector<std::uint8_t>& input) {
  const std::string key = canonicalKey(path);
  const auto image = images_.find(key);
  const auto secrets = passwords(input, 2);
  const bool attached = std::ranges::any_of(mounts_, [&](const Mount& mounted) { return mounted.image == key; });
  // presentImage is checked first, so by the time image is dereferenced the find above has surely
  // succeeded. An attached image, a wrong old password or an empty new one all fail.
  if (presentImage(key) == nullptr || attached || !secrets || (*secrets)[0] != image->second.password ||
      (*secrets)[1].empty()) {
    return output(kFailure);
  }
  image->second.password = (*secrets)[1];
  return output(0);
}

void FakeDiskImageTool::mount(const std::string& image) {
  // Device numbers only grow and are never reused after a detach. The image must already be
  // registered in images_, because its volume name is looked up there.
  mounts_.push_back(
      Mount{.image = image, .device = nextDevice_++, .mountPoint = freeMountPoint(images_.at(image).volumeName)});
}

const FakeDiskImageTool::Image* FakeDiskImageTool::presentImage(const std::string& key) const {
  const auto image = images_.find(key);
  std::error_code error;
  // A registered image whose directory was deleted counts as absent here, though password() still
  // reports it.
  if (image == images_.end() || !std::filesystem::exists(key, error)) return nullptr;
  return &image->second;
}

std::string FakeDiskImageTool::freeMountPoint(const std::string& volumeName) const {
  const auto taken = [&](const std::string& candidate) {
    return std::ranges::any_of(mounts_, [&](const Mount& mounted) { return mounted.mountPoint == candidate; });
  };
  std::string candidate = mountRoot_ + "/" + volumeName;
  // Appends " 2", " 3" and so on until the name is free: with two mounts of images named Vault
  // under "/m", the mounts get "/m/Vault" and "/m/Vault 2".
  for (int suffix = 2; taken(candidate); ++suffix) {
    candidate = mountRoot_ + "/" + volumeName + " " + std::to_string(suffix);
  }
  return candidate;
}

void FakeDiskImageTool::addImage(const std::string& path, const std::string& password, bool encrypted) {
  std::error_code error;
  // The directory is made before the lock is taken, and any error is ignored.
  std::filesystem::create_directories(path, error);
  const std::lock_guard lock(mutex_);
  std::string volumeName = std::filesystem::path(canonicalKey(path)).stem().string();
  // The stem with leading dots removed: ".secret.sparsebundle" gives "secret", and
  // "Work.sparsebundle" gives "Work".
  volumeName.erase(0, volumeName.find_first_not_of('.'));
  images_[canonicalKey(path)] = Image{.password = password, .encrypted = encrypted, .volumeName = volumeName};
}

void FakeDiskImageTool::attachExternally(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // Mounts the image even with attachWithoutEffect_ set, and without checking whether it is
  // already attached.
  mount(canonicalKey(path));
}

void FakeDiskImageTool::failVerb(const std::string& verb, int status) {
  const std::lock_guard lock(mutex_);
  // A status of 0 clears the failure, so the verb is handled normally again.
  if (status == 0) {
    failingVerbs_.erase(verb);
  } else {
    failingVerbs_[verb] = status;
  }
}

void FakeDiskImageTool::refuseDetach(const std::string& path, bool refuse) {
  const std::lock_guard lock(mutex_);
  if (refuse) {
    refusingDetach_.insert(canonicalKey(path));
  } else {
    refusingDetach_.erase(canonicalKey(path));
  }
}

void FakeDiskImageTool::attachWithoutEffect(bool enabled) {
  const std::lock_guard lock(mutex_);
  attachWithoutEffect_ = enabled;
}

void FakeDiskImageTool::failToStart(bool enabled) {
  const std::lock_guard lock(mutex_);
  failToStart_ = enabled;
}

std::shared_ptr<Gate> FakeDiskImageTool::holdNext(const std::string& verb) {
  const std::lock_guard lock(mutex_);
  auto gate = std::make_shared<Gate>();
  gates_[verb].push_back(gate);
  // Every gate is also kept in allGates_, even once it has been handed out, so releaseAll reaches
  // it.
  allGates_.push_back(gate);
  return gate;
}

void FakeDiskImageTool::releaseAll() {
  const std::lock_guard lock(mutex_);
  for (const auto& gate : allGates_) gate->release();
}

std::vector<FakeDiskImageTool::Invocation> FakeDiskImageTool::invocations() const {
  const std::lock_guard lock(mutex_);
  return invocations_;
}

int FakeDiskImageTool::count(const std::string& verb) const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(std::ranges::count_if(invocations_, [&](const Invocation& invocation) {
    // Calls with no arguments are skipped before verb() is consulted.
    return !invocation.arguments.empty() && invocation.verb() == verb;
  }));
}

// Takes no lock itself; mountPoint does.
bool FakeDiskImageTool::isAttached(const std::string& path) const { return mountPoint(path).has_value(); }

std::optional<std::string> FakeDiskImageTool::mountPoint(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const std::string key = canonicalKey(path);
  const auto mounted = std::ranges::find_if(mounts_, [&](const Mount& entry) { return entry.image == key; });
  if (mounted == mounts_.end()) return std::nullopt;
  return mounted->mountPoint;
}

std::optional<std::string> FakeDiskImageTool::password(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const auto image = images_.find(canonicalKey(path));
  if (image == images_.end()) return std::nullopt;
  return image->second.password;
}

bool FakeDiskImageTool::exists(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  return presentImage(canonicalKey(path)) != nullptr;
}

}  // namespace corvina::fakes

// The security rows on Linux: classifiers against real tool output and kernel files, and the
// probe against a folder standing in for the machine's root.
#include "platform/linux/DiskEncryption.h"
#include "platform/linux/LinuxSecurityProbe.h"
#include "platform/linux/MandatoryAccessControl.h"
#include "platform/linux/MountInfo.h"
#include "platform/linux/SecureBoot.h"

#include "LockCore/CommandRunning.h"

#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <system_error>

namespace corvina {
namespace {

using lockcore::TextKey;

// Gives each verdict a name so EXPECT_STREQ prints a readable mismatch; any key outside the three
// verdicts prints as other.
const char* name(TextKey verdict) {
  switch (verdict) {
  case TextKey::enabled: return "enabled";
  case TextKey::disabled: return "disabled";
  case TextKey::unavailable: return "unavailable";
  default: return "other";
  }
}

// One classifier input with the verdict expected for it and a description printed when it fails.
struct TextCase {
  const char* description;
  const char* text;
  TextKey verdict;
};

// `lsblk -J -s -o NAME,TYPE DEVICE` as util-linux 2.33 to 2.39 print it.
TEST(DiskEncryptionTest, ClassifiesTheDeviceStackUnderTheHomeFolder) {
  // lsblk -s prints the stack upside down: the device first, with what it sits on as children down
  // to the disk. A crypt device anywhere in the stack gives enabled; a full stack without one
  // gives disabled; an empty device list, text that is not JSON, empty output, a device without a
  // type, or children that are not a list gives unavailable.
  const TextCase cases[] = {
      {"Ubuntu encrypted LVM install (2.37)",
       R"({
   "blockdevices": [
      {
         "name": "vgubuntu-root",
         "type": "lvm",
         "children": [
            {
               "name": "nvme0n1p3_crypt",
               "type": "crypt",
               "children": [
                  {
                     "name": "nvme0n1p3",
                     "type": "part",
                     "children": [
                        {
                           "name": "nvme0n1",
                           "type": "disk"
                        }
                     ]
                  }
               ]
            }
         ]
      }
   ]
}
)",
       TextKey::enabled},
      {"Fedora btrfs on LUKS (2.39)",
       R"({
   "blockdevices": [
      {
         "name": "luks-3f1e7c0a-5b2d-4e8f-9a61-0c2d7b9e4f10",
         "type": "crypt",
         "children": [
            {
               "name": "nvme0n1p3",
               "type": "part",
               "children": [
                  {
                     "name": "nvme0n1",
                     "type": "disk"
                  }
               ]
            }
         ]
      }
   ]
}
)",
       TextKey::enabled},
      {"Debian plain partition (2.38)",
       R"({
   "blockdevices": [
      {
         "name": "sda2",
         "type": "part",
         "children": [
            {
               "name": "sda",
               "type": "disk"
            }
         ]
      }
   ]
}
)",
       TextKey::disabled},
      {"software RAID 1 without encryption",
       R"({
   "blockdevices": [
      {
         "name": "md0",
         "type": "raid1",
         "children": [
            {
               "name": "sda1",
               "type": "part",
               "children": [
                  {
                     "name": "sda",
                     "type": "disk"
                  }
               ]
            },{
               "name": "sdb1",
               "type": "part",
               "children": [
                  {
                     "name": "sdb",
                     "type": "disk"
                  }
               ]
            }
         ]
      }
   ]
}
)",
       TextKey::disabled},
      {"virtual disk (2.38)",
       "{\n   \"blockdevices\": [\n      {\n         \"name\": \"vda\",\n         \"type\": \"disk\"\n      }\n   "
       "]\n}\n",
       TextKey::disabled},
      {"Debian 10 layout (2.33)",
       R"({"blockdevices": [
   {"name": "sda1", "type": "part",
      "children": [
         {"name": "sda", "type": "disk"}
      ]
   }
]}
)",
       TextKey::disabled},
      {"what lsblk prints for a device it cannot find (2.38)", "{\n   \"blockdevices\": [\n\n   ]\n}\n",
       TextKey::unavailable},
      {"an error instead of JSON", "lsblk: unknown column: TYPE\n", TextKey::unavailable},
      {"nothing", "", TextKey::unavailable},
      {"a device without its type", R"({"blockdevices": [{"name": "sda1"}]})", TextKey::unavailable},
      {"a crypt device in a malformed tree", R"({"blockdevices": [{"name": "a", "type": "crypt", "children": 3}]})",
       TextKey::unavailable},
  };
  for (const auto& [description, text, verdict] : cases) {
    EXPECT_STREQ(name(classifyBlockStack(text)), name(verdict)) << description;
  }
}

// mokutil output gives enabled only when Secure Boot is on and shim still validates; setup mode
// still counts as disabled, and a report of no support or empty output counts as unavailable.
TEST(SecureBootTest, ClassifiesMokutilOutput) {
  const TextCase cases[] = {
      {"on", "SecureBoot enabled\n", TextKey::enabled},
      {"off", "SecureBoot disabled\n", TextKey::disabled},
      {"off, keys being enrolled", "SecureBoot disabled\nPlatform is in Setup Mode\n", TextKey::disabled},
      {"on in firmware, but shim boots anything", "SecureBoot enabled\nSecureBoot validation is disabled in shim\n",
       TextKey::disabled},
      {"firmware without Secure Boot", "This system doesn't support Secure Boot\n", TextKey::unavailable},
      {"legacy BIOS (the complaint goes to standard error)", "", TextKey::unavailable},
  };
  for (const auto& [description, text, verdict] : cases) {
    EXPECT_STREQ(name(classifySecureBootState(text)), name(verdict)) << description;
  }
}

// The fifth byte is the value: 1 gives enabled and 0 disabled, while any other value, as 2 here,
// or a file that ends before the value gives unavailable.
TEST(SecureBootTest, ClassifiesTheEfiVariable) {
  // efivarfs: attributes (non-volatile, boot and runtime access), then the value.
  const std::uint8_t on[] = {0x06, 0x00, 0x00, 0x00, 0x01};
  const std::uint8_t off[] = {0x06, 0x00, 0x00, 0x00, 0x00};
  const std::uint8_t odd[] = {0x06, 0x00, 0x00, 0x00, 0x02};
  const std::uint8_t truncated[] = {0x06, 0x00, 0x00, 0x00};
  EXPECT_EQ(classifySecureBootVariable(on), TextKey::enabled);
  EXPECT_EQ(classifySecureBootVariable(off), TextKey::disabled);
  EXPECT_EQ(classifySecureBootVariable(odd), TextKey::unavailable);
  EXPECT_EQ(classifySecureBootVariable(truncated), TextKey::unavailable);
}

TEST(MandatoryAccessControlTest, ClassifiesTheKernelFiles) {
  // Profile list lines are a name followed by its mode in parentheses; a double slash names a
  // profile nested in another.
  const std::string ubuntuProfiles =
      "/snap/snapd/20671/usr/lib/snapd/snap-confine (enforce)\n"
      "/snap/snapd/20671/usr/lib/snapd/snap-confine//mount-namespace-capture-helper (enforce)\n"
      "lsb_release (enforce)\nnvidia_modprobe (enforce)\nnvidia_modprobe//kmod (enforce)\n/usr/bin/man (enforce)\n"
      "man_filter (enforce)\nman_groff (enforce)\n/usr/sbin/cupsd (enforce)\n/usr/sbin/cupsd//third_party (enforce)\n"
      "tcpdump (enforce)\nfirefox (unconfined)\n";
  // The facts are given in order as a 1 or 0 value, a Y or N flag, a profile list and a
  // comma-separated module list; std::nullopt stands for a fact with no value.
  struct Case {
    const char* description;
    MandatoryAccessControlFacts facts;
    TextKey verdict;
  };
  // With a 1 value or at least one enforcing profile the verdict is enabled; a 0 value, a profile
  // list with only complain or unconfined entries or no entries at all, an N flag, or a module
  // list without a module the probe knows gives disabled; a Y flag with no profile list, an
  // unknown module, or no facts at all gives unavailable.
  const Case cases[] = {
      {"Ubuntu: AppArmor with enforcing profiles",
       {std::nullopt, "Y\n", ubuntuProfiles, "lockdown,capability,landlock,yama,apparmor"},
       TextKey::enabled},
      {"Fedora: SELinux enforcing",
       {"1", std::nullopt, std::nullopt, "lockdown,capability,yama,selinux,bpf,landlock"},
       TextKey::enabled},
      {"Fedora: SELinux permissive",
       {"0", std::nullopt, std::nullopt, "lockdown,capability,yama,selinux,bpf,landlock"},
       TextKey::disabled},
      {"AppArmor only complaining",
       {std::nullopt, "Y\n", "/usr/sbin/sssd (complain)\nfirefox (unconfined)\n", {}},
       TextKey::disabled},
      {"AppArmor without profiles", {std::nullopt, "Y\n", "", {}}, TextKey::disabled},
      {"AppArmor switched off at boot",
       {std::nullopt, "N\n", std::nullopt, "lockdown,capability,landlock,yama"},
       TextKey::disabled},
      {"AppArmor on, profiles not readable",
       {std::nullopt, "Y\n", std::nullopt, "lockdown,capability,landlock,yama,apparmor"},
       TextKey::unavailable},
      {"no mandatory access control module",
       {std::nullopt, std::nullopt, std::nullopt, "lockdown,capability,yama,bpf"},
       TextKey::disabled},
      {"a module we cannot inspect",
       {std::nullopt, std::nullopt, std::nullopt, "capability,smack"},
       TextKey::unavailable},
      {"nothing readable", {}, TextKey::unavailable},
  };
  for (const auto& [description, facts, verdict] : cases) {
    EXPECT_STREQ(name(classifyMandatoryAccessControl(facts)), name(verdict)) << description;
  }
}

TEST(MountInfoTest, FindsTheMountHoldingAPath) {
  // Each line holds the mount ID, the parent ID, major:minor, the root, the mount point, options,
  // optional fields up to a lone dash, then the file system type and the source.
  const std::string mountInfo =
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
      "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
      "40 27 253:2 / /home rw,relatime shared:30 - ext4 /dev/mapper/vg-home rw\n"
      "41 40 0:45 / /home/ana rw,nosuid,nodev,relatime shared:31 - ecryptfs /home/.ecryptfs/ana/.Private rw\n"
      "52 27 8:17 / /media/ana/My\\040Disk rw - vfat /dev/sdb1 rw\n"
      "60 40 253:3 / /home rw,relatime - xfs /dev/mapper/vg-home2 rw\n";
  // The deepest mount point above the path wins: a file under the ecryptfs mount is held by it,
  // not by the /home or / mounts.
  EXPECT_EQ(mountHolding(mountInfo, "/home/ana/Documents"),
            (MountEntry{"/home/ana", "ecryptfs", "/home/.ecryptfs/ana/.Private"}));
  // A later mount at the same place hides the earlier one.
  EXPECT_EQ(mountHolding(mountInfo, "/home/bo"), (MountEntry{"/home", "xfs", "/dev/mapper/vg-home2"}));
  // A mount point counts only when it ends at a path component, so a sibling name that merely
  // starts with the same letters falls back to /home.
  EXPECT_EQ(mountHolding(mountInfo, "/home/anabel"), (MountEntry{"/home", "xfs", "/dev/mapper/vg-home2"}));
  // mountinfo writes a space in a mount point as the octal escape \040; the entry returned carries
  // the plain space.
  EXPECT_EQ(mountHolding(mountInfo, "/media/ana/My Disk/x"), (MountEntry{"/media/ana/My Disk", "vfat", "/dev/sdb1"}));
  EXPECT_EQ(mountHolding(mountInfo, "/root"), (MountEntry{"/", "ext4", "/dev/vda"}));
  // A line that does not parse yields no entry at all.
  EXPECT_FALSE(mountHolding("garbage line\n", "/root"));
}

// Answers each tool from a table; a tool not in it is missing.
class FakeRunner final : public lockcore::CommandRunning {
public:
  using Answer = std::function<lockcore::CommandResult(const std::vector<std::string>&)>;

  // A later answer for the same tool replaces the earlier one, which the probe tests use to change
  // what a tool says between inspections.
  void answer(const std::string& tool, Answer answer) { answers_[tool] = std::move(answer); }
  // The text becomes the output bytes, returned with the given exit status and an empty third
  // field.
  void print(const std::string& tool, int status, const std::string& text) {
    answer(tool, [status, text](const auto&) {
      return lockcore::CommandResult{status, std::vector<std::uint8_t>(text.begin(), text.end()), {}};
    });
  }

  // Every call is recorded before the lookup, so a call to a missing tool shows up in calls too;
  // the timeout is ignored.
  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input, std::chrono::milliseconds) override {
    EXPECT_FALSE(input);
    calls.emplace_back(executable, arguments);
    const auto found = answers_.find(executable);
    // A tool without an answer fails with ENOENT, as running a missing executable would.
    if (found == answers_.end()) throw std::system_error(ENOENT, std::generic_category(), executable);
    return found->second(arguments);
  }

  // Each call in order, as the executable and its arguments.
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;

private:
  std::map<std::string, Answer> answers_;
};

// The probe reads every file below a temporary folder that stands in for the machine's root, and
// runs tools only through the fake runner.
class SecurityProbeTest : public testing::Test {
protected:
  // Parent folders are created as needed, and the file is opened in binary so the EFI variable
  // bytes, zeros included, are written unchanged.
  void write(const std::string& relative, const std::string& content) {
    const auto path = root_.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // A new probe per call, so each inspection sees the files and answers as they stand; the home
  // folder is always /home/ana.
  TextKey inspect(TextKey item) { return LinuxSecurityProbe(runner_, root_.path(), "/home/ana").inspect(item); }

  const tessary::test::TemporaryFolder root_{"tessary-probe"};
  // The probe holds the same runner as the test, which can therefore read its calls and change its
  // answers afterwards.
  std::shared_ptr<FakeRunner> runner_ = std::make_shared<FakeRunner>();
};

constexpr const char* kSecureBootVariable = "sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";

TEST_F(SecurityProbeTest, AsksLsblkAboutTheDeviceUnderTheHomeFolder) {
  // The home folder lies under the root mount, whose source device is what lsblk is then asked
  // about.
  write("proc/self/mountinfo", "27 1 253:1 / / rw,relatime - ext4 /dev/mapper/vgubuntu-root rw\n");
  runner_->print("/usr/bin/lsblk", 0,
                 R"({"blockdevices": [{"name": "vgubuntu-root", "type": "lvm", "children": [)"
                 R"({"name": "nvme0n1p3_crypt", "type": "crypt"}]}]})");
  EXPECT_EQ(inspect(TextKey::fileVault), TextKey::enabled);
  ASSERT_EQ(runner_->calls.size(), 1U);
  EXPECT_EQ(runner_->calls[0].second,
            (std::vector<std::string>{"-J", "-s", "-o", "NAME,TYPE", "/dev/mapper/vgubuntu-root"}));

  // Exit status 32 with an empty device list must give unavailable rather than disabled.
  runner_->print("/usr/bin/lsblk", 32, "{\n   \"blockdevices\": [\n\n   ]\n}\n");
  EXPECT_EQ(inspect(TextKey::fileVault), TextKey::unavailable);
}

// Mounts with no block device are judged by their type alone: ecryptfs under the home folder gives
// enabled, an overlay root gives unavailable, and lsblk is never called.
TEST_F(SecurityProbeTest, JudgesFileSystemsWithoutBlockDevicesByTheirType) {
  write("proc/self/mountinfo",
        "27 1 253:1 / / rw - ext4 /dev/sda2 rw\n"
        "41 27 0:45 / /home/ana rw - ecryptfs /home/.ecryptfs/ana/.Private rw\n");
  EXPECT_EQ(inspect(TextKey::fileVault), TextKey::enabled);
  write("proc/self/mountinfo", "27 1 0:31 / / rw - overlay overlay rw,lowerdir=/a,upperdir=/b\n");
  EXPECT_EQ(inspect(TextKey::fileVault), TextKey::unavailable);
  EXPECT_TRUE(runner_->calls.empty());
}

TEST_F(SecurityProbeTest, PrefersMokutilAndFallsBackToTheEfiVariable) {
  // Legacy BIOS: nothing to ask.
  EXPECT_EQ(inspect(TextKey::gatekeeper), TextKey::unavailable);
  // With no variable file and no mokutil answer, no tool is called.
  EXPECT_TRUE(runner_->calls.empty());

  // Built from a character list because the value holds NUL bytes, which a C string would cut off.
  const std::string on{'\x06', '\0', '\0', '\0', '\x01'};
  write(kSecureBootVariable, on);
  // The runner throws ENOENT for mokutil, so the probe falls back to the variable.
  EXPECT_EQ(inspect(TextKey::gatekeeper), TextKey::enabled);  // mokutil is not installed

  // Once mokutil answers, its text wins over the variable that says enabled.
  runner_->print("/usr/bin/mokutil", 0, "SecureBoot disabled\n");
  EXPECT_EQ(inspect(TextKey::gatekeeper), TextKey::disabled);
  EXPECT_EQ(runner_->calls.back().second, std::vector<std::string>{"--sb-state"});

  runner_->print("/usr/bin/mokutil", 0, "SecureBoot \xff\xfe enabled\n");
  EXPECT_EQ(inspect(TextKey::gatekeeper), TextKey::enabled);  // not text: the variable decides
}

TEST_F(SecurityProbeTest, ReadsProfileModesWhereTheProfileListIsReservedToRoot) {
  write("sys/module/apparmor/parameters/enabled", "Y\n");
  // The profile list is not written, so the probe reads each profile's own mode file; one complain
  // profile alone gives disabled.
  write("sys/kernel/security/apparmor/policy/profiles/lsb_release.1/mode", "complain\n");
  EXPECT_EQ(inspect(TextKey::sip), TextKey::disabled);
  write("sys/kernel/security/apparmor/policy/profiles/tcpdump.2/mode", "enforce\n");
  // A single enforcing profile is enough for enabled.
  EXPECT_EQ(inspect(TextKey::sip), TextKey::enabled);
}

TEST_F(SecurityProbeTest, AFailingRowLeavesTheOthersAlone) {
  write("proc/self/mountinfo", "27 1 253:1 / / rw - ext4 /dev/sda2 rw\n");
  write("sys/fs/selinux/enforce", "1");
  // Only the SELinux file and the mount table exist; the lsblk failure makes this row unavailable
  // without touching the sip row that follows.
  EXPECT_EQ(inspect(TextKey::fileVault), TextKey::unavailable);  // lsblk is missing
  EXPECT_EQ(inspect(TextKey::sip), TextKey::enabled);
  EXPECT_EQ(inspect(TextKey::overview), TextKey::unavailable);  // not a row
}

}  // namespace
}  // namespace corvina

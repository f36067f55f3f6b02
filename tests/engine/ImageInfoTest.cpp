/*
 * Tests ImageInfo's three entry points: parse, which turns the tool's property-list listing into
 * Attachments; canonical, which folds an image path; and matching, which finds an image's
 * attachments by any name of it. XML listings are assembled from nested string helpers into
 * parameterized accept and reject tables, and BinaryPlist builds the same shape through libplist
 * to cover the binary format. Readable lists of the wrong shape must fail with VaultError
 * invalidResponse, while bytes that are no list at all must raise PropertyListError. The Canonical
 * fixture lays out real folders and symlinks in a temporary folder, because canonical resolves
 * links only along the part of a path that exists.
 */
#include "LockCore/ImageInfo.h"

#include "AttachmentOf.h"
#include "LockCore/VaultError.h"
#include "TessaryBase/PropertyListError.h"
#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <algorithm>
#include <ostream>

namespace {

using lockcore::Attachment;
using lockcore::ImageInfo;
using lockcore::VaultError;
using tessary::test::attachmentOf;
using tessary::test::TemporaryFolder;
using tessarybase::ImagePath;
namespace fs = std::filesystem;

// Paths below this folder do not exist, so canonical() only folds them by name.
constexpr const char* kNowhere = "/nonexistent-tessary";

// Wraps body as the root of a complete XML property list and returns its bytes, the form that
// parse takes.
std::vector<std::uint8_t> xmlPlist(std::string_view body) {
  const std::string document = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") +
                               std::string(body) + "</plist>";
  return {document.begin(), document.end()};
}

// A root dictionary whose images array holds the given image dictionaries, pasted in as they are.
std::string images(std::string_view imageDictionaries) {
  return "<dict><key>images</key><array>" + std::string(imageDictionaries) + "</array></dict>";
}

std::string image(std::string_view path, std::string_view entities) {
  return "<dict><key>image-path</key><string>" + std::string(path) + "</string><key>system-entities</key><array>" +
         std::string(entities) + "</array></dict>";
}

// Each entity carries content-hint volume. An empty device or mount point leaves its key out, so
// entity("", "/m") has a mount point and no dev-entry.
std::string entity(std::string_view device, std::string_view mountPoint = {}) {
  std::string result = "<dict><key>content-hint</key><string>volume</string>";
  if (!device.empty()) result += "<key>dev-entry</key><string>" + std::string(device) + "</string>";
  if (!mountPoint.empty()) result += "<key>mount-point</key><string>" + std::string(mountPoint) + "</string>";
  return result + "</dict>";
}

// nowhere("a.sparsebundle") gives /nonexistent-tessary/a.sparsebundle.
std::string nowhere(std::string_view name) { return std::string(kNowhere) + "/" + std::string(name); }

struct ParseCase {
  const char* name;
  std::string body;
  std::vector<Attachment> expected;
};

// Lets gtest show a failing case by its name rather than by its bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseAccepts : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAccepts, Listing) { EXPECT_EQ(ImageInfo::parse(xmlPlist(GetParam().body)), GetParam().expected); }

// The partition-scheme entity has no dev-entry and adds nothing, while the whole disk and the
// slice both become devices in listed order, with the slice's mount point. Non-string values are
// skipped. Image paths are folded (x/../b.sparsebundle/ becomes b.sparsebundle) while mount points
// stay as written, and images keep the tool's order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseAccepts,
    testing::Values(
        ParseCase{"noImages", images(""), {}},
        ParseCase{"partitionSchemeThenWholeDiskThenSlice",
                  images(image(nowhere("a.sparsebundle"),
                               "<dict><key>content-hint</key><string>partition-scheme</string></dict>" +
                                   entity("/dev/disk5") + entity("/dev/disk5s1", "/home/me/Vaults/A"))),
                  {attachmentOf(nowhere("a.sparsebundle"), {"/dev/disk5", "/dev/disk5s1"}, {"/home/me/Vaults/A"})}},
        ParseCase{"deviceWithoutMountPoint",
                  images(image(nowhere("a.sparsebundle"), entity("/dev/disk7"))),
                  {attachmentOf(nowhere("a.sparsebundle"), {"/dev/disk7"}, {})}},
        ParseCase{"entriesOfOtherTypesAreSkipped",
                  images(image(nowhere("a.sparsebundle"),
                               "<dict><key>dev-entry</key><integer>4</integer><key>mount-point</key><true/></dict>" +
                                   entity("/dev/disk12s3s1", "/home/me/Vaults/A 2"))),
                  {attachmentOf(nowhere("a.sparsebundle"), {"/dev/disk12s3s1"}, {"/home/me/Vaults/A 2"})}},
        ParseCase{"imagesInToolOrderWithPathsCanonicalAndMountPointsVerbatim",
                  images(image(nowhere("x/../b.sparsebundle/"), entity("/dev/disk9", "/home/me/x/../V")) +
                         image(nowhere("./a.sparsebundle"), entity("/dev/disk3"))),
                  {attachmentOf(nowhere("b.sparsebundle"), {"/dev/disk9"}, {"/home/me/x/../V"}),
                   attachmentOf(nowhere("a.sparsebundle"), {"/dev/disk3"}, {})}},
        ParseCase{"otherKeysAreIgnored",
                  "<dict><key>framework</key><string>1</string><key>images</key><array>" +
                      image(nowhere("a.sparsebundle"), entity("/dev/disk2")) +
                      "</array><key>vendor</key><dict/></dict>",
                  {attachmentOf(nowhere("a.sparsebundle"), {"/dev/disk2"}, {})}}),
    [](const auto& param) { return std::string(param.param.name); });

struct RejectCase {
  const char* name;
  std::string body;
};

void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }

class ParseRejects : public testing::TestWithParam<RejectCase> {};

// Only VaultError is caught, so any other exception type escapes and gtest reports it; a parse
// that returns without throwing is flagged by ADD_FAILURE.
TEST_P(ParseRejects, WithInvalidResponse) {
  try {
    ImageInfo::parse(xmlPlist(GetParam().body));
    ADD_FAILURE() << "parsed";
  } catch (const VaultError& error) {
    EXPECT_EQ(error, VaultError(VaultError::invalidResponse));
  }
}

std::string oneImageWithDevice(std::string_view device) {
  return images(image(nowhere("a.sparsebundle"), entity(device)));
}

// Accepted names above are /dev/disk plus digits with optional sN parts (disk12s3s1). A raw
// device, stray letters, missing numbers, surrounding space, other case, full-width digits or a
// longer path each cause rejection. One bad device (disk4q1) among good images rejects the whole
// listing instead of dropping that one image.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRejects,
    testing::Values(
        RejectCase{"rootArray", "<array>" + images("") + "</array>"},
        RejectCase{"rootString", "<string>images</string>"},
        RejectCase{"imagesMissing", "<dict><key>image</key><array/></dict>"},
        RejectCase{"imagesNotArray", "<dict><key>images</key><dict/></dict>"},
        RejectCase{"imageNotDictionary", images("<string>/a.sparsebundle</string>")},
        RejectCase{"imagePathMissing",
                   images("<dict><key>system-entities</key><array>" + entity("/dev/disk1") + "</array></dict>")},
        RejectCase{"imagePathNotString",
                   images("<dict><key>image-path</key><data>AA==</data><key>system-entities</key><array>" +
                          entity("/dev/disk1") + "</array></dict>")},
        RejectCase{"entitiesMissing", images("<dict><key>image-path</key><string>/a.sparsebundle</string></dict>")},
        RejectCase{"entityNotDictionary",
                   images(image("/a.sparsebundle", entity("/dev/disk1") + "<string>/dev/disk1s1</string>"))},
        RejectCase{"noEntities", images(image("/a.sparsebundle", ""))},
        RejectCase{"noDevice", images(image("/a.sparsebundle", entity("", "/home/me/Vaults/A")))},
        RejectCase{"rawDevice", oneImageWithDevice("/dev/rdisk5")},
        RejectCase{"letterAfterNumber", oneImageWithDevice("/dev/disk5x")},
        RejectCase{"noNumber", oneImageWithDevice("/dev/disk")},
        RejectCase{"sliceWithoutNumber", oneImageWithDevice("/dev/disk5s")},
        RejectCase{"sliceBeforeDisk", oneImageWithDevice("/dev/disks1")},
        RejectCase{"leadingSpace", oneImageWithDevice(" /dev/disk5")},
        RejectCase{"trailingNewline", oneImageWithDevice("/dev/disk5\n")},
        RejectCase{"upperCase", oneImageWithDevice("/dev/Disk5")},
        RejectCase{"fullWidthDigit", oneImageWithDevice("/dev/disk５")},
        RejectCase{"pathAround", oneImageWithDevice("/tmp/dev/disk5")},
        RejectCase{
            "oneBadImageAmongGood",
            images(image("/a.sparsebundle", entity("/dev/disk1")) + image("/b.sparsebundle", entity("/dev/disk2")) +
                   image("/c.sparsebundle", entity("/dev/disk3", "/mnt")) +
                   image("/d.sparsebundle", entity("/dev/disk4") + entity("/dev/disk4q1")))}),
    [](const auto& param) { return std::string(param.param.name); });

// Empty input, plain text, the first half of a valid XML list, a 16-byte input starting with the
// binary signature, and JSON must each raise PropertyListError rather than VaultError; `<< bytes`
// shows which input failed.
TEST(ImageInfoParse, BytesThatAreNoPropertyListFailWithTheReadersError) {
  const std::vector<std::uint8_t> whole = xmlPlist(images(""));
  const std::string truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  for (const std::string& bytes :
       {std::string(), std::string("not a property list"), truncated,
        std::string("bplist00\xff\xff\xff\xff\xff\xff\xff\xff", 16), std::string("{\"images\": []}")}) {
    EXPECT_THROW(ImageInfo::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                 tessarybase::PropertyListError)
        << bytes;
  }
}

// A binary property list as libplist writes it.
class BinaryPlist {
public:
  // Owns the root dictionary; plist_free releases it together with every node added below it,
  // since libplist containers take ownership of the items set in them.
  BinaryPlist() : root_(plist_new_dict()) {}
  ~BinaryPlist() { plist_free(root_); }
  BinaryPlist(const BinaryPlist&) = delete;
  BinaryPlist& operator=(const BinaryPlist&) = delete;

  void addImage(const char* path, std::initializer_list<std::pair<const char*, const char*>> entities) {
    // The images array is created on the first addImage and reused by later ones; the lookup
    // returns a node still owned by root_.
    plist_t images = plist_dict_get_item(root_, "images");
    if (images == nullptr) {
      images = plist_new_array();
      plist_dict_set_item(root_, "images", images);
    }
    plist_t image = plist_new_dict();
    plist_dict_set_item(image, "image-path", plist_new_string(path));
    plist_t list = plist_new_array();
    for (const auto& [device, mountPoint] : entities) {
      plist_t item = plist_new_dict();
      plist_dict_set_item(item, "dev-entry", plist_new_string(device));
      // A null mount point leaves the key out. No content-hint key is written at all, yet the test
      // below still expects both images parsed.
      if (mountPoint != nullptr) plist_dict_set_item(item, "mount-point", plist_new_string(mountPoint));
      plist_array_append_item(list, item);
    }
    plist_dict_set_item(image, "system-entities", list);
    plist_array_append_item(images, image);
  }

  std::vector<std::uint8_t> bytes() const {
    char* data = nullptr;
    std::uint32_t length = 0;
    // plist_to_bin allocates the buffer; it is copied out and released with plist_to_bin_free.
    plist_to_bin(root_, &data, &length);
    std::vector<std::uint8_t> result(data, data + length);
    plist_to_bin_free(data);
    return result;
  }

private:
  plist_t root_;
};

TEST(ImageInfoParse, ReadsBinaryPropertyLists) {
  BinaryPlist plist;
  plist.addImage("/nonexistent-tessary/Ångström.sparsebundle",
                 {{"/dev/disk4", nullptr}, {"/dev/disk4s1", "/home/me/Vaults/日記"}});
  plist.addImage("/nonexistent-tessary/b.sparsebundle", {{"/dev/disk6", "/home/me/Vaults/B"}});
  const std::vector<std::uint8_t> bytes = plist.bytes();
  // Checking the signature makes sure the bytes really are a binary list before parse sees them.
  ASSERT_TRUE(bytes.size() > 8 && std::equal(bytes.begin(), bytes.begin() + 8, "bplist00"));
  // Non-ASCII image paths and mount points must come through unchanged.
  EXPECT_EQ(ImageInfo::parse(bytes),
            (std::vector<Attachment>{
                attachmentOf("/nonexistent-tessary/Ångström.sparsebundle", {"/dev/disk4", "/dev/disk4s1"},
                             {"/home/me/Vaults/日記"}),
                attachmentOf("/nonexistent-tessary/b.sparsebundle", {"/dev/disk6"}, {"/home/me/Vaults/B"})}));
}

// Restores the working directory on leaving.
class WorkingDirectory {
public:
  // The working directory is process-wide; the destructor restores it on any exit from the scope,
  // including an ASSERT's early return.
  explicit WorkingDirectory(const fs::path& path) : previous_(fs::current_path()) { fs::current_path(path); }
  ~WorkingDirectory() { fs::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
  fs::path previous_;
};

class Canonical : public testing::Test {
protected:
  // Under the temporary root, link points at vaults by a relative target, deep points at
  // vaults/inner by an absolute one, alias.sparsebundle points at A.sparsebundle beside it, and
  // loop points at itself.
  void SetUp() override {
    fs::create_directories(root_.path() / "vaults/inner");
    fs::create_directory(root_.path() / "vaults/A.sparsebundle");
    fs::create_directory_symlink("vaults", root_.path() / "link");
    fs::create_directory_symlink(root_.path() / "vaults/inner", root_.path() / "deep");
    fs::create_symlink("A.sparsebundle", root_.path() / "vaults/alias.sparsebundle");
    fs::create_symlink("loop", root_.path() / "loop");
  }

  // at("vaults") is that path under the temporary root, as a string.
  std::string at(const std::string& relative) const { return root_ / relative; }

  TemporaryFolder root_;
};

TEST_F(Canonical, FoldsDotsAndResolvesLinksAlongTheExistingPart) {
  const std::string image = at("vaults/A.sparsebundle");
  struct Case {
    std::string path;
    std::string expected;
  };
  // For deep/../A.sparsebundle, deep resolves to vaults/inner, whose parent is vaults, giving
  // vaults/A.sparsebundle rather than a path directly under the root. In
  // link/missing/../New.sparsebundle/, missing does not exist, so .. only drops it by name, and
  // link still resolves to vaults.
  for (const Case& c : {
           Case{image, image},
           Case{image + "/", image},
           Case{image + "//", image},
           Case{at("vaults/./inner/../A.sparsebundle"), image},
           Case{at("link/A.sparsebundle"), image},
           Case{at("vaults/alias.sparsebundle"), image},
           Case{at("link/alias.sparsebundle/"), image},
           Case{at("deep/../A.sparsebundle"), image},  // ".." of a link is taken from its target
           Case{at("link/New.sparsebundle"), at("vaults/New.sparsebundle")},
           Case{at("link/missing/../New.sparsebundle/"), at("vaults/New.sparsebundle")},
           Case{at("link/missing/./deeper"), at("vaults/missing/deeper")},
           Case{at("loop/./A.sparsebundle"), at("loop/A.sparsebundle")},  // a link loop stays as named
           Case{"/", "/"},
           Case{"//", "/"},
           Case{"/..", "/"},
       }) {
    EXPECT_EQ(ImageInfo::canonical(ImagePath(c.path)), ImagePath(c.expected)) << c.path;
  }
}

// The working directory is entered through link, yet every expected path starts from vaults. For
// example, ./inner/../../vaults/A.sparsebundle/ walks vaults/inner, vaults and the root, then
// reaches vaults/A.sparsebundle. Later.sparsebundle does not exist and still resolves beside A.
TEST_F(Canonical, TakesARelativePathFromTheWorkingDirectory) {
  const WorkingDirectory inside(root_.path() / "link");
  EXPECT_EQ(ImageInfo::canonical(ImagePath("A.sparsebundle")), ImagePath(at("vaults/A.sparsebundle")));
  EXPECT_EQ(ImageInfo::canonical(ImagePath("./inner/../../vaults/A.sparsebundle/")),
            ImagePath(at("vaults/A.sparsebundle")));
  EXPECT_EQ(ImageInfo::canonical(ImagePath("Later.sparsebundle")), ImagePath(at("vaults/Later.sparsebundle")));
}

// Every attachment whose image is the same folder is returned, in listed order. Entries 0 and 2
// both list A.sparsebundle, so each spelling below, including the alias link, a trailing /. and a
// missing/.. inside the image, yields both.
TEST_F(Canonical, MatchingFindsAnImageByAnyNameOfIt) {
  const std::vector<Attachment> attachments{
      attachmentOf(at("vaults/A.sparsebundle"), {"/dev/disk4", "/dev/disk4s1"}, {"/home/me/Vaults/A"}),
      attachmentOf(at("vaults/B.sparsebundle"), {"/dev/disk5"}, {}),
      attachmentOf(at("vaults/A.sparsebundle"), {"/dev/disk6"}, {}),
  };
  const std::vector<Attachment> both{attachments[0], attachments[2]};
  for (const std::string& path :
       {at("vaults/A.sparsebundle"), at("vaults/inner/../A.sparsebundle"), at("link/A.sparsebundle/"),
        at("vaults/alias.sparsebundle"), at("vaults/A.sparsebundle/."), at("vaults/A.sparsebundle/missing/..")}) {
    EXPECT_EQ(ImageInfo::matching(ImagePath(path), attachments), both) << path;
  }
  EXPECT_EQ(ImageInfo::matching(ImagePath(at("vaults/B.sparsebundle")), attachments),
            std::vector<Attachment>{attachments[1]});
  EXPECT_TRUE(ImageInfo::matching(ImagePath(at("vaults/C.sparsebundle")), attachments).empty());
  EXPECT_TRUE(ImageInfo::matching(ImagePath(at("vaults/A.sparsebundle")), {}).empty());
}

// While only the precomposed folder exists, the decomposed spelling finds its attachment. Once
// both folders exist on disk they are distinct, and each name matches only its own folder's
// listing.
TEST_F(Canonical, MatchingKeepsApartTwoFoldersWhoseNamesAreCanonicallyEquivalent) {
  const std::string precomposed = at("vaults/caf\u00e9.sparsebundle");
  const std::string decomposed = at("vaults/cafe\u0301.sparsebundle");
  fs::create_directory(precomposed);
  const std::vector<Attachment> attachments{attachmentOf(precomposed, {"/dev/disk4"}, {})};
  EXPECT_EQ(ImageInfo::matching(ImagePath(decomposed), attachments).size(), 1U) << "one folder, spelled either way";

  fs::create_directory(decomposed);
  EXPECT_TRUE(ImageInfo::matching(ImagePath(decomposed), attachments).empty());
  EXPECT_EQ(ImageInfo::matching(ImagePath(precomposed), attachments).size(), 1U);
}

// The paths lie under nowhere, so no folder exists and only the name comparison decides; the first
// two cases swap the listed and asked spellings to show the comparison goes both ways.
TEST(ImageInfoMatching, ComparesCanonicallyEquivalentNamesAsEqual) {
  struct Case {
    std::string listed;
    std::string asked;
    bool equal;
  };
  for (const Case& c : {
           Case{"caf\u00e9", "cafe\u0301", true},  // precomposed and decomposed é
           Case{"cafe\u0301", "caf\u00e9", true},
           Case{"\ud55c\uae00", "\u1112\u1161\u11ab\u1100\u1173\u11af", true},  // 한글 as syllables and as jamo
           Case{"\u30ac", "\u30ab\u3099", true},  // ガ and カ with a combining voiced mark
           Case{"cafe", "caf\u00e9", false},
           Case{"\uff21", "A", false},          // compatibility forms stay distinct
           Case{"\xff\xfe", "\xff\xfe", true},  // bytes that are not UTF-8
           Case{"\xff", "\xfe", false},
       }) {
    const std::vector<Attachment> attachments{attachmentOf(nowhere(c.listed + ".sparsebundle"), {"/dev/disk1"}, {})};
    EXPECT_EQ(ImageInfo::matching(ImagePath(nowhere(c.asked + ".sparsebundle")), attachments).size(), c.equal ? 1U : 0U)
        << c.listed << " vs " << c.asked;
  }
}

}  // namespace

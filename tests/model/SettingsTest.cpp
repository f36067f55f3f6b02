/*
 * Tests how the model loads, guards and saves its settings file, using the ModelTest fixture's
 * start, seed, seedRaw, settingsPath and fileContent helpers. A missing file gives defaults and
 * creates nothing. A damaged file, a link, a pipe or a folder owned by another user makes the
 * model report metadataFailed and leave what is on disk untouched, while edits still change
 * memory. Saves run in order on a queue, with private modes and a fixed key order. The file's
 * location comes from XDG_DATA_HOME or HOME.
 */
#include "ModelTest.h"

#include "model/SettingsFile.h"

#include "fixtures/OtherUser.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace corvina {
namespace {

using lockcore::TextKey;
namespace fs = std::filesystem;

using SettingsTest = ModelTest;

// Keeps only the permission bits, so the result compares directly with fs::perms constants such as
// owner_all.
fs::perms mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// Waits for every queued save, so the file can be read right after.
void saved(AppModel& model) { fakes::finish(model.flushSettings()); }

// A complete record with non-default values, used as the base for the size-bound cases. It has no
// lockOnScreenLock or startAtLogin keys.
const std::string kValidRecord = R"({"vaults":[],"apps":[],"language":"ja","idleMinutes":7,"lockOnSleep":true})";

TEST_F(SettingsTest, StartsWithDefaultsAndCreatesNothingWithoutAFile) {
  AppModel& model = start();
  EXPECT_EQ(model.preferences(), Preferences{});
  EXPECT_EQ(model.preferences().language, QStringLiteral("system"));
  EXPECT_EQ(model.preferences().idleMinutes, 5);
  EXPECT_TRUE(model.preferences().lockOnSleep);
  EXPECT_TRUE(model.storageAvailable());
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(model.metadataURL(), settingsPath());
  // Not even the storage folder exists yet; starting writes nothing.
  EXPECT_FALSE(fs::exists(settingsPath().parent_path()));
}

TEST_F(SettingsTest, LoadsTheFileOnce) {
  Preferences preferences;
  seedVault(preferences, "Docs");
  preferences.apps.append(restrictable(QStringLiteral("Editor")));
  preferences.language = QStringLiteral("ko");
  preferences.idleMinutes = 0;
  preferences.lockOnSleep = false;
  seed(preferences);
  AppModel& model = start();
  EXPECT_EQ(model.preferences(), preferences);
  EXPECT_EQ(model.currentLanguage(), lockcore::Language::korean);
  EXPECT_TRUE(model.storageAvailable());
  EXPECT_FALSE(model.alert());
  // The workspace learns the restricted entries, to recognise their processes.
  ASSERT_EQ(platform.workspace().restrictedEntries().size(), 1);
  EXPECT_EQ(platform.workspace().restrictedEntries().front().identifier, preferences.apps.front().id);
}

// Each case checks that loading fails with metadataFailed and defaults, and that a later save
// changes memory but leaves the damaged bytes as they were.
TEST_F(SettingsTest, DamagedFilesAreReportedAndNeverOverwritten) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"not JSON", "vaults: none"},
      {"truncated", R"({"vaults":[],"apps":[],"language":"ja","idleMin)"},
      {"no lockOnSleep", R"({"vaults":[],"apps":[],"language":"ja","idleMinutes":5})"},
      {"wrong type", R"({"vaults":[],"apps":[],"language":"ja","idleMinutes":true,"lockOnSleep":true})"},
      {"not UTF-8", "{\"vaults\":[],\"apps\":[],\"language\":\"j\xff\",\"idleMinutes\":5,\"lockOnSleep\":true}"},
      {"a JSON string", R"("settings")"},
      {"binary", std::string("\0\x01\x02\x03", 4)},
      {"nested 100000 levels deep", R"({"vaults":)" + std::string(100000, '[') + std::string(100000, ']') +
                                        R"(,"apps":[],"language":"ja","idleMinutes":5,"lockOnSleep":true})"},
      // The second list would silently win, and the next save would make that permanent.
      {"vaults twice", R"({"vaults":[{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4","name":"D","path":"\/p"}],"apps":[],)"
                       R"("language":"ja","idleMinutes":5,"lockOnSleep":true,"vaults":[]})"},
      {"larger than any settings file", kValidRecord + std::string(kMaximumSettingsBytes, ' ')},
  };
  // Each case builds its own model on a fresh platform, so no alert or state carries over from the
  // case before.
  for (const auto& [description, content] : cases) {
    SCOPED_TRACE(description);
    fakes::FakePlatform fresh;
    seedRaw(content);
    // The model is built directly on settingsPath, so the case's seeded content is read at
    // construction.
    AppModel model(fresh.services(), settingsPath(), false);
    EXPECT_FALSE(model.storageAvailable());
    EXPECT_EQ(model.alert(), TextKey::metadataFailed);
    EXPECT_EQ(model.preferences(), Preferences{});

    // The alert is cleared first, so seeing metadataFailed again after the save proves the save
    // itself refused to write.
    model.clearAlert();
    model.setIdleMinutes(30);
    model.save();
    saved(model);
    EXPECT_EQ(model.alert(), TextKey::metadataFailed);
    EXPECT_EQ(model.preferences().idleMinutes, 30);
    // The file must still hold the exact damaged bytes, even though idleMinutes is 30 in memory.
    EXPECT_EQ(fileContent(settingsPath()), content);
  }
}

TEST_F(SettingsTest, SomethingElseInPlaceOfTheFileIsDamaged) {
  // An entry that exists but is not a regular file counts as damaged, not as missing, and is left
  // in place.
  fs::create_directories(settingsPath());  // a folder named settings.json
  AppModel& model = start();
  EXPECT_FALSE(model.storageAvailable());
  EXPECT_EQ(model.alert(), TextKey::metadataFailed);
  EXPECT_TRUE(fs::is_directory(settingsPath()));
}

// The files in the folder and their content.
std::map<std::string, std::string> contentsOf(const fs::path& folder,
                                              const std::function<std::string(const fs::path&)>& read) {
  std::map<std::string, std::string> contents;
  // Keyed by file name only, so two snapshots of the same folder compare equal when nothing was
  // added, removed or changed.
  for (const auto& entry : fs::directory_iterator(folder)) contents[entry.path().filename()] = read(entry.path());
  return contents;
}

// Settings in a folder another user controls, and a link to it in the settings folder's place:
// were they trusted, that user could edit the vaults and the restricted applications.
class ForeignSettingsFolderTest : public SettingsTest {
protected:
  void SetUp() override {
    // Giving a folder to another user needs root, so the whole fixture is skipped otherwise.
    if (!tessary::test::canGiveAway()) GTEST_SKIP() << "only root can give a folder to another user";
  }

  // Moves the settings folder, as seeded, to another user's open folder and links it back.
  void handOver() {
    // The seeded folder moves to shared_. It is then made world-writable and owned by the other
    // user, and a directory link to it takes its old place. Last comes a snapshot of its files for
    // later comparison.
    fs::rename(settingsPath().parent_path(), shared_);
    tessary::test::makeFolder(shared_, 0777, tessary::test::kOtherUser, tessary::test::kOtherGroup);
    fs::create_directory_symlink(shared_, settingsPath().parent_path());
    before_ = contents();
  }

  std::map<std::string, std::string> contents() const {
    return contentsOf(shared_, [this](const fs::path& file) { return fileContent(file); });
  }

  // Inside the test's temporary folder, so it is removed with it.
  const fs::path shared_ = folder.path() / "shared";
  std::map<std::string, std::string> before_;
};

// Through the foreign folder neither file may be read. Start reports credentialUnavailable, and a
// save then reports metadataFailed while the folder's files stay unchanged.
TEST_F(ForeignSettingsFolderTest, NeitherSettingsNorAppPasswordAreReadAndNothingIsWritten) {
  Preferences theirs;
  theirs.idleMinutes = 0;
  theirs.apps.append(restrictable(QStringLiteral("Editor")));
  seed(theirs);
  seedAppPassword();
  handOver();

  AppModel& model = start();
  EXPECT_FALSE(model.storageAvailable());
  EXPECT_EQ(model.preferences(), Preferences{});
  EXPECT_FALSE(model.appPassword().credentialStatusLoaded());
  EXPECT_EQ(model.alert(), TextKey::credentialUnavailable);

  model.setIdleMinutes(30);
  saved(model);
  EXPECT_EQ(model.alert(), TextKey::metadataFailed);
  EXPECT_EQ(contents(), before_);
}

// The folder passes the check at start and is swapped for the link afterwards, so the save must
// check the folder again rather than rely on the earlier check.
TEST_F(ForeignSettingsFolderTest, ASaveAfterTheFolderWasSwappedWritesNothing) {
  seed(Preferences{});
  AppModel& model = start();
  ASSERT_TRUE(model.storageAvailable());
  handOver();

  model.setIdleMinutes(30);
  saved(model);
  EXPECT_EQ(model.alert(), TextKey::metadataFailed);
  EXPECT_EQ(contents(), before_);
}

TEST_F(SettingsTest, AFileAsLargeAsTheBoundStillLoads) {
  std::string content = kValidRecord;
  // Padding with spaces to exactly kMaximumSettingsBytes keeps the JSON valid; one byte more is
  // the rejected case above.
  content.resize(kMaximumSettingsBytes, ' ');
  seedRaw(content);
  AppModel& model = start();
  EXPECT_TRUE(model.storageAvailable());
  EXPECT_EQ(model.preferences().idleMinutes, 7);
}

// What the entry is, without following a link: its type and, for a link, where it leads.
std::string entryDescription(const fs::path& path) {
  const fs::file_status status = fs::symlink_status(path);
  // Names the link's target without following it, so a changed target shows as a different string.
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
  // Other entries are described by the numeric value of their file_type.
  return std::to_string(static_cast<int>(status.type()));
}

TEST_F(SettingsTest, LinksThatLeadNowhereOrToADeviceAreDamagedAndKept) {
  const std::vector<std::pair<const char*, std::function<void()>>> places = {
      // Taken for "no file", the list would start empty and the first save replace the link.
      {"link to a missing file", [&] { fs::create_symlink("moved/settings.json", settingsPath()); }},
      {"link to itself", [&] { fs::create_symlink("settings.json", settingsPath()); }},
      {"link to a device", [&] { fs::create_symlink("/dev/zero", settingsPath()); }},
  };
  for (const auto& [description, prepare] : places) {
    SCOPED_TRACE(description);
    // The folder is rebuilt each round, so the previous case's link is gone.
    fs::remove_all(settingsPath().parent_path());
    fs::create_directories(settingsPath().parent_path());
    prepare();
    const std::string before = entryDescription(settingsPath());
    fakes::FakePlatform fresh;
    AppModel model(fresh.services(), settingsPath(), false);
    EXPECT_FALSE(model.storageAvailable());
    EXPECT_EQ(model.alert(), TextKey::metadataFailed);
    model.setIdleMinutes(30);
    saved(model);
    // The entry must still be the same link with the same target, so the save neither replaced the
    // link nor wrote through it.
    EXPECT_EQ(entryDescription(settingsPath()), before);
  }
}

TEST_F(SettingsTest, APipeInPlaceOfTheFileDoesNotHangTheStart) {
  fs::create_directories(settingsPath().parent_path());
  // Opening a FIFO for reading can block until a writer appears. The start must instead return
  // with the storage marked unavailable and the alert set.
  ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
  AppModel& model = start();
  EXPECT_FALSE(model.storageAvailable());
  EXPECT_EQ(model.alert(), TextKey::metadataFailed);
}

TEST_F(SettingsTest, LeftoversOfKilledSavesAreRemovedAtStart) {
  Preferences preferences;
  preferences.idleMinutes = 9;
  seed(preferences);
  const fs::path storage = settingsPath().parent_path();
  // Only settings.json and the entry ending in keep may survive the start. The other two entries
  // must be removed, as the set check below shows.
  for (const char* name : {".settings.json.a1B2c3", ".app-password.json.Z9y8X7", ".settings.json.keep"}) {
    std::ofstream(storage / name) << "partial";
  }
  AppModel& model = start();
  EXPECT_EQ(model.preferences().idleMinutes, 9);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(storage)) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"settings.json", ".settings.json.keep"}));
}

TEST_F(SettingsTest, FirstSaveCreatesAPrivateFolderAndFile) {
  AppModel& model = start();
  model.setLockOnSleep(false);
  saved(model);
  EXPECT_FALSE(model.alert());
  // The folder is created as 0700 and the file as 0600.
  EXPECT_EQ(mode(settingsPath().parent_path()), fs::perms::owner_all);
  EXPECT_EQ(mode(settingsPath()), fs::perms::owner_read | fs::perms::owner_write);
  // Keys are written in this fixed order, with defaults for every field not changed.
  EXPECT_EQ(
      fileContent(settingsPath()),
      R"({"vaults":[],"apps":[],"language":"system","idleMinutes":5,"lockOnSleep":false,"lockOnScreenLock":true,"startAtLogin":false})");
}

TEST_F(SettingsTest, AnExistingFolderKeepsItsMode) {
  fs::create_directories(settingsPath().parent_path());
  // The folder is set to 0750 beforehand; saving must not tighten it, only the file gets 0600.
  fs::permissions(settingsPath().parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  AppModel& model = start();
  model.setLanguage(QStringLiteral("ja"));
  saved(model);
  EXPECT_EQ(mode(settingsPath().parent_path()), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(mode(settingsPath()), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsTest, PathsAreStoredWithEscapedSlashesAndReadBackUnchanged) {
  // The path has a space in a folder name and a file name starting with a dot.
  const std::string path = folder / "some folder/.Docs.sparsebundle";
  {
    fakes::FakePlatform first;
    first.tool().addImage(path, "1234");
    AppModel model(first.services(), settingsPath(), false);
    fakes::finish(model.importVault(QString::fromStdString(path)));
    saved(model);
  }
  std::string escaped;
  // Builds the expected JSON form by escaping every slash, so "/a b" becomes "\/a b".
  for (const char character : path) {
    escaped += character == '/' ? std::string("\\/") : std::string(1, character);
  }
  EXPECT_NE(fileContent(settingsPath()).find("\"path\":\"" + escaped + "\""), std::string::npos)
      << fileContent(settingsPath());
  AppModel& model = start();
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  EXPECT_EQ(model.preferences().vaults.front().path, path);
  // The vault's name is the file name without its .sparsebundle extension, leading dot kept.
  EXPECT_EQ(model.preferences().vaults.front().name, ".Docs");
}

TEST_F(SettingsTest, UnknownKeysLoadAndAreDroppedAtTheNextSave) {
  // Also a file from before the screen-lock and login toggles: they take their defaults.
  const std::string older =
      R"({"vaults":[],"apps":[],"language":"ja","idleMinutes":7,"lockOnSleep":true,"theme":"dark"})";
  seedRaw(older);
  AppModel& model = start();
  EXPECT_TRUE(model.storageAvailable());
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(model.preferences().idleMinutes, 7);
  EXPECT_TRUE(model.preferences().lockOnScreenLock);
  EXPECT_FALSE(model.preferences().startAtLogin);
  EXPECT_EQ(fileContent(settingsPath()), older);  // loading writes nothing
  // The save writes only the known keys: theme disappears and the two toggles appear with their
  // defaults.
  model.setIdleMinutes(8);
  saved(model);
  EXPECT_EQ(
      fileContent(settingsPath()),
      R"({"vaults":[],"apps":[],"language":"ja","idleMinutes":8,"lockOnSleep":true,"lockOnScreenLock":true,"startAtLogin":false})");
}

TEST_F(SettingsTest, AFailedSaveKeepsTheChangeAndReportsIt) {
  // A file where the storage folder should be: the folder cannot be created.
  std::ofstream(folder / "Corvina") << "in the way";
  AppModel& model = start();
  model.setIdleMinutes(12);
  saved(model);
  EXPECT_EQ(model.alert(), TextKey::metadataFailed);
  EXPECT_EQ(model.preferences().idleMinutes, 12);
  // A failed save leaves storageAvailable true, unlike a damaged file found at load.
  EXPECT_TRUE(model.storageAvailable());
}

TEST_F(SettingsTest, SavesInOrderSoTheLastChangeWins) {
  AppModel& model = start();
  // Twenty changes each queue a save; the file must end with 20, not any earlier value.
  for (int minutes = 1; minutes <= 20; ++minutes) model.setIdleMinutes(minutes);
  saved(model);
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(
      fileContent(settingsPath()),
      R"({"vaults":[],"apps":[],"language":"system","idleMinutes":20,"lockOnSleep":true,"lockOnScreenLock":true,"startAtLogin":false})");
}

TEST_F(SettingsTest, APendingSaveStillReachesTheDiskWhenTheModelGoesAway) {
  AppModel& model = start();
  model.setIdleMinutes(1);
  model.setIdleMinutes(2);  // waits behind the first write
  // Destroys the model while the second write is still queued; the poll then waits for it to land
  // on disk.
  this->model_.reset();
  EXPECT_TRUE(fakes::spinUntil([this] {
    return fileContent(settingsPath()) ==
           R"({"vaults":[],"apps":[],"language":"system","idleMinutes":2,"lockOnSleep":true,"lockOnScreenLock":true,"startAtLogin":false})";
  }));
}

TEST_F(SettingsTest, EachSettingSetterStoresItsFieldAndAnnouncesIt) {
  AppModel& model = start();
  int preferencesChanges = 0;
  int languageChanges = 0;
  QObject::connect(&model, &AppModel::preferencesChanged, [&] { ++preferencesChanges; });
  QObject::connect(&model, &AppModel::languageChanged, [&] { ++languageChanges; });
  model.setLanguage(QStringLiteral("zh-Hans"));
  EXPECT_EQ(model.currentLanguage(), lockcore::Language::simplifiedChinese);
  model.setIdleMinutes(0);
  model.setLockOnSleep(false);
  // Three setters changed a value, and only setLanguage also sent languageChanged.
  EXPECT_EQ(preferencesChanges, 3);
  EXPECT_EQ(languageChanges, 1);
  model.setIdleMinutes(0);  // no change, no announcement
  EXPECT_EQ(preferencesChanges, 3);
  saved(model);
  EXPECT_EQ(
      fileContent(settingsPath()),
      R"({"vaults":[],"apps":[],"language":"zh-Hans","idleMinutes":0,"lockOnSleep":false,"lockOnScreenLock":true,"startAtLogin":false})");
}

TEST_F(SettingsTest, AnUnknownLanguageFollowsTheSystem) {
  AppModel& model = start();
  model.setLanguage(QStringLiteral("system"));
  const lockcore::Language systemChoice = model.currentLanguage();
  model.setLanguage(QStringLiteral("fr"));
  EXPECT_EQ(model.currentLanguage(), systemChoice);
  model.setLanguage(QStringLiteral("JA"));  // tags are case-sensitive
  EXPECT_EQ(model.currentLanguage(), systemChoice);
  model.setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(model.currentLanguage(), lockcore::Language::japanese);
}

TEST_F(SettingsTest, TheAppPasswordFileLivesBesideTheSettings) {
  AppModel& model = start();
  // An empty current password sets the first app password.
  const auto message = fakes::finish(model.appPassword().setAppPassword(
      CurrentPasswordText(QString()), NewPasswordText(QStringLiteral("1357")), lockcore::PasswordKind::digits));
  EXPECT_FALSE(message);
  // The file sits at appPasswordPath, in the same storage folder as the settings.
  EXPECT_TRUE(fs::is_regular_file(appPasswordPath()));
}

// Changes HOME and XDG_DATA_HOME for the process and restores both at the end.
TEST(SettingsLocationTest, FollowsXdgDataHomeElseTheHomeFolder) {
  const QByteArray savedHome = qgetenv("HOME");
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("HOME", "/home/someone");
  qputenv("XDG_DATA_HOME", "/data/here");
  // An absolute XDG_DATA_HOME is used directly as the data folder.
  EXPECT_EQ(defaultSettingsPath(), "/data/here/Corvina/settings.json");
  qputenv("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
  EXPECT_EQ(defaultSettingsPath(), "/home/someone/.local/share/Corvina/settings.json");
  qputenv("XDG_DATA_HOME", "");
  // An empty XDG_DATA_HOME also falls back to .local/share under HOME.
  EXPECT_EQ(defaultSettingsPath(), "/home/someone/.local/share/Corvina/settings.json");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(defaultSettingsPath(), "/home/someone/.local/share/Corvina/settings.json");
  qputenv("HOME", savedHome);
  // isNull tells an unset variable from one set to an empty value, so the variable is restored
  // exactly as it was.
  if (savedData.isNull()) {
    qunsetenv("XDG_DATA_HOME");
  } else {
    qputenv("XDG_DATA_HOME", savedData);
  }
}

}  // namespace
}  // namespace corvina

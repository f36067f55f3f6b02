/*
 * Checks VaultContainer::path, which turns a folder and a vault name into the path of a hidden
 * bundle file in that folder. The cases show that names are trimmed first. Every character other
 * than an ASCII letter, digit, dash or underscore then becomes one underscore, with a character
 * counted as a person sees it. A callback says whether a path is taken: taken paths get the first
 * free number from 2, and a blank name gives no path at all.
 */
#include "views/VaultContainer.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace corvina {
namespace {

// Reports no path as taken, so each case expects the unnumbered name.
const auto kNothingTaken = [](const QString&) { return false; };

TEST(VaultContainerTest, TheNameMapsToAHiddenBundleOneUnderscorePerCharacter) {
  const struct {
    const char* description;
    QString name;
    QString fileName;
  } cases[] = {
      {"letters, digits and a blank", QStringLiteral("My Files 2"), QStringLiteral(".Tessary-My_Files_2.sparsebundle")},
      {"a slash", QStringLiteral("a/b"), QStringLiteral(".Tessary-a_b.sparsebundle")},
      {"dashes and underscores kept", QStringLiteral("x-y_Z"), QStringLiteral(".Tessary-x-y_Z.sparsebundle")},
      {"blanks around trimmed", QStringLiteral(" \t Docs \n"), QStringLiteral(".Tessary-Docs.sparsebundle")},
      {"Japanese", QStringLiteral("仕事の書類"), QStringLiteral(".Tessary-_____.sparsebundle")},
      {"an emoji outside the basic plane", QStringLiteral("a🔒b"), QStringLiteral(".Tessary-a_b.sparsebundle")},
      {"an emoji family joined into one character", QStringLiteral("👩‍👩‍👧"),
       QStringLiteral(".Tessary-_.sparsebundle")},
      {"a letter with a combining accent", QStringLiteral("Cafe\u0301"), QStringLiteral(".Tessary-Caf_.sparsebundle")},
      {"a CR LF pair inside", QStringLiteral("a\r\nb"), QStringLiteral(".Tessary-a_b.sparsebundle")},
      {"dots and full-width digits", QStringLiteral("..１"), QStringLiteral(".Tessary-___.sparsebundle")},
  };
  for (const auto& [description, name, fileName] : cases) {
    SCOPED_TRACE(description);
    EXPECT_EQ(VaultContainer::path(QStringLiteral("/home/a/Documents"), name, kNothingTaken),
              QStringLiteral("/home/a/Documents/") + fileName);
  }
}

TEST(VaultContainerTest, ABlankNameHasNoContainer) {
  for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\r\n\t"), QStringLiteral("\u3000")}) {
    EXPECT_EQ(VaultContainer::path(QStringLiteral("/tmp"), blank, kNothingTaken), std::nullopt);
  }
}

TEST(VaultContainerTest, ATakenNameGetsTheFirstFreeNumber) {
  std::set<QString> taken;
  const auto isTaken = [&taken](const QString& path) { return taken.contains(path); };
  const QString folder = QStringLiteral("/srv/vaults");

  EXPECT_EQ(VaultContainer::path(folder, QStringLiteral("仕事"), isTaken),
            QStringLiteral("/srv/vaults/.Tessary-__.sparsebundle"));
  taken.insert(QStringLiteral("/srv/vaults/.Tessary-__.sparsebundle"));
  // Another name that maps alike.
  EXPECT_EQ(VaultContainer::path(folder, QStringLiteral("家族"), isTaken),
            QStringLiteral("/srv/vaults/.Tessary-__-2.sparsebundle"));
  taken.insert(QStringLiteral("/srv/vaults/.Tessary-__-2.sparsebundle"));
  // Taking -4 as well shows the search stops at the first free number, 3, rather than going past
  // the highest taken one.
  taken.insert(QStringLiteral("/srv/vaults/.Tessary-__-4.sparsebundle"));
  EXPECT_EQ(VaultContainer::path(folder, QStringLiteral("写真"), isTaken),
            QStringLiteral("/srv/vaults/.Tessary-__-3.sparsebundle"));
  // A name that maps elsewhere is not numbered.
  EXPECT_EQ(VaultContainer::path(folder, QStringLiteral("ab"), isTaken),
            QStringLiteral("/srv/vaults/.Tessary-ab.sparsebundle"));
}

// When the callback reports every path as taken, the unnumbered path comes back as it is.
TEST(VaultContainerTest, WithEveryNumberTakenTheFirstNameIsOfferedForTheEngineToRefuse) {
  EXPECT_EQ(VaultContainer::path(QStringLiteral("/srv"), QStringLiteral("a"), [](const QString&) { return true; }),
            QStringLiteral("/srv/.Tessary-a.sparsebundle"));
}

}  // namespace
}  // namespace corvina

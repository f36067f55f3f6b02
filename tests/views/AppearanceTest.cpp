/*
 * Checks the window's look. The theme colours must differ for a light and a dark palette, every
 * symbol must have a bundled drawing tinted with the accent, and a desktop icon theme may supply a
 * symbol while the hicolor fallback may not. Choosing a language must switch Qt's translations,
 * the font and the locale, and every visible text in the main window must come from the text
 * table. Tests that need the model seed preferences and start it through the ViewTest fixture.
 */
#include "ViewTest.h"

#include "views/LocaleBinding.h"
#include "views/MainWindow.h"
#include "views/PhraseBreaks.h"
#include "views/Symbol.h"
#include "views/Texts.h"
#include "views/Theme.h"

#include "LockCore/Language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <set>

namespace corvina {
namespace {

using lockcore::Language;
using lockcore::TextKey;

// Upper bound for stepping through Symbol by integer value; the loop covers every value from zero
// up to this one.
constexpr auto kLastSymbol = Symbol::xmarkCircleFill;

// Only the window and window-text roles are set; every other role keeps QPalette's default.
QPalette paletteWith(QColor window, QColor text) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  return palette;
}

// Returns at the first pixel with nonzero alpha, so a fully transparent image, including one of
// zero size, counts as having no ink.
bool hasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) return true;
    }
  }
  return false;
}

class AppearanceTest : public ViewTest {};

TEST_F(AppearanceTest, TheNamedColoursFollowTheWindowsAppearance) {
  const QPalette light = paletteWith(QColor(239, 239, 239), Qt::black);
  const QPalette dark = paletteWith(QColor(40, 40, 40), QColor(230, 230, 230));
  EXPECT_FALSE(Theme::isDark(light));
  EXPECT_TRUE(Theme::isDark(dark));
  EXPECT_EQ(Theme::accent(light), QColor::fromRgbF(0.12f, 0.39f, 0.34f));
  EXPECT_EQ(Theme::accent(dark), QColor::fromRgbF(0.45f, 0.80f, 0.68f));
  EXPECT_EQ(Theme::panelColor(light), QColor::fromRgbF(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(Theme::panelColor(dark), QColor::fromRgbF(0.17f, 0.17f, 0.17f));
}

TEST_F(AppearanceTest, EverySymbolHasABundledDrawingAndIsDrawnInItsTone) {
  for (int value = 0; value <= static_cast<int>(kLastSymbol); ++value) {
    const auto symbol = static_cast<Symbol>(value);
    SCOPED_TRACE(std::string(symbolName(symbol)));
    const QIcon bundled(QStringLiteral(":/symbols/%1.svg").arg(fromUtf8(symbolName(symbol))));
    // The bundled SVG is loaded straight from its resource path, not through symbolIcon, so this
    // checks that the file itself exists and draws something at 32 by 32.
    EXPECT_TRUE(hasInk(bundled.pixmap(32, 32).toImage()));
    // An empty name means the symbol has no theme lookup; any other name must end in "-symbolic".
    EXPECT_TRUE(themeIconName(symbol).empty() || themeIconName(symbol).ends_with("-symbolic"));

    const QImage drawn = symbolIcon(symbol, Tone::accent).pixmap(32, 32).toImage();
    ASSERT_TRUE(hasInk(drawn));
    const QColor accent = Theme::accent(QApplication::palette());
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor pixel = drawn.pixelColor(x, y);
        // Only fully opaque pixels are compared, because antialiased edges carry partial alpha and
        // their colour need not match exactly.
        if (pixel.alpha() == 255) {
          ASSERT_EQ(pixel.rgb(), accent.rgb());
        }
      }
    }
  }
}

// Counts every pixel with any alpha, so a 32 by 32 pixmap covered completely gives 1024.
int inkedPixels(const QImage& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return inked;
}

// An icon theme in a folder of its own whose only icon fills its whole square, under the name the
// plus symbol looks up; the theme is made current until the end of the scope.
class SquareTheme {
public:
  SquareTheme(const std::filesystem::path& root, const QString& name)
      : searchPaths_(QIcon::themeSearchPaths()), previousName_(QIcon::themeName()) {
    const std::filesystem::path theme = root / name.toStdString();
    std::filesystem::create_directories(theme / "scalable" / "actions");
    // The index declares one scalable actions directory with sizes 8 to 512, so the 16-pixel
    // square can be drawn at the requested 32.
    std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=" << name.toStdString()
                                         << "\nDirectories=scalable/actions\n\n[scalable/actions]\n"
                                            "Size=16\nMinSize=8\nMaxSize=512\nType=Scalable\n";
    // The file takes the theme name that the plus symbol looks up, so only that one symbol is
    // overridden.
    std::ofstream(theme / "scalable" / "actions" / (std::string(themeIconName(Symbol::plus)) + ".svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)";
    // The search paths are replaced, not extended, so only this theme's folder is searched while
    // the object lives; the destructor restores both the paths and the theme name.
    QIcon::setThemeSearchPaths({QString::fromStdString(root.string())});
    QIcon::setThemeName(name);
  }
  ~SquareTheme() {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(previousName_);
  }
  SquareTheme(const SquareTheme&) = delete;
  SquareTheme& operator=(const SquareTheme&) = delete;

private:
  QStringList searchPaths_;
  QString previousName_;
};

TEST_F(AppearanceTest, ADesktopThemesSymbolIsDrawnButHicolorIsNeverTakenForOne) {
  const int bundledInk = inkedPixels(symbolIcon(Symbol::plus, Tone::accent).pixmap(32, 32).toImage());
  // The bundled plus must cover fewer than half of the 1024 pixels so that it cannot be mistaken
  // for the fully inked square below.
  ASSERT_LT(bundledInk, 32 * 32 / 2);
  {
    const SquareTheme desktopTheme(folder.path() / "icons", QStringLiteral("tessary-square"));
    // A count of 1024, full coverage, shows that the theme's square was drawn instead of the
    // bundled plus.
    EXPECT_EQ(inkedPixels(symbolIcon(Symbol::plus, Tone::accent).pixmap(32, 32).toImage()), 32 * 32);
  }
  // An application's icon installed under a common name stays its own.
  const SquareTheme fallbackOnly(folder.path() / "fallback", QStringLiteral("hicolor"));
  // The same square installed under hicolor leaves the count at the bundled value, so the hicolor
  // copy is not used for the symbol.
  EXPECT_EQ(inkedPixels(symbolIcon(Symbol::plus, Tone::accent).pixmap(32, 32).toImage()), bundledInk);
}

TEST_F(AppearanceTest, TheLanguageSetsQtsTranslationsTheFontFamilyAndTheLocale) {
  Preferences preferences;
  preferences.language = QStringLiteral("ja");
  seed(preferences);
  startModel();
  LocaleBinding binding(*model_);
  // The binding picks up the seeded language when it is constructed, before any setLanguage call.
  EXPECT_EQ(binding.loadedTranslation(), QStringLiteral("qtbase_ja"));
  EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK JP"));

  const struct {
    const char* tag;
    const char* translation;
    const char* family;
    QLocale::Language locale;
  } cases[] = {
      {"zh-Hant", "qtbase_zh_TW", "Noto Sans CJK TC", QLocale::Chinese},
      {"zh-Hans", "qtbase_zh_CN", "Noto Sans CJK SC", QLocale::Chinese},
      {"ko", "qtbase_ko", "Noto Sans CJK KR", QLocale::Korean},
      {"ja", "qtbase_ja", "Noto Sans CJK JP", QLocale::Japanese},
  };
  // After each setLanguage call the translation, the application font's first family and the
  // default QLocale are checked at once, without draining events.
  for (const auto& [tag, translation, family, locale] : cases) {
    SCOPED_TRACE(tag);
    model_->setLanguage(QString::fromLatin1(tag));
    EXPECT_EQ(binding.loadedTranslation(), QLatin1StringView(translation));
    EXPECT_EQ(QApplication::font().families().value(0), QLatin1StringView(family));
    EXPECT_EQ(QLocale().language(), locale);
  }
  // Qt's own texts now come in the language: the standard Cancel button of Korean.
  model_->setLanguage(QStringLiteral("ko"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
}

// Every text on screen comes from the text table in the current language, or is a number with a
// unit from it, or one of the few fixed marks (the product name, "AES-256", the version line).
TEST_F(AppearanceTest, EveryVisibleTextIsFromTheTextTableInEveryLanguage) {
  Preferences preferences;
  seedVault(preferences, "Work");
  seed(preferences);
  startModel();
  MainWindow window(*model_, SheetFactory{});
  window.show();
  fakes::drainEvents();

  for (const Language language : lockcore::kAllLanguages) {
    SCOPED_TRACE(std::string(lockcore::rawValue(language)));
    model_->setLanguage(fromUtf8(lockcore::rawValue(language)));
    // Fixed marks that are outside the table: the product name, the cipher name, a dash, and the
    // version line ending in the translated preview word.
    std::set<QString> allowed{QStringLiteral("Tessary"), QStringLiteral("AES-256"), QStringLiteral("—"),
                              QStringLiteral("v0.2 · ") + textOf(language, TextKey::preview)};
    for (const TextKey key : lockcore::kAllTextKeys) allowed.insert(textOf(language, key));
    // Matches a number alone or a number, a space and a unit; for "12 x" the second group is "x",
    // which must then be a table text.
    const QRegularExpression counted(QStringLiteral("^\\d+( (.+))?$"));
    const auto check = [&](const QString& shown, const char* where) {
      // Empty texts and exact table entries pass without the number check.
      if (shown.isEmpty() || allowed.contains(shown)) return;
      const QRegularExpressionMatch match = counted.match(shown);
      EXPECT_TRUE(match.hasMatch() && (match.captured(2).isEmpty() || allowed.contains(match.captured(2))))
          << where << ": " << shown.toStdString();
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      // Japanese labels join the characters of a phrase with invisible word joiners.
      if (label->isVisible()) check(withoutPhraseJoiners(label->text()), "label");
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      if (button->isVisible()) check(button->text(), "button");
    }
    // List items are checked whether or not their list is visible, unlike labels and buttons.
    for (const QListWidget* list : window.findChildren<QListWidget*>()) {
      for (int row = 0; row < list->count(); ++row) check(list->item(row)->text(), "list item");
    }
    for (const QLineEdit* field : window.findChildren<QLineEdit*>()) check(field->placeholderText(), "placeholder");
    // Only actions added to the window itself are checked, not the actions of its child widgets.
    for (const QAction* action : window.actions()) check(action->text(), "action");
  }
}

}  // namespace
}  // namespace corvina

// Writes the C++ source of joinedJapaneseTexts(): each Japanese text of the text table with its
// phrases joined, so that the application finds them without loading ICU's dictionary.
#include "PhraseJoiner.h"

#include "LockCore/Language.h"
#include "LockCore/TextKey.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A char16_t literal of the text, readable where it can be: printable characters as they are (in
// UTF-8), the others, such as the joiners, as universal character names, which cannot spell ASCII,
// so ASCII controls, quotes and backslashes are escaped in octal.
std::string literal(const QString& text) {
  std::ostringstream spelled;
  spelled << "u\"" << std::uppercase << std::setfill('0');
  for (const char32_t point : text.toUcs4()) {
    if (point == U'"' || point == U'\\' || point < 0x20 || point == 0x7F) {
      spelled << '\\' << std::oct << std::setw(3) << static_cast<unsigned>(point);
    } else if (point < 0x80) {
      spelled << static_cast<char>(point);
    } else if (QChar::isPrint(point)) {
      spelled << QString::fromUcs4(&point, 1).toStdString();
    } else if (point <= 0xFFFF) {
      spelled << "\\u" << std::hex << std::setw(4) << static_cast<unsigned>(point);
    } else {
      spelled << "\\U" << std::hex << std::setw(8) << static_cast<unsigned>(point);
    }
  }
  spelled << '"';
  return spelled.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessary-phrase-table OUTPUT.cpp\n");
    return 2;
  }
  const corvina::PhraseJoiner joiner;
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  for (const lockcore::TextKey key : lockcore::kAllTextKeys) {
    const std::string_view japanese =
        lockcore::translations(key)[static_cast<std::size_t>(lockcore::Language::japanese)];
    const QString text = QString::fromUtf8(japanese.data(), static_cast<qsizetype>(japanese.size()));
    if (!corvina::hasKana(text)) continue;
    entries.emplace_back(text.toStdU16String(), joiner.join(text).toStdU16String());
  }
  std::ranges::sort(entries);
  const auto [first, last] = std::ranges::unique(entries);
  entries.erase(first, last);

  std::ofstream out(argv[1]);
  out << "// Made by tessary-phrase-table from the text table while building.\n"
         "#include \"JoinedPhrases.h\"\n\n#include <array>\n\nnamespace corvina {\nnamespace {\n\n"
         "constexpr std::array<JoinedPhrases, "
      << entries.size() << "> kTexts{{\n";
  for (const auto& [text, joined] : entries) {
    out << "    {" << literal(QString::fromStdU16String(text)) << ",\n     "
        << literal(QString::fromStdU16String(joined)) << "},\n";
  }
  out << "}};\n\n}  // namespace\n\nstd::span<const JoinedPhrases> joinedJapaneseTexts() noexcept { return kTexts; "
         "}\n\n"
         "}  // namespace corvina\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "tessary-phrase-table: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

// A wrapping label remembers its heights for the widths a layout asks about, and forgets them
// whenever something that decides them changes.
#include "views/TextLabel.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvina {
namespace {

TEST(TextLabelTest, RememberedHeightsFollowEveryChangeOfShape) {
  TextLabel label(TextStyle::body);
  label.setText(QStringLiteral("大切なファイルとアプリをパスワードで守る"));
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"longer text", [&] { label.setText(QStringLiteral("大切なファイルとアプリをパスワードで守る。鍵は手元に。")); }},
      {"larger font", [&] { label.setFont(TextLabel::font(TextStyle::largeTitle)); }},
      {"margin", [&] { label.setMargin(12); }},
      {"indent", [&] { label.setIndent(30); }},
      {"contents margins", [&] { label.setContentsMargins(8, 4, 40, 4); }},
      {"no wrapping", [&] { label.setWordWrap(false); }},
      {"wrapping again", [&] { label.setWordWrap(true); }},
  };
  const auto expectFresh = [&](const char* after) {
    for (const int width : {90, 160, 400, 90}) {
      EXPECT_EQ(label.heightForWidth(width), label.QLabel::heightForWidth(width)) << after << ", width " << width;
    }
  };
  expectFresh("start");
  for (const auto& [name, change] : changes) {
    change();
    expectFresh(name);
  }
}

}  // namespace
}  // namespace corvina

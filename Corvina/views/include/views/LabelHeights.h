#pragma once

#include <QFont>
#include <QMargins>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QStyle;

namespace corvina {

// The heights a wrapping label found for the widths it was asked about, kept while nothing that
// decides them has changed. Laying a window out asks each label for the same few widths many
// times over, and each answer lays the whole text out anew.
class LabelHeights {
public:
  // The label's height at the width: remembered, or else found by measure and remembered.
  int forWidth(const QLabel& label, int width, const std::function<int(int)>& measure);

private:
  // Everything of the label its height for a width depends on.
  struct Shape {
    QString text;
    QFont font;
    bool wordWrap = false;
    int alignment = 0;
    int margin = 0;
    int indent = 0;
    QMargins contents;
    int frameWidth = 0;
    const QStyle* style = nullptr;

    bool operator==(const Shape&) const = default;
  };

  static Shape shapeOf(const QLabel& label);

  Shape shape_;
  std::vector<std::pair<int, int>> heights_;  // width, height
};

}  // namespace corvina

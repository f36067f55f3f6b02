/*
 * Caches a label's heights for a few widths and calls the given measure only for widths not seen
 * yet. The cache is dropped whenever anything that could change the height, such as text, font or
 * margins, differs from the last call. It is also dropped once it holds eight widths.
 */
#include "views/LabelHeights.h"

#include <QLabel>

#include <algorithm>

namespace corvina {
namespace {

// A layout settles on a handful of widths; more means the window is being resized.
constexpr std::size_t kWidthsKept = 8;

}  // namespace

int LabelHeights::forWidth(const QLabel& label, int width, const std::function<int(int)>& measure) {
  Shape shape = shapeOf(label);
  if (shape != shape_) {
    shape_ = std::move(shape);
    heights_.clear();
  }
  const auto known = std::ranges::find(heights_, width, &std::pair<int, int>::first);
  if (known != heights_.end()) return known->second;
  if (heights_.size() == kWidthsKept) heights_.clear();
  const int height = measure(width);
  heights_.emplace_back(width, height);
  return height;
}

LabelHeights::Shape LabelHeights::shapeOf(const QLabel& label) {
  return {label.text(),   label.font(),   label.wordWrap(),        static_cast<int>(label.alignment()),
          label.margin(), label.indent(), label.contentsMargins(), label.frameWidth(),
          label.style()};
}

}  // namespace corvina

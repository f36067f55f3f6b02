#pragma once

#include <QFrame>

#include <cstdint>
#include <optional>

namespace corvina {

// A rounded panel: cards, tiles, the search bar and the notices are drawn on one.
class Card : public QFrame {
  Q_OBJECT

public:
  enum class Fill : std::uint8_t { panel, accentTint, warningTint };

  explicit Card(QWidget* parent = nullptr, Fill fill = Fill::panel, int radius = 12);

  void setFill(Fill fill);
  Fill fill() const noexcept { return fill_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Fill fill_;
  int radius_;
};

}  // namespace corvina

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
  // How strongly a tint fill shows its colour; 12 % unless set.
  void setTintOpacity(float opacity);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Fill fill_;
  int radius_;
  float tintOpacity_ = 0.12f;
};

}  // namespace corvina

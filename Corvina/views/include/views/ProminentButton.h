#pragma once

#include <QPushButton>

#include <cstdint>

namespace corvina {

// A push button filled with a strong colour, for the one main action of a view: the accent, or
// the error colour for an action that destroys something.
class ProminentButton : public QPushButton {
  Q_OBJECT

public:
  enum class Kind : std::uint8_t { main, destructive };

  explicit ProminentButton(QWidget* parent = nullptr, Kind kind = Kind::main);

protected:
  void changeEvent(QEvent* event) override;

private:
  void applyColours();

  Kind kind_;
  bool applying_ = false;
};

}  // namespace corvina

#pragma once

#include <QString>

namespace corvina {

// A password taken from a field on its way to the model. Its characters are overwritten when
// it goes, after the model is done with it, so no copy stays behind in freed memory.
class PasswordText {
public:
  explicit PasswordText(QString text) noexcept : text_(std::move(text)) {}
  ~PasswordText();

  PasswordText(const PasswordText&) = delete;
  PasswordText& operator=(const PasswordText&) = delete;

  const QString& text() const noexcept { return text_; }

private:
  QString text_;
};

}  // namespace corvina

#pragma once

#include "views/Sheet.h"

#include "model/AuthenticationRequest.h"

#include "LockCore/TextKey.h"

#include <optional>

class QLineEdit;

namespace corvina {

class SheetTitle;
class TextLabel;

// Asks for the app unlock password for one request of the model. The model ends the request,
// which closes the sheet; however the sheet goes away, it answers its request as failed, which
// the model ignores for a request it has already completed.
class AppAuthenticationForm final : public Sheet {
  Q_OBJECT

public:
  AppAuthenticationForm(AppModel& model, AuthenticationRequest request, QWidget* parent);
  ~AppAuthenticationForm() override;

  const AuthenticationRequest& request() const noexcept { return request_; }

protected:
  void retranslate() override;
  bool canConfirm() const override;
  void confirm() override;
  void closing() override;

private:
  void showError(std::optional<lockcore::TextKey> error);

  AuthenticationRequest request_;
  SheetTitle* title_;
  TextLabel* reason_;
  QLineEdit* password_;
  TextLabel* help_;
  TextLabel* error_;
  std::optional<lockcore::TextKey> errorKey_;
};

}  // namespace corvina

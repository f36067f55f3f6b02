#pragma once

#include "views/Sheet.h"

#include "model/RestrictedApp.h"

namespace corvina {

class SheetTitle;
class TextLabel;

// Asks the person to agree to putting an application under restriction. Accepting closes the
// sheet with QDialog::Accepted; the presenter adds the application once the sheet has closed.
class AppConsentSheet final : public Sheet {
  Q_OBJECT

public:
  AppConsentSheet(AppModel& model, RestrictedApp candidate, QWidget* parent);

  const RestrictedApp& candidate() const noexcept { return candidate_; }

protected:
  void retranslate() override;
  void confirm() override;

private:
  RestrictedApp candidate_;
  TextLabel* title_;
  TextLabel* consent_;
};

}  // namespace corvina

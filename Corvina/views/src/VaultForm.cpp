/*
 * A sheet that creates a new vault. It collects a name, a capacity, a parent folder and a new
 * password, and requires a ticked acknowledgement. Every input re-runs refreshConfirm, which
 * relies on canConfirm. confirm derives a free container path through VaultContainer, using
 * isTaken to skip paths already on disk or registered. It then hands everything to the model and
 * calls accept only on success.
 */
#include "views/VaultForm.h"

#include "views/ElidedLabel.h"
#include "views/FormRow.h"
#include "views/NewPasswordFields.h"
#include "views/PasswordText.h"
#include "views/SheetTitle.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/VaultContainer.h"

#include "model/AppModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>

namespace corvina {

using lockcore::TextKey;

VaultForm::VaultForm(AppModel& model, QWidget* parent)
    : Sheet(model, 540, parent),
      title_(new SheetTitle(Symbol::lockSquare)),
      help_(new TextLabel(TextStyle::body, Tone::secondary)),
      name_(new QLineEdit),
      capacity_(new QComboBox),
      locationPath_(new ElidedLabel(TextStyle::body, Tone::secondary)),
      choose_(new QPushButton),
      containerHelp_(new TextLabel(TextStyle::callout, Tone::secondary)),
      password_(new NewPasswordFields(model, TextKey::folderPassword, TextKey::passwordHelp)),
      understood_(new QCheckBox),
      safety_(new TextLabel(TextStyle::caption, Tone::secondary)) {
  setObjectName(QStringLiteral("vaultForm"));
  name_->setObjectName(QStringLiteral("nameField"));
  capacity_->setObjectName(QStringLiteral("capacityPicker"));
  locationPath_->setObjectName(QStringLiteral("locationPath"));
  choose_->setObjectName(QStringLiteral("chooseButton"));
  understood_->setObjectName(QStringLiteral("understoodToggle"));
  // Without auto-default, focusing this button never makes it the one that Return presses.
  choose_->setAutoDefault(false);
  clearOnClose(password_->passwordField());
  clearOnClose(password_->confirmationField());
  setShowsBusyText(true);

  // Each entry shows a label such as '10 GB' and carries the plain number 10 as its data, which
  // capacity() reads back.
  for (const int capacity : kCapacities) capacity_->addItem(QStringLiteral("%1 GB").arg(capacity), capacity);
  // Preselects the entry whose value is 10 by converting its position in kCapacities into a combo
  // index.
  capacity_->setCurrentIndex(
      static_cast<int>(std::distance(std::begin(kCapacities), std::ranges::find(kCapacities, 10))));

  auto* location = new QWidget;
  location->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* locationLayout = new QHBoxLayout(location);
  locationLayout->setContentsMargins(0, 0, 0, 0);
  locationLayout->setSpacing(10);
  locationLayout->addWidget(locationPath_, 1);
  locationLayout->addWidget(choose_);

  body()->addWidget(title_);
  body()->addWidget(help_);
  body()->addSpacing(4);
  body()->addWidget(name_);
  body()->addWidget(new FormRow(model, TextKey::capacity, capacity_));
  body()->addWidget(new FormRow(model, TextKey::location, location));
  body()->addWidget(containerHelp_);
  body()->addSpacing(4);
  body()->addWidget(password_);
  body()->addSpacing(4);
  body()->addWidget(understood_);
  body()->addWidget(safety_);

  connect(name_, &QLineEdit::textChanged, this, &VaultForm::refreshConfirm);
  connect(understood_, &QCheckBox::toggled, this, &VaultForm::refreshConfirm);
  connect(password_, &NewPasswordFields::edited, this, [this] {
    refreshConfirm();
    fitToContent();
  });
  connect(choose_, &QPushButton::clicked, this, &VaultForm::chooseLocation);
  retranslate();
  // No folder is chosen yet, so the location shows a dash.
  renderLocation();
  name_->setFocus();
}

void VaultForm::setLocation(const QString& folder) {
  // A new folder changes both the shown path and what canConfirm sees, so both are refreshed.
  location_ = folder;
  renderLocation();
  refreshConfirm();
}

std::optional<QString> VaultForm::containerPath() const {
  // Without a chosen folder there is no path. VaultContainer::path adds the other empty case, a
  // blank name.
  if (!location_) return std::nullopt;
  return VaultContainer::path(*location_, name_->text(), [this](const QString& path) { return isTaken(path); });
}

bool VaultForm::isTaken(const QString& path) const {
  std::error_code error;
  // A dangling link or an unreadable entry is taken as well: the name is not free to use.
  if (std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), error))) return true;
  // A path already used by a registered vault counts as taken even when nothing exists at it on
  // disk.
  return model().isRegistered(path);
}

void VaultForm::retranslate() {
  const QString title = textOf(model(), TextKey::createVault);
  setWindowTitle(title);
  title_->setText(title);
  help_->setText(textOf(model(), TextKey::createHelp));
  const QString name = textOf(model(), TextKey::vaultName);
  name_->setPlaceholderText(name);
  name_->setAccessibleName(name);
  choose_->setText(textOf(model(), TextKey::choose));
  containerHelp_->setText(textOf(model(), TextKey::vaultContainerHelp));
  understood_->setText(textOf(model(), TextKey::passwordLost));
  safety_->setText(textOf(model(), TextKey::vaultSafety));
  confirmButton()->setText(textOf(model(), TextKey::create));
}

void VaultForm::renderLocation() { locationPath_->setFullText(location_.value_or(QStringLiteral("—"))); }

int VaultForm::capacity() const { return capacity_->currentData().toInt(); }

// The name is trimmed first, so a name of only spaces keeps confirm off. This matches confirm,
// which passes the trimmed name to the model.
bool VaultForm::canConfirm() const {
  return !name_->text().trimmed().isEmpty() && location_.has_value() && password_->isAcceptable() &&
         understood_->isChecked();
}

void VaultForm::chooseLocation() {
  auto* panel = new QFileDialog(this);
  panel->setObjectName(QStringLiteral("locationPanel"));
  // open() returns at once and the dialog deletes itself when closed, so no member keeps it. It
  // starts in the current folder, or the home folder when none is set.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  panel->setFileMode(QFileDialog::Directory);
  panel->setOption(QFileDialog::ShowDirsOnly);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setLabelText(QFileDialog::Accept, textOf(model(), TextKey::choose));
  panel->setWindowTitle(textOf(model(), TextKey::location));
  panel->setDirectory(location_.value_or(QDir::homePath()));
  connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
    // An empty selection leaves the current location untouched.
    if (!folder.isEmpty()) setLocation(folder);
  });
  panel->open();
}

void VaultForm::confirm() {
  const std::optional<QString> container = containerPath();
  // Returns quietly when no path can be formed, without entering the working state.
  if (!container) return;
  setWorking(true);
  // The password from take() is kept in a shared PasswordText that the callback holds, so it lives
  // until the model answers.
  const auto password = std::make_shared<const PasswordText>(password_->take());
  QCoro::connect(
      model().createVault(*container, name_->text().trimmed(), capacity(), password->text(), password_->kind()), this,
      [this, password](bool created) {
        setWorking(false);
        if (created) accept();
      });
}

}  // namespace corvina

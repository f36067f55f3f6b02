/*
 * One card in the vault list. It holds a tinted lock tile, the vault's name and path, a status
 * line with the mount folder, action buttons, and a menu to reveal, remove or delete. render reads
 * the vault's state from the model and chooses the visible buttons and the tint; it re-runs on
 * setVault and on attachment or busy changes. retranslate sets the texts and reuses the state_
 * that render last stored, so render must run first, as the constructor ensures. Unlock, remove
 * and delete leave as signals; open, lock, check again and reveal call the model directly.
 */
#include "views/VaultRow.h"

#include "views/ElidedLabel.h"
#include "views/ProminentButton.h"
#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace corvina {

using lockcore::TextKey;

namespace {

QPushButton* actionButton(QPushButton* button, const QString& name) {
  button->setObjectName(name);
  // Without auto-default, a focused button never becomes the one that Return presses.
  button->setAutoDefault(false);
  return button;
}

// The folder as a person reads it: the home folder as "~".
QString shownFolder(const std::string& mountPoint) {
  // Example with a home of /home/me: '/home/me/Vaults/A' shows as '~/Vaults/A', while '/home/meta'
  // stays unchanged because the home must be followed by '/'. A home of just '/' never shortens
  // anything.
  QString folder = fromUtf8(mountPoint);
  const QString home = QDir::homePath();
  if (home.size() > 1 && folder.startsWith(home + QLatin1Char('/')))
    return QLatin1Char('~') + folder.sliced(home.size());
  return folder;
}

}  // namespace

VaultRow::VaultRow(AppModel& model, lockcore::Vault vault, QWidget* parent)
    : Card(parent),
      model_(model),
      vault_(std::move(vault)),
      tile_(new Card(nullptr, Card::Fill::accentTint, 11)),
      symbol_(new SymbolView(Symbol::lockFill, 23, Tone::accent)),
      name_(new TextLabel(TextStyle::headline)),
      path_(new ElidedLabel(TextStyle::caption, Tone::secondary)),
      status_(new TextLabel(TextStyle::caption, Tone::accent)),
      mountFolder_(new TextLabel(TextStyle::caption, Tone::secondary)),
      unlockedHelp_(new TextLabel(TextStyle::caption, Tone::secondary)),
      open_(actionButton(new QPushButton, QStringLiteral("openButton"))),
      unlock_(actionButton(new ProminentButton, QStringLiteral("unlockButton"))),
      lock_(actionButton(new ProminentButton, QStringLiteral("lockButton"))),
      checkAgain_(actionButton(new QPushButton, QStringLiteral("checkAgainButton"))),
      menuButton_(new QToolButton),
      menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("vaultRow"));
  name_->setObjectName(QStringLiteral("vaultName"));
  path_->setObjectName(QStringLiteral("vaultPath"));
  status_->setObjectName(QStringLiteral("statusText"));
  mountFolder_->setObjectName(QStringLiteral("mountFolder"));
  unlockedHelp_->setObjectName(QStringLiteral("unlockedHelp"));
  menuButton_->setObjectName(QStringLiteral("menuButton"));
  menu_->setObjectName(QStringLiteral("vaultMenu"));

  tile_->setTintOpacity(0.06f);
  tile_->setFixedSize(50, 50);
  auto* tileLayout = new QVBoxLayout(tile_);
  tileLayout->setContentsMargins(0, 0, 0, 0);
  tileLayout->addWidget(symbol_, 0, Qt::AlignCenter);

  name_->setWordWrap(false);
  QFont statusFont = TextLabel::font(TextStyle::caption);
  statusFont.setWeight(QFont::Medium);
  status_->setFont(statusFont);
  status_->setWordWrap(false);
  mountFolder_->setWordWrap(false);
  // The ignored width lets a long folder shrink to whatever the line leaves, so it never widens
  // the row.
  mountFolder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Keyboard selection also gives the label focus, which is why focusOrder can list it first.
  mountFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  unlockedHelp_->setWordWrap(false);
  unlockedHelp_->setAlignment(Qt::AlignRight);

  menuButton_->setAutoRaise(true);
  menuButton_->setFixedWidth(25);
  menuButton_->setIcon(symbolIcon(Symbol::ellipsis, Tone::secondary));
  // StrongFocus lets Tab reach the tool button, which closes each row's focus order.
  menuButton_->setFocusPolicy(Qt::StrongFocus);
  // The action texts start empty; retranslate fills them.
  reveal_ = menu_->addAction(QString());
  remove_ = menu_->addAction(QString());
  menu_->addSeparator();
  // Drawn in the error colour: the one entry that destroys files.
  delete_ = menu_->addAction(symbolIcon(Symbol::trash, Tone::error), QString());
  reveal_->setObjectName(QStringLiteral("revealAction"));
  remove_->setObjectName(QStringLiteral("removeAction"));
  delete_->setObjectName(QStringLiteral("deleteAction"));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(name_);
  texts->addWidget(path_);
  // The folder follows the status on its line, so every row keeps one height.
  auto* statusLine = new QHBoxLayout;
  statusLine->setSpacing(8);
  statusLine->addWidget(status_);
  statusLine->addWidget(mountFolder_, 1);
  texts->addLayout(statusLine);

  // The reminder of an unlocked vault sits above its buttons, so the name and path keep their room.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  for (QPushButton* button : {open_, unlock_, lock_, checkAgain_}) buttons->addWidget(button);
  auto* actions = new QVBoxLayout;
  actions->setSpacing(6);
  actions->addStretch(1);
  actions->addWidget(unlockedHelp_);
  actions->addLayout(buttons);
  actions->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 14, 10, 14);
  layout->setSpacing(14);
  layout->addWidget(tile_, 0, Qt::AlignVCenter);
  layout->addLayout(texts, 1);
  layout->addLayout(actions);
  layout->addWidget(menuButton_, 0, Qt::AlignVCenter);

  // Unlock needs a password sheet, so it is only requested here; open, lock and check again act on
  // the model at once.
  connect(unlock_, &QPushButton::clicked, this, [this] { emit unlockRequested(vault_); });
  connect(open_, &QPushButton::clicked, this, [this] { model_.open(vault_); });
  connect(lock_, &QPushButton::clicked, this, [this] { model_.lock(vault_); });
  connect(checkAgain_, &QPushButton::clicked, this, [this] { model_.refresh(); });
  connect(menuButton_, &QToolButton::clicked, this,
          [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
  connect(reveal_, &QAction::triggered, this, [this] { model_.reveal(vault_); });
  connect(remove_, &QAction::triggered, this, [this] { emit removalRequested(vault_); });
  connect(delete_, &QAction::triggered, this, [this] { emit deletionRequested(vault_); });
  connect(&model_, &AppModel::attachmentsChanged, this, &VaultRow::render);
  connect(&model_, &AppModel::busyChanged, this, &VaultRow::render);
  connect(&model_, &AppModel::languageChanged, this, &VaultRow::retranslate);
  // setVault runs render, which stores state_ before retranslate reads it.
  setVault(vault_);
  retranslate();
}

void VaultRow::setVault(lockcore::Vault vault) {
  vault_ = std::move(vault);
  name_->setText(fromUtf8(vault_.name));
  path_->setFullText(fromUtf8(vault_.path));
  render();
}

// Hidden widgets stay in this list; Qt's tab chain skips them.
QList<QWidget*> VaultRow::focusOrder() const { return {mountFolder_, open_, unlock_, lock_, checkAgain_, menuButton_}; }

void VaultRow::retranslate() {
  unlockedHelp_->setText(textOf(model_, TextKey::unlockedHelp));
  open_->setText(textOf(model_, TextKey::openFinder));
  unlock_->setText(textOf(model_, TextKey::unlock));
  lock_->setText(textOf(model_, TextKey::lock));
  checkAgain_->setText(textOf(model_, TextKey::checkAgain));
  const QString more = textOf(model_, TextKey::settings);
  menuButton_->setToolTip(more);
  menuButton_->setAccessibleName(more);
  reveal_->setText(textOf(model_, TextKey::reveal));
  remove_->setText(textOf(model_, TextKey::remove));
  delete_->setText(textOf(model_, TextKey::deleteVault));
  // Uses the state_ from the last render instead of asking the model again.
  status_->setText(textOf(model_, statusKey(state_)));
}

void VaultRow::render() {
  state_ = model_.state(vault_);
  const bool locked = state_ == VaultState::locked;
  const bool unlocked = state_ == VaultState::unlocked;
  // Every state other than locked, including unlocked, takes the warning tint.
  const Tone tint = locked ? Tone::accent : Tone::warning;
  tile_->setFill(locked ? Card::Fill::accentTint : Card::Fill::warningTint);
  symbol_->setSymbol(unlocked ? Symbol::lockOpenFill : Symbol::lockFill);
  symbol_->setTone(tint);
  status_->setTone(tint);
  status_->setText(textOf(model_, statusKey(state_)));
  // Exactly one group of buttons shows: unlock when locked; help, open and lock when unlocked;
  // check again in any other state.
  unlock_->setVisible(locked);
  unlockedHelp_->setVisible(unlocked);
  open_->setVisible(unlocked);
  lock_->setVisible(unlocked);
  checkAgain_->setVisible(!locked && !unlocked);
  // The mount point is asked for only while unlocked. Without one, the folder label gets empty
  // text and hides.
  const std::optional<std::string> mountPoint = unlocked ? model_.mountPoint(vault_) : std::nullopt;
  const QString folder = mountPoint ? shownFolder(*mountPoint) : QString();
  // Set as it is, without the phrase joiners of other texts: it is there to be copied.
  if (mountFolder_->QLabel::text() != folder) mountFolder_->QLabel::setText(folder);
  mountFolder_->setToolTip(folder);
  mountFolder_->setVisible(mountPoint.has_value());
  // While the model is busy, the whole row is disabled, menu button included.
  setEnabled(!model_.busy());
}

}  // namespace corvina

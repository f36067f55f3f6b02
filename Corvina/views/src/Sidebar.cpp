/*
 * The navigation column: a name with an icon at the top, one list row for each page in kAllPages,
 * and a footer with the AES-256 line, a local-only note and a version caption. Row index and
 * position in kAllPages are treated as the same: selecting a row emits pageSelected for that page,
 * and setCurrentPage turns a page into its row by casting it. A private delegate paints the rows
 * with a rounded, tinted selection. All texts are reset from the model whenever the language
 * changes.
 */
#include "views/Sidebar.h"

#include "views/PhraseBreaks.h"
#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/Theme.h"

#include "model/AppModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace corvina {
namespace {

// Used both for the delegate's row height and for the list's icon size, so the two agree.
constexpr int kRowIconSize = 18;

// Draws a page row as a sidebar does: a rounded, accent-tinted selection instead of the
// highlight bar of a list.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // A row is as tall as the larger of its text hint and the icon, plus 16 pixels. For example, a
    // 17-pixel text hint gives 18 + 16 = 34.
    return {text.width(), qMax(text.height(), kRowIconSize) + 16};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Colours come from the application palette, not from the option's palette.
    const QPalette palette = QApplication::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The fill is inset 8 pixels on each side and 1 pixel at top and bottom, so the rounded shape
    // stands clear of the edges and of the neighbouring rows.
    const QRectF row = QRectF(option.rect).adjusted(8, 1, -8, -1);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    if (selected || hovered) {
      QColor fill = selected ? Theme::accent(palette) : palette.color(QPalette::WindowText);
      // The fill is the accent at 0.24 alpha when the row is selected and focused, 0.17 when it is
      // selected without focus, and the window-text colour at 0.05 on hover.
      fill.setAlphaF(selected ? (option.state.testFlag(QStyle::State_HasFocus) ? 0.24f : 0.17f) : 0.05f);
      QPainterPath path;
      path.addRoundedRect(row, 7, 7);
      painter->fillPath(path, fill);
    }
    const auto icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // The icon sits 10 pixels inside the rounded fill, centred vertically and one pixel lower than
    // the exact centre.
    const QRect iconRect(qRound(row.left()) + 10, option.rect.center().y() - kRowIconSize / 2 + 1, kRowIconSize,
                         kRowIconSize);
    icon.paint(painter, iconRect);
    QFont font = option.font;
    // Only the selected row is drawn demi-bold.
    if (selected) font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::WindowText));
    // The left edge moves right by the icon's right edge plus 10, which starts the text 10 pixels
    // past the icon when the row begins at x 0. The right edge stays 16 pixels in.
    const QRect textRect = option.rect.adjusted(iconRect.right() + 10, 0, -16, 0);
    const QString label =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, label);
    // Restores the antialiasing, font and pen, so the next row starts from the painter's own
    // state.
    painter->restore();
  }
};

}  // namespace

Sidebar::Sidebar(const AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      pages_(new QListWidget),
      localOnly_(new TextLabel(TextStyle::caption, Tone::secondary)),
      version_(new TextLabel(TextStyle::caption2, Tone::tertiary)) {
  // The column stays between 220 and 260 pixels wide, however wide the window gets.
  setMinimumWidth(220);
  setMaximumWidth(260);

  auto* brandName = new TextLabel(TextStyle::title2);
  brandName->setText(QStringLiteral("Tessary"));
  brandName->setWordWrap(false);
  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(18, 18, 18, 14);
  brand->setSpacing(8);
  brand->addWidget(new SymbolView(Symbol::lockShieldFill, 24, Tone::accent));
  brand->addWidget(brandName, 1);

  pages_->setObjectName(QStringLiteral("pageList"));
  pages_->setFrameShape(QFrame::NoFrame);
  pages_->setItemDelegate(new SidebarRowDelegate(pages_));
  pages_->setSelectionMode(QAbstractItemView::SingleSelection);
  pages_->setMouseTracking(true);
  pages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pages_->viewport()->setAutoFillBackground(false);
  pages_->setAutoFillBackground(false);
  pages_->setIconSize({kRowIconSize, kRowIconSize});
  // Items get only an icon here. retranslate gives them their text, one item for each page and in
  // the same order.
  for (const Page page : kAllPages) {
    auto* item = new QListWidgetItem(pages_);
    item->setIcon(symbolIcon(sidebarSymbol(page), Tone::accent));
  }
  // Runs before the connect below, so this first selection emits no pageSelected.
  pages_->setCurrentRow(0);
  connect(pages_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The range check drops -1, which QListWidget reports when no row is current.
    if (row >= 0 && row < static_cast<int>(kAllPages.size()))
      emit pageSelected(kAllPages[static_cast<std::size_t>(row)]);
  });

  auto* aes = new TextLabel(TextStyle::callout);
  aes->setText(QStringLiteral("AES-256"));
  // The lambda is called on the spot and builds the callout font in demi-bold for this one label.
  aes->setFont([] {
    QFont font = TextLabel::font(TextStyle::callout);
    font.setWeight(QFont::DemiBold);
    return font;
  }());
  auto* aesLine = new QHBoxLayout;
  aesLine->setSpacing(6);
  aesLine->addWidget(new SymbolView(Symbol::keyHorizontal, 16, Tone::accent));
  aesLine->addWidget(aes, 1);

  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(18, 12, 18, 18);
  footer->setSpacing(4);
  footer->addLayout(aesLine);
  footer->addWidget(localOnly_);
  footer->addWidget(version_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(brand);
  layout->addWidget(pages_, 1);
  layout->addLayout(footer);

  connect(&model_, &AppModel::languageChanged, this, &Sidebar::retranslate);
  retranslate();
}

// Moving to another row emits currentRowChanged and so pageSelected. Asking for the row that is
// already current emits nothing.
void Sidebar::setCurrentPage(Page page) { pages_->setCurrentRow(static_cast<int>(page)); }

void Sidebar::retranslate() {
  for (int row = 0; row < pages_->count(); ++row) {
    // Indexes kAllPages by row, which relies on there being exactly one item per page, as the
    // constructor made.
    pages_->item(row)->setText(textOf(model_, titleKey(kAllPages[static_cast<std::size_t>(row)])));
  }
  localOnly_->setText(textOf(model_, lockcore::TextKey::localOnly));
  // The table's text joined on its own: the version before it is no phrase to look up.
  version_->setText(QStringLiteral("v" TESSARY_SHORT_VERSION " · ") +
                    keepJapanesePhrasesTogether(textOf(model_, lockcore::TextKey::preview)));
}

// The fill is lightened to 118% in dark palettes and darkened to 104% in light ones. A window-text
// line at 10% alpha down the right edge separates the column from the content.
void Sidebar::paintEvent(QPaintEvent*) {
  const QPalette palette = QApplication::palette(this);
  const QColor window = palette.color(QPalette::Window);
  QPainter painter(this);
  painter.fillRect(rect(), Theme::isDark(palette) ? window.lighter(118) : window.darker(104));
  QColor line = palette.color(QPalette::WindowText);
  line.setAlphaF(0.10f);
  painter.setPen(line);
  painter.drawLine(rect().topRight(), rect().bottomRight());
}

}  // namespace corvina

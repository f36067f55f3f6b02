#include "views/Symbol.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <memory>

namespace corvina {
namespace {

struct SymbolRow {
  Symbol symbol;
  std::string_view name;
  std::string_view themeName;
};

// The one mapping from symbol names to the freedesktop icon names drawn for them. No name where
// the common themes draw something else under it (a lightbulb for information, a nine-dot grid
// for an app, a full-colour bubble for help) or where only a full-colour icon exists: those are
// always the bundled drawing.
constexpr std::array kSymbols{
    SymbolRow{Symbol::app, "app", ""},
    SymbolRow{Symbol::appBadge, "app.badge", ""},
    SymbolRow{Symbol::appBadgeCheckmark, "app.badge.checkmark", ""},
    SymbolRow{Symbol::arrowClockwise, "arrow.clockwise", "view-refresh-symbolic"},
    SymbolRow{Symbol::arrowUpRight, "arrow.up.right", "go-next-symbolic"},
    SymbolRow{Symbol::ellipsis, "ellipsis", "view-more-horizontal-symbolic"},
    SymbolRow{Symbol::exclamationmarkShield, "exclamationmark.shield", ""},
    SymbolRow{Symbol::exclamationmarkTriangle, "exclamationmark.triangle", ""},
    SymbolRow{Symbol::externaldriveBadgePersonCrop, "externaldrive.badge.person.crop", "drive-harddisk-symbolic"},
    SymbolRow{Symbol::infoCircle, "info.circle", ""},
    SymbolRow{Symbol::keyHorizontal, "key.horizontal", ""},
    SymbolRow{Symbol::lockAppDashed, "lock.app.dashed", "system-lock-screen-symbolic"},
    SymbolRow{Symbol::lockFill, "lock.fill", "changes-prevent-symbolic"},
    SymbolRow{Symbol::lockOpen, "lock.open", "changes-allow-symbolic"},
    SymbolRow{Symbol::lockOpenFill, "lock.open.fill", "changes-allow-symbolic"},
    SymbolRow{Symbol::lockShield, "lock.shield", "security-high-symbolic"},
    SymbolRow{Symbol::lockShieldFill, "lock.shield.fill", "security-high-symbolic"},
    SymbolRow{Symbol::lockSquare, "lock.square", "changes-prevent-symbolic"},
    SymbolRow{Symbol::lockSquareStack, "lock.square.stack", ""},
    SymbolRow{Symbol::magnifyingglass, "magnifyingglass", "edit-find-symbolic"},
    SymbolRow{Symbol::plus, "plus", "list-add-symbolic"},
    SymbolRow{Symbol::questionmarkCircle, "questionmark.circle", ""},
    SymbolRow{Symbol::sliderHorizontal3, "slider.horizontal.3", "preferences-system-symbolic"},
    SymbolRow{Symbol::squareGrid2x2, "square.grid.2x2", "view-grid-symbolic"},
    SymbolRow{Symbol::trash, "trash", "user-trash-symbolic"},
    SymbolRow{Symbol::xmarkCircleFill, "xmark.circle.fill", "edit-clear-symbolic"},
};

constexpr bool rowsFollowTheEnum() {
  for (std::size_t index = 0; index < kSymbols.size(); ++index) {
    if (static_cast<std::size_t>(kSymbols[index].symbol) != index) return false;
  }
  return true;
}
static_assert(rowsFollowTheEnum());

constexpr const SymbolRow& row(Symbol symbol) noexcept { return kSymbols[static_cast<std::size_t>(symbol)]; }

QString toQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A disabled accent button loses its fill, so a symbol on it takes the disabled label colour;
// other symbols fade.
QColor disabledColor(Tone tone, const QPalette& palette) {
  if (tone == Tone::onAccent) return palette.color(QPalette::Disabled, QPalette::ButtonText);
  QColor color = toneColor(tone, palette);
  color.setAlphaF(color.alphaF() * 0.38f);
  return color;
}

// An engine that draws every request through scaledPixmap(), at the scale of the device painted on.
class ScaledPixmapEngine : public QIconEngine {
public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) final {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) final {
    return scaledPixmap(size, mode, state, 1.0);
  }
};

// A bundled drawing, read only when first needed: where the icon theme has the symbol, it never
// is, and none needs the icon plugins to be looked for and loaded.
class BundledSymbolEngine final : public ScaledPixmapEngine {
public:
  explicit BundledSymbolEngine(QString path) : path_(std::move(path)) {}

  // As large as fits the size, in the drawing's own proportions.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    const QSize fitted = actualSize(size, mode, state);
    const QSize pixels = (QSizeF(fitted) * scale).toSize();
    if (pixels.isEmpty()) return {};
    if (cached_.size() != pixels || cached_.devicePixelRatio() != scale) {
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      renderer().render(&painter);
      painter.end();
      cached_ = QPixmap::fromImage(std::move(image));
      cached_.setDevicePixelRatio(scale);
    }
    return cached_;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (!renderer().isValid()) return {};
    return renderer().defaultSize().scaled(size, Qt::KeepAspectRatio);
  }

  QIconEngine* clone() const override { return new BundledSymbolEngine(path_); }
  QString key() const override { return QStringLiteral("BundledSymbolEngine"); }
  bool isNull() override { return !renderer().isValid(); }

private:
  QSvgRenderer& renderer() {
    if (!renderer_) renderer_ = std::make_unique<QSvgRenderer>(path_);
    return *renderer_;
  }

  QString path_;
  std::unique_ptr<QSvgRenderer> renderer_;
  QPixmap cached_;  // the last size and scale drawn, as a repaint asks for it again
};

// Draws a monochrome source icon in the colour of a tone, at whatever size and scale it is asked for.
class TintedIconEngine final : public ScaledPixmapEngine {
public:
  TintedIconEngine(QIcon source, Tone tone) : source_(std::move(source)), tone_(tone) {}

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap = source_.pixmap(size, scale, QIcon::Normal, state);
    if (pixmap.isNull()) return pixmap;
    const QPalette palette = QApplication::palette();
    const QColor color = mode == QIcon::Disabled ? disabledColor(tone_, palette) : toneColor(tone_, palette);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), color);
    return pixmap;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
    return source_.actualSize(size, QIcon::Normal, state);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override {
    return source_.availableSizes(QIcon::Normal, state);
  }

  QIconEngine* clone() const override { return new TintedIconEngine(source_, tone_); }
  QString key() const override { return QStringLiteral("TintedIconEngine"); }
  bool isNull() override { return source_.isNull(); }

private:
  QIcon source_;
  Tone tone_;
};

// hicolor is every theme's fallback, where applications install their own icons: it draws no
// symbols of its own. When it is all the desktop sets, a lookup would read its long index only to
// find nothing, or an application's drawing under a common name.
bool desktopThemeDrawsSymbols() {
  const QString theme = QIcon::themeName();
  return !theme.isEmpty() && theme != u"hicolor";
}

}  // namespace

std::string_view symbolName(Symbol symbol) noexcept { return row(symbol).name; }

std::string_view themeIconName(Symbol symbol) noexcept { return row(symbol).themeName; }

QIcon symbolIcon(Symbol symbol, Tone tone) {
  const SymbolRow& entry = row(symbol);
  const QIcon bundled(new BundledSymbolEngine(QStringLiteral(":/symbols/%1.svg").arg(toQString(entry.name))));
  QIcon source = entry.themeName.empty() || !desktopThemeDrawsSymbols()
                     ? bundled
                     : QIcon::fromTheme(toQString(entry.themeName), bundled);
  return QIcon(new TintedIconEngine(std::move(source), tone));
}

}  // namespace corvina

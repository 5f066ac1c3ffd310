#include "ui/onboarding/KeyboardKey.h"

#include "input/HotkeyKeys.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingMotion.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nolvea {

namespace {

// A key that is only drawn (the keyboard's other keys) is a picture to a screen reader, not a
// button that cannot be pressed.
QAccessibleInterface* drawnKey(const QString&, QObject* object) {
    auto* key = qobject_cast<KeyboardKey*>(object);
    if (!key || key->choice()) return nullptr;
    return new QAccessibleWidget(key, QAccessible::Graphic);
}

} // namespace

KeyboardKey::KeyboardKey(QString symbol, QString name, int width,
                         std::optional<HotkeyChoice> choice, QWidget* parent, Qt::Alignment side)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_name(std::move(name))
    , m_width(width)
    , m_choice(choice)
    , m_side(side) {
    static const bool drawnKeysRead = (QAccessible::installFactory(drawnKey), true);
    Q_UNUSED(drawnKeysRead);
    setEnabled(choice.has_value());
    if (!choice) setFocusPolicy(Qt::NoFocus);
    setFixedSize(width, 58);
    setCursor(choice ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (choice) setToolTip(HotkeyKeys::full(*choice));
    // Named without its symbol, which a screen reader would spell out.
    setAccessibleName(choice ? HotkeyKeys::spoken(*choice)
                             : (m_name.isEmpty() ? QStringLiteral("espaço") : m_name));
    // The push-to-talk keys are one choice of three: read as radio buttons.
    setCheckable(choice.has_value());
    setAutoExclusive(choice.has_value());
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool chosenMoves = m_chosenIn.advance(dt);
        const bool litMoves = m_litIn.advance(dt);
        return chosenMoves || litMoves;
    });
}

void KeyboardKey::setState(bool chosen, bool lit) {
    if (chosen == m_chosen && lit == m_lit) return;
    m_chosen = chosen;
    m_lit = lit;
    m_driver->animate(m_chosenIn, chosen ? 1 : 0, Theme::morph());
    m_driver->animate(m_litIn, lit ? 1 : 0, Theme::snappy());
    // One of the three is always chosen: checking it unchecks the one before.
    if (m_choice) setChecked(chosen);
    setAccessibleDescription(lit ? QStringLiteral("pressionada") : QString());
    update();
}

QSize KeyboardKey::sizeHint() const {
    return {m_width, 58};
}

QFont KeyboardKey::nameFont(const QString& name, double width) {
    constexpr double kPixels = 10.5;
    QFont font = OnboardingFonts::system(kPixels, QFont::DemiBold);
    const double advance = QFontMetricsF(font).horizontalAdvance(name);
    if (advance > width) {
        // Rounded down a little, as a smaller size can still come out a hair wider.
        BrandFont::setPixels(font, std::floor(kPixels * width / advance * 10) / 10);
    }
    return font;
}

void KeyboardKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto look =
        OnboardingMotion::key(m_choice.has_value(), m_chosenIn.value(), m_litIn.value());
    QRectF r = rect();
    p.translate(r.center() + QPointF(0, look.dy));
    p.scale(look.scale, look.scale);
    p.translate(-r.center());
    QPainterPath shape;
    shape.addRoundedRect(r, 9, 9);
    p.fillPath(shape, Brand::withOpacity(Brand::tinta(), look.fill));
    if (look.edge > 0.001) {
        // The key's lower edge.
        p.save();
        p.setClipRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3));
        p.setPen(QPen(Brand::withOpacity(Brand::tinta(), look.edge), 1));
        QPainterPath edge;
        edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
        p.drawPath(edge);
        p.restore();
    }
    const double ink = m_choice ? 0.7 : 0.22;
    const QColor dark = Brand::tinta();
    const double w = std::clamp(look.white, 0.0, 1.0);
    p.setPen(QColor::fromRgbF(
        float(dark.redF() + (1 - dark.redF()) * w), float(dark.greenF() + (1 - dark.greenF()) * w),
        float(dark.blueF() + (1 - dark.blueF()) * w), float(ink + (1 - ink) * w)));
    const QRectF face = r.adjusted(8, 8, -8, -8);
    p.setFont(OnboardingFonts::system(15, QFont::DemiBold));
    p.drawText(face, m_side | Qt::AlignTop, m_symbol);
    p.setFont(nameFont(m_name, face.width()));
    p.drawText(face, m_side | Qt::AlignBottom, m_name);
}

} // namespace nolvea

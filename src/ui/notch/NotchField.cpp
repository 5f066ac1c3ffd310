/*
 * A one-line input capsule whose right end is reserved as animated room for a key cap, shown while
 * the field is empty, or a send button, shown once anything is typed. The room is a SpringValue
 * advanced by the FrameDriver through step. place turns it into the layout's right margin and
 * positions the cap and the button by hand over that space, outside the layout. textChanged flips
 * between the two only when emptiness changes, and an event filter turns Return and Escape into
 * signals.
 */
#include "ui/notch/NotchField.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/KeyCap.h"
#include "ui/notch/NotchMotion.h"
#include "ui/notch/NotchTokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace nolvea {

namespace {
// kEnd also serves as the top and bottom margin.
constexpr int kEnd = 8; // from the trailing piece to the capsule's end
constexpr int kKeyCapSize = 20;
} // namespace

NotchField::NotchField(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_edit(new QLineEdit)
    , m_send(new QToolButton(this))
    , m_gap(m_look.glyph.isEmpty() ? 10 : 8)
    , m_driver(new FrameDriver(this, [this](double dt) { return step(dt); })) {
    auto* row = new QHBoxLayout(this);
    row->setSpacing(m_gap);
    if (!m_look.glyph.isEmpty()) {
        auto* glyph = new QLabel;
        glyph->setPixmap(Symbols::pixmap(m_look.glyph, 12, NotchTokens::quiet()));
        row->addWidget(glyph);
    }
    NotchTokens::styleField(m_edit, m_look.pixels);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    // The key cap and the send button sit at the end, over the room the text leaves them; the
    // one arriving and the one leaving share it.
    if (!m_look.keyCap.isEmpty()) m_keyCap = makeKeyCap(m_look.keyCap);
    m_send->setAccessibleName(QStringLiteral("Enviar"));
    m_send->setToolTip(QStringLiteral("Enviar"));
    m_send->setIcon(QIcon(Symbols::pixmap(QStringLiteral("arrow.up"), 12, Qt::black)));
    m_send->setFixedSize(m_look.sendSide, m_look.sendSide);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral("QToolButton { background: white; border: none; "
                                         "border-radius: %1px; }")
                              .arg(m_look.sendSide / 2));
    // E.g. a 22 px send button beside a 20 px key cap needs 16 + 22 = 38 px.
    setMinimumHeight(2 * kEnd + std::max(m_look.sendSide, m_keyCap ? kKeyCapSize : 0));
    // The send button grows from a point and shrinks back into one.
    m_sendMotion = new WidgetTransition(m_send, &NotchMotion::sendButton);
    makeKeyCapMotion();
    connect(m_send, &QToolButton::clicked, this, &NotchField::submitted);
    connect(m_edit, &QLineEdit::textChanged, this, &NotchField::textChanged);
    // The field starts empty: the send button is hidden with its transition set to the hidden
    // pose, the key cap is shown, and the room jumps to its target without animating.
    m_send->setVisible(false);
    m_sendMotion->jump(false);
    if (m_keyCap) m_keyCap->setVisible(true);
    m_room.jump(roomTarget());
    place();
}

double NotchField::roomTarget() const {
    // The room depends on emptiness, the key cap's width, the send button's side and the gap.
    return NotchMotion::fieldRoom(m_empty, m_keyCap ? m_keyCap->sizeHint().width() : 0,
                                  m_look.sendSide, m_gap);
}

bool NotchField::step(double dt) {
    // Each frame advances the spring and lays the pieces out again; the result tells the driver
    // whether to keep ticking.
    const bool moving = m_room.advance(dt);
    place();
    return moving;
}

void NotchField::place() {
    // The rounded room widens the right margin, so the line edit shrinks to make way.
    const int room = int(std::lround(m_room.value()));
    layout()->setContentsMargins(m_look.glyph.isEmpty() ? 14 : 12, kEnd, kEnd + room, kEnd);
    const int end = width() - kEnd;
    // The send button and the key cap are both anchored at the same end and centred vertically;
    // only one of them is meant to show at a time.
    m_send->move(end - m_send->width(), (height() - m_send->height()) / 2);
    if (m_keyCap) {
        const QSize cap = m_keyCap->sizeHint();
        m_keyCap->setGeometry(end - cap.width(), (height() - cap.height()) / 2, cap.width(),
                              cap.height());
    }
}

KeyCap* NotchField::makeKeyCap(const QString& label) {
    auto* cap = new KeyCap(label, kKeyCapSize, false, this);
    cap->setAccessibleName(QStringLiteral("Tecla ") + label);
    // The island is always dark: the key cap takes its dark colours, not the desktop's.
    QPalette pal = cap->palette();
    pal.setColor(QPalette::Window, Qt::black);
    cap->setPalette(pal);
    return cap;
}

void NotchField::makeKeyCapMotion() {
    if (!m_keyCap) return;
    m_keyCapMotion = new WidgetTransition(m_keyCap, &Transitions::fade);
}

void NotchField::setPlaceholder(const QString& text) {
    m_edit->setPlaceholderText(text);
    m_edit->setAccessibleName(text);
}

void NotchField::setKeyCap(const QString& label) {
    // Without a key cap from construction, or with the same label, nothing happens.
    if (!m_keyCap || m_look.keyCap == label) return;
    m_look.keyCap = label;
    // A label change replaces the widget. The new cap is made before the old one is deleted, gets
    // a fresh fade, takes its visibility from the current emptiness, and the room springs to fit
    // its width.
    KeyCap* fresh = makeKeyCap(label);
    delete m_keyCap;
    m_keyCap = fresh;
    makeKeyCapMotion();
    m_keyCap->setVisible(m_empty);
    m_driver->animate(m_room, roomTarget(), Theme::snappy());
    m_driver->kick();
    place();
}

void NotchField::textChanged() {
    // Any character counts, a blank too.
    const bool empty = m_edit->text().isEmpty();
    // Only a switch between empty and non-empty acts; typing further characters returns here.
    if (empty == m_empty) return;
    m_empty = empty;
    // The key cap and the send button swap with the quick spring.
    auto swap = [](QWidget* w, WidgetTransition* motion, bool shown) {
        if (!w || !motion) return;
        if (shown) {
            w->setVisible(true);
            motion->appear(Theme::snappy());
        } else {
            // The widget is hidden only once it has shrunk away, so it stays visible through the
            // motion.
            motion->disappear(Theme::snappy(), [w] { w->setVisible(false); });
        }
    };
    swap(m_send, m_sendMotion, !empty);
    swap(m_keyCap, m_keyCapMotion, empty);
    // The text closes up or makes way with the same spring.
    m_driver->animate(m_room, roomTarget(), Theme::snappy());
    m_driver->kick();
    place();
}

bool NotchField::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_edit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return and Enter are consumed after emitting submitted, so the line edit itself never
        // sees them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT submitted();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape is consumed the same way and becomes escaped.
            Q_EMIT escaped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void NotchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The capsule's fill strength comes from the look.
    RoundedSheet::paint(p, QRectF(rect()), NotchTokens::field(m_look.fill));
}

} // namespace nolvea

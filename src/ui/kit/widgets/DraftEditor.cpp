/*
 * A rounded glass box holding a plain-text editor, with a send button in its bottom-right corner.
 * The editor's keys pass through eventFilter first: the chosen send key calls onSend, while Return
 * and Tab become line breaks or focus moves. Every edit asks the layout for a new height.
 * heightForWidth measures that from a scratch copy of the text and clamps it between kMinHeight
 * and kMaxHeight. resizeEvent places both children using the same padding and send-column
 * constants that heightForWidth uses.
 */
#include "ui/kit/widgets/DraftEditor.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/ThinScrollBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

namespace nolvea {

namespace {
// Padding on every side, around both the editor and the button.
constexpr int kPad = 8;
// Width reserved right of the editor for the button column, 6 pixels wider than the button.
constexpr int kSendRoom = 34;
constexpr int kSendSide = 28;

bool isReturn(const QKeyEvent* k) {
    // Enter on the keypad counts as Return.
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}
} // namespace

DraftEditor::DraftEditor(QString text, std::function<void()> onSend, QWidget* parent)
    : DraftEditor(std::move(text), SendKey::ctrlReturn, std::move(onSend), parent) {}

DraftEditor::DraftEditor(QString text, SendKey sendKey, std::function<void()> onSend,
                         QWidget* parent)
    : QWidget(parent)
    , m_sendKey(sendKey)
    , m_onSend(std::move(onSend)) {
    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(QStringLiteral("Texto da ação"));
    m_editor->setFrameShape(QFrame::NoFrame);
    // With the viewport, widget and style sheet all transparent, the rounded fill from paintEvent
    // shows under the text.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    QFont f = m_editor->font();
    BrandFont::setPixels(f, 13);
    m_editor->setFont(f);
    m_editor->setTabChangesFocus(true);
    // The scroll bar is needed once heightForWidth stops growing at kMaxHeight.
    m_editor->setVerticalScrollBar(new ThinScrollBar(Qt::white));
    m_editor->setPlainText(text);
    // Typing goes on after what the agent wrote.
    m_editor->moveCursor(QTextCursor::End);
    // The filter sees the editor's keys before the editor does, which is how the send key and Tab
    // are intercepted.
    m_editor->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // Asks the layout to reread heightForWidth, so the box grows or shrinks with the text.
        updateGeometry();
        Q_EMIT textEdited(m_editor->toPlainText());
    });

    m_send = new GlassButton({.symbol = QStringLiteral("paperplane.fill"),
                              .prominent = QColor::fromRgbF(0.13f, 0.62f, 0.38f),
                              .corner = 8,
                              .focusable = true},
                             this);
    m_send->setAccessibleName(QStringLiteral("Enviar"));
    m_send->setToolTip(sendKey == SendKey::returnKey ? QStringLiteral("Enviar (⏎)")
                                                     : QStringLiteral("Enviar (Ctrl+⏎)"));
    m_send->setFixedSize(kSendSide, kSendSide);
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        // A null onSend leaves the button without effect.
        if (m_onSend) m_onSend();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString DraftEditor::text() const {
    return m_editor->toPlainText();
}

void DraftEditor::setText(const QString& text) {
    // Skipping equal text keeps the caret where it is and avoids a textChanged, and so a
    // textEdited, for nothing.
    if (m_editor->toPlainText() == text) return;
    m_editor->setPlainText(text);
    m_editor->moveCursor(QTextCursor::End);
}

bool DraftEditor::isSendKey(const QKeyEvent* k) const {
    if (!isReturn(k)) return false;
    // Keypad is masked out so that Ctrl with keypad Enter counts like Ctrl+Return.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Return sends in both modes, whatever other modifiers are held.
    if (mods & Qt::ControlModifier) return true;
    // Plain Return sends only in returnKey mode. Shift+Return is left for the line-break branch in
    // eventFilter.
    return m_sendKey == SendKey::returnKey && mods == Qt::NoModifier;
}

int DraftEditor::heightForWidth(int width) const {
    // A scratch document with the editor's font and margin measures the text without touching the
    // editor.
    QTextDocument doc;
    doc.setDefaultFont(m_editor->font());
    doc.setDocumentMargin(m_editor->document()->documentMargin());
    doc.setPlainText(m_editor->toPlainText());
    // The text width is the width less both paddings and the send column. At 300 that is 300 − 16
    // − 34 = 250.
    doc.setTextWidth(std::max(1, width - 2 * kPad - kSendRoom));
    // The height is rounded up, then padding is added. A document 40.3 tall gives 41 + 16 = 57,
    // which the clamp raises to 64.
    const int h = int(std::ceil(doc.size().height())) + 2 * kPad;
    return std::clamp(h, kMinHeight, kMaxHeight);
}

QSize DraftEditor::sizeHint() const {
    // 300 is the preferred width, and the height follows from it.
    return {300, heightForWidth(300)};
}

bool DraftEditor::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_editor &&
        (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool press = e->type() == QEvent::KeyPress;
        if (isSendKey(k)) {
            if (press && m_onSend) m_onSend();
            e->accept();
            // The override is accepted but not consumed, so the key press still arrives. Only the
            // press itself is swallowed after sending.
            return press;
        }
        // Where Return sends, Shift+Return breaks the line (as a plain line, not a separator).
        if (press && m_sendKey == SendKey::returnKey && isReturn(k)) {
            m_editor->textCursor().insertText(QStringLiteral("\n"));
            m_editor->ensureCursorVisible();
            return true;
        }
        // A tab in the value would go out with it; Tab moves on to the buttons instead.
        if (press && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Tab moves forward, while Shift+Tab or Backtab moves back. Ctrl or Alt combinations
            // fall through to the editor.
            focusNextPrevChild(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void DraftEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so the 1-pixel outline sits on whole pixels and is not clipped at the
    // widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(shape, Brand::withOpacity(Qt::white, 0.07));
    p.setPen(QPen(Brand::withOpacity(Qt::white, 0.1), 1));
    p.drawPath(shape);
}

void DraftEditor::resizeEvent(QResizeEvent*) {
    // The editor fills the padded area less the send column, and the button sits in the
    // bottom-right corner inside the padding.
    m_editor->setGeometry(kPad, kPad, width() - 2 * kPad - kSendRoom, height() - 2 * kPad);
    m_send->move(width() - kPad - kSendSide, height() - kPad - kSendSide);
}

} // namespace nolvea

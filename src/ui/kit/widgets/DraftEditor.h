#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;
class QPlainTextEdit;

namespace nolvea {

class GlassButton;

// The editor of an action's editable value, on several lines; the send button or its send key
// sends. Tab never types: it moves the keyboard on to the buttons.
class DraftEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 64;
    static constexpr int kMaxHeight = 150;

    enum class SendKey {
        ctrlReturn, // Return breaks the line
        returnKey,  // Shift+Return breaks the line
    };

    DraftEditor(QString text, std::function<void()> onSend, QWidget* parent = nullptr);
    DraftEditor(QString text, SendKey sendKey, std::function<void()> onSend,
                QWidget* parent = nullptr);

    QString text() const;
    // Replaces the text unless it already reads so (the caret stays where it is).
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_editor; }
    GlassButton* sendButton() const { return m_send; }
    SendKey sendKey() const { return m_sendKey; }
    bool isSendKey(const QKeyEvent* k) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void textEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPlainTextEdit* m_editor;
    GlassButton* m_send;
    SendKey m_sendKey;
    std::function<void()> m_onSend;
};

} // namespace nolvea

#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace nolvea {

class AppState;
class ClampedLabel;
class Bounce;
class ShakeEffect;

// The outcome: a check, an exclamation mark or, for work left to the person, a neutral mark,
// and the result line; an error shakes each time one more happens. The text keeps within a
// card's width: a success on one line, an error or a notice on a few, each cut with an
// ellipsis past its last line. An error that waits to be dismissed has a control that closes it.
class PillResultContent : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTextWidth = 360; // a 420-point card less the mark and the paddings
    static constexpr int kErrorLines = 3;

    enum class Look { done, failed, notice };

    PillResultContent(AppState& state, Look look, QWidget* parent = nullptr);

    ClampedLabel* text() const { return m_text; }
    // Closes an error that waits to be dismissed; none for the other looks.
    QAbstractButton* closeButton() const { return m_close; }
    void setResult(const QString& symbol, const QString& text);
    Bounce* bounce() const { return m_bounce; }
    ShakeEffect* shake() const { return m_shake; }

Q_SIGNALS:
    // The person closed the error.
    void dismissed();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showClose();

    AppState& m_state;
    Look m_look;
    QLabel* m_mark;
    ClampedLabel* m_text;
    QAbstractButton* m_close = nullptr;
    ShakeEffect* m_shake = nullptr;
    Bounce* m_bounce;
    bool m_bounced = false;
};

} // namespace nolvea

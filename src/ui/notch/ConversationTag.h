#pragma once

#include <QLabel>

namespace nolvea {

// "Conversa · N" with its symbol, on a faint capsule of its own colour.
class ConversationTag : public QLabel {
    Q_OBJECT

public:
    static constexpr int kSymbol = 11;

    explicit ConversationTag(QWidget* parent = nullptr);

    static QColor ink();

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace nolvea

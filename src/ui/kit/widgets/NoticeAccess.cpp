#include "ui/kit/widgets/NoticeAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace nolvea::NoticeAccess {

namespace {

constexpr const char* kNotice = "nolveaNotice";

// A plain label's appearing is not read out; a notification's is.
class Accessible final : public QAccessibleWidget {
public:
    explicit Accessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Asked for every class of every widget: only a marked label is answered here.
QAccessibleInterface* accessible(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || !label->property(kNotice).toBool()) return nullptr;
    return new Accessible(label);
}

} // namespace

void mark(QLabel* label) {
    [[maybe_unused]] static const bool known = [] {
        QAccessible::installFactory(accessible);
        return true;
    }();
    label->setProperty(kNotice, true);
    // Giving the label its text already made a plain label of it for the accessibility bridge:
    // that view is dropped, and the next one asked for is the note's.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && made->role() != QAccessible::Notification)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void show(QLabel* label, bool shown) {
    // Hidden and shown again within one turn of the loop: nothing flickers, and the reader hears
    // the answer to this press too.
    if (shown && !label->isHidden()) label->hide();
    label->setVisible(shown);
}

} // namespace nolvea::NoticeAccess

#include "ui/kit/widgets/PopupAccess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLayout>
#include <QPointer>

namespace nolvea::PopupAccess {

namespace {

constexpr const char* kName = "nolveaPopupAccess";

class Closer : public QObject {
public:
    explicit Closer(QObject* parent)
        : QObject(parent) {
        setObjectName(QString::fromLatin1(kName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A picker about to be shown the first time: its list, which a screen reader reaches
        // before it ever opens, is made closed.
        if (e->type() == QEvent::Polish) {
            if (auto* box = qobject_cast<QComboBox*>(watched))
                if (QWidget* popup = box->view()->window(); popup != box->window())
                    if (!popup->isVisible()) close(box->view());
            return false;
        }
        const QEvent::Type t = e->type();
        const bool laidOut = t == QEvent::LayoutRequest || t == QEvent::Resize ||
                             t == QEvent::FontChange || t == QEvent::StyleChange ||
                             t == QEvent::PaletteChange;
        if (e->type() != QEvent::Hide && e->type() != QEvent::Show && !laidOut) return false;
        // The pop-up that holds a picker's list.
        if (!watched->isWidgetType() || !watched->inherits("QComboBoxPrivateContainer"))
            return false;
        auto* popup = static_cast<QWidget*>(watched);
        auto* list = popup->findChild<QAbstractItemView*>();
        if (!list) return false;
        if (laidOut) {
            // Laid out while closed (the picker took another font, style, palette or size), the
            // pop-up gives its list a size again: made empty once that is done.
            if (!popup->isVisible()) closeLater(popup, list);
            return false;
        }
        if (e->type() == QEvent::Show) {
            // Laid out again at its size: it was made empty when it closed.
            if (QLayout* layout = popup->layout()) {
                layout->invalidate();
                layout->activate();
            }
            return false;
        }
        // Hidden: emptied only once the hiding is over, for the picker takes the row chosen by a
        // click or Return from the list's current row after it has hidden the pop-up.
        closeLater(popup, list);
        return false;
    }

    // Once the event at hand is over, if the pop-up is still closed by then.
    void closeLater(QWidget* popup, QAbstractItemView* list) {
        QMetaObject::invokeMethod(
            this,
            [popup = QPointer<QWidget>(popup), list = QPointer<QAbstractItemView>(list)] {
                if (popup && list && !popup->isVisible()) close(list);
            },
            Qt::QueuedConnection);
    }

    static void close(QAbstractItemView* list) {
        // Opening sets the current row again.
        if (QItemSelectionModel* selection = list->selectionModel()) {
            const QSignalBlocker quiet(selection);
            selection->clear();
        }
        // Items are read as shown where they meet the list's rectangle: an empty one has none.
        list->resize(0, 0);
    }
};

} // namespace

void install(QApplication& app) {
    if (app.findChild<Closer*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new Closer(&app));
}

} // namespace nolvea::PopupAccess

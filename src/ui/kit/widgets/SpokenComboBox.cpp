#include "ui/kit/widgets/SpokenComboBox.h"

#include <QAbstractItemView>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStylePainter>

namespace nolvea {

namespace {

constexpr int kShownRole = Qt::UserRole + 71;

// The items as the pop-up draws them: their shown text in place of the spoken one.
class ShownItems : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) {
            const QVariant shown = QIdentityProxyModel::data(index, kShownRole);
            if (shown.isValid()) return shown;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Draws each item with the style's own pop-up delegate, handed the shown text. The list keeps
// the real items, so a screen reader still hears the spoken ones.
class ShownTextDelegate : public QAbstractItemDelegate {
public:
    ShownTextDelegate(QAbstractItemDelegate* styled, QAbstractItemModel* items, QObject* parent)
        : QAbstractItemDelegate(parent)
        , m_styled(styled)
        , m_shown(this) {
        m_shown.setSourceModel(items);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_styled) m_styled->paint(painter, option, m_shown.mapFromSource(index));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return m_styled ? m_styled->sizeHint(option, m_shown.mapFromSource(index)) : QSize();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return m_styled && m_styled->editorEvent(event, model, option, index);
    }

private:
    QPointer<QAbstractItemDelegate> m_styled;
    ShownItems m_shown;
};

} // namespace

SpokenComboBox::SpokenComboBox(QWidget* parent)
    : QComboBox(parent) {
    // The style's delegate stays the combo's child; ours only passes it the shown text.
    setItemDelegate(new ShownTextDelegate(itemDelegate(), model(), this));
}

void SpokenComboBox::addItem(const QString& shown, const QString& spoken) {
    QComboBox::addItem(spoken);
    setItemData(count() - 1, shown, kShownRole);
}

QString SpokenComboBox::shownText(int index) const {
    const QVariant shown = itemData(index, kShownRole);
    return shown.isValid() ? shown.toString() : itemText(index);
}

void SpokenComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() >= 0) option.currentText = shownText(currentIndex());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace nolvea

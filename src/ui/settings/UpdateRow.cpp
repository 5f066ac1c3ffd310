#include "ui/settings/UpdateRow.h"

#include "support/Detached.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/UpdateRowPresentation.h"
#include "updates/Updater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace nolvea {

UpdateRow::UpdateRow(Updater& updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    setAccessibleName(QStringLiteral("Atualizações"));
    connect(&updater, &Updater::phaseChanged, this, &UpdateRow::rebuild);
    rebuild();
}

void UpdateRow::rebuild() {
    while (QLayoutItem* item = m_row->takeAt(0)) {
        // The button pressed may be the one being replaced.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const UpdatePhase phase = m_updater.phase();
    const auto look = UpdateRowPresentation::of(phase, m_updater.manifestURL().has_value(),
                                                !m_updater.offersUpdates());
    m_row->addStretch(1);
    addStatus(look);
    if (!look.button.isEmpty()) addButton(look, phase.release);
    m_row->addStretch(1);
}

// The spinning indicator, the symbol and the status line, as far as the phase has them.
void UpdateRow::addStatus(const UpdateRowPresentation& look) {
    if (look.progress) {
        auto* spin = new QProgressBar;
        spin->setRange(0, 0);
        spin->setFixedSize(40, 6);
        spin->setTextVisible(false);
        spin->setAccessibleName(look.status);
        m_row->addWidget(spin);
    }
    if (look.status.isEmpty()) return;
    if (!look.symbol.isEmpty()) {
        auto* icon = new QLabel;
        icon->setPixmap(Symbols::pixmap(look.symbol, 12, look.color, devicePixelRatioF()));
        m_row->addWidget(icon);
    }
    if (look.maxLines > 1) {
        // A failure: as wide as it needs beside the button; only what does not fit wraps,
        // and past the last line it is cut.
        auto* text = new ClampedLabel(look.maxLines);
        text->setFont(SettingsText::systemFont(12));
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, look.color);
        text->setPalette(p);
        text->setFullText(look.status);
        m_row->addWidget(text);
    } else {
        // A status of one line is never cut: the row is as wide as it.
        QLabel* text = SettingsText::label(look.status, SettingsText::systemFont(12), look.color);
        text->setWordWrap(false);
        text->setAccessibleName(look.status);
        m_row->addWidget(text);
    }
}

// The button that checks again or installs `release`.
void UpdateRow::addButton(const UpdateRowPresentation& look,
                          const std::optional<UpdateRelease>& release) {
    auto* b = new SiteButton(look.button,
                             look.primary ? SiteKit::Kind::primary : SiteKit::Kind::secondary,
                             SiteKit::Size::small);
    b->setAccessibleName(look.button);
    if (look.status.isEmpty()) b->setSymbol(look.symbol);
    b->setEnabled(look.enabled);
    const auto action = look.action;
    QPointer<Updater> updater(&m_updater);
    connect(b, &QAbstractButton::clicked, this, [updater, action, release] {
        if (!updater) return;
        if (action == UpdateRowPresentation::Action::install && release)
            updater->install(*release);
        else if (action == UpdateRowPresentation::Action::check)
            detach(updater->check(false), QStringLiteral("Atualização: verificação"));
    });
    m_row->addWidget(b);
}

} // namespace nolvea

#include "ui/settings/UpdateRow.h"

#include "support/Detached.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/UpdateRowModel.h"
#include "updates/Updater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTextLayout>

#include <cmath>

namespace nolvea {

namespace {

// A status of at most `lines` lines: as wide as its text wants where there is room, wrapped
// where there is not, and cut with "…" at the end of its last line. A screen reader hears it
// whole.
class CappedText : public QLabel {
public:
    CappedText(const QString& text, int lines, const QFont& font, const QColor& color)
        : m_full(text)
        , m_lines(std::max(1, lines)) {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setFont(font);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        setPalette(p);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(text);
        QLabel::setText(text);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return int(linesAt(width).size()) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override {
        const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_full))) + 1;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override {
        return {QFontMetrics(font()).averageCharWidth() * 12, heightForWidth(0)};
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        QLabel::setText(linesAt(width()).join(u'\n'));
    }

private:
    // The lines shown at `width`.
    QStringList linesAt(int width) const {
        const QFontMetricsF metrics(font());
        width = std::max(width, 1);
        QTextLayout layout(m_full, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == m_lines - 1) {
                // The last line takes the rest, cut to fit.
                const QString rest = m_full.mid(line.textStart()).simplified();
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            lines << m_full.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    QString m_full;
    int m_lines;
};

} // namespace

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
    const auto look = UpdateRowModel::look(phase, m_updater.manifestURL().has_value());
    m_row->addStretch(1);
    if (look.progress) {
        auto* spin = new QProgressBar;
        spin->setRange(0, 0);
        spin->setFixedSize(40, 6);
        spin->setTextVisible(false);
        spin->setAccessibleName(look.status);
        m_row->addWidget(spin);
    }
    if (!look.status.isEmpty()) {
        if (!look.symbol.isEmpty()) {
            auto* icon = new QLabel;
            icon->setPixmap(Symbols::pixmap(look.symbol, 12, look.color, devicePixelRatioF()));
            m_row->addWidget(icon);
        }
        // As wide as it needs beside the button; only what does not fit wraps.
        m_row->addWidget(
            new CappedText(look.status, look.maxLines, SettingsText::systemFont(12), look.color));
    }
    if (!look.button.isEmpty()) {
        auto* b = new SiteButton(look.button,
                                 look.primary ? SiteKit::Kind::primary : SiteKit::Kind::secondary,
                                 SiteKit::Size::small);
        b->setAccessibleName(look.button);
        if (look.status.isEmpty()) b->setSymbol(look.symbol);
        b->setEnabled(look.enabled);
        const auto action = look.action;
        const std::optional<UpdateRelease> release = phase.release;
        QPointer<Updater> updater(&m_updater);
        connect(b, &QAbstractButton::clicked, this, [updater, action, release] {
            if (!updater) return;
            if (action == UpdateRowModel::Action::install && release)
                updater->install(*release);
            else if (action == UpdateRowModel::Action::check)
                detach(updater->check(false), QStringLiteral("Atualização: verificação"));
        });
        m_row->addWidget(b);
    }
    m_row->addStretch(1);
}

} // namespace nolvea

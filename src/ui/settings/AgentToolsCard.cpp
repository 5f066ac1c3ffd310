/*
 * Builds the settings card listing the agent's tools. The constructor asks AgentToolsPresentation
 * for the current tools and their groups, and makes one SettingsCard per group. Each tool becomes
 * a row with a round icon, its name, an optional badge for tools that ask before acting, and its
 * description. Dividers go only between rows.
 */
#include "ui/settings/AgentToolsCard.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/settings/AgentToolsPresentation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace nolvea {

namespace {

// A 30 × 30 circle tinted at 10% opacity with a 14 × 14 symbol placed at (8, 8), which centres it
// because 8 + 14 + 8 = 30.
class ToolIcon : public QWidget {
public:
    explicit ToolIcon(const QString& symbol)
        : m_symbol(symbol) {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::withOpacity(Brand::roxo(), 0.1));
        p.drawEllipse(rect());
        // The pixmap is made at the widget's device pixel ratio so it stays sharp on dense
        // screens. If the symbol gives a null pixmap, only the circle is drawn.
        const QPixmap icon = Symbols::pixmap(m_symbol, 13, Brand::roxo(), devicePixelRatioF());
        if (!icon.isNull()) p.drawPixmap(QRect(8, 8, 14, 14), icon);
    }

private:
    QString m_symbol;
};

// The row is made without a parent and is handed to the card by its caller. The tool's name and
// description also become the row's accessible name and description for screen readers.
QWidget* toolRow(const AgentTool& tool) {
    auto* row = new QWidget;
    row->setAccessibleName(tool.name);
    row->setAccessibleDescription(tool.description);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    // Aligned to the top so the icon stays beside the name when the description wraps onto several
    // lines.
    h->addWidget(new ToolIcon(tool.symbol), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(SettingsText::label(
        tool.name, SettingsText::systemFont(12, QFont::DemiBold, true), Brand::tinta()));
    const QString badge = AgentToolsPresentation::badge(tool);
    // badge() returns an empty string for tools that don't ask before acting, so those rows get no
    // badge label.
    if (!badge.isEmpty()) {
        auto* b = SettingsText::label(badge, SettingsText::systemFont(10, QFont::Medium),
                                      Brand::tinta2());
        // Wrapping is turned off so the badge stays a single pill. Its background is the ink
        // colour at 6% opacity, written as #AARRGGBB so the style sheet keeps the alpha.
        b->setWordWrap(false);
        b->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;padding:2px 6px;")
                             .arg(Brand::withOpacity(Brand::tinta(), 0.06).name(QColor::HexArgb)));
        b->setAccessibleName(badge);
        head->addWidget(b);
    }
    // The stretch keeps the name and badge packed to the left.
    head->addStretch(1);
    texts->addLayout(head);
    texts->addWidget(
        SettingsText::label(tool.description, SettingsText::systemFont(11), Brand::suave()));
    // Stretch factor 1 gives the text column all the width the fixed-size icon leaves.
    h->addLayout(texts, 1);
    return row;
}

} // namespace

AgentToolsCard::AgentToolsCard(MCPManager& manager, QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);
    for (const auto& group :
         AgentToolsPresentation::groups(AgentToolsPresentation::currentTools(manager))) {
        auto* card = new SettingsCard(group.name);
        for (size_t i = 0; i < group.tools.size(); ++i) {
            card->add(toolRow(group.tools[i]));
            // A divider follows every row except the last, so a group of three tools gets two
            // dividers.
            if (i + 1 < group.tools.size()) card->addDivider();
        }
        stack->addWidget(card);
    }
}

} // namespace nolvea

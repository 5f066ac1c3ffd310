#include "ui/kit/widgets/SettingsText.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/Rule.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

namespace nolvea {

namespace {

struct StyleSpec {
    double pixels;
    QFont::Weight weight;
};

StyleSpec spec(SettingsText::Style style) {
    switch (style) {
    case SettingsText::Style::cardTitle:
        return {17, QFont::Bold};
    case SettingsText::Style::cardFooter:
        return {12, QFont::Normal};
    case SettingsText::Style::rowTitle:
        return {14, QFont::DemiBold};
    case SettingsText::Style::rowDetail:
        break;
    }
    return {12, QFont::Normal};
}

constexpr const char* kLinkUrl = "nolveaLinkUrl";

void openLink(const QWidget* label) {
    if (const QUrl url = label->property(kLinkUrl).toUrl(); url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

// A link the keyboard opens as a button: Return, Enter or Space where it has the keyboard.
class LinkLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const int key = e->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
            QLabel::keyPressEvent(e);
            return;
        }
        openLink(this);
        e->accept();
    }
};

// Read as a link that a screen reader can follow.
class LinkAccess : public QAccessibleWidget {
public:
    explicit LinkAccess(QWidget* label)
        : QAccessibleWidget(label, QAccessible::Link) {}
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            openLink(widget());
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* linkAccess(const QString&, QObject* object) {
    auto* label = dynamic_cast<LinkLabel*>(object);
    return label ? new LinkAccess(label) : nullptr;
}

} // namespace

QFont SettingsText::font(Style style) {
    const StyleSpec s = spec(style);
    QFont f;
    if (BrandFont::isAvailable()) {
        f = QFont(QString::fromLatin1(BrandFont::kFamily));
        f.setWeight(s.weight);
    } else {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setWeight(s.weight);
    }
    BrandFont::addFallbacks(f);
    BrandFont::setPixels(f, s.pixels);
    return f;
}

QColor SettingsText::color(Style style) {
    switch (style) {
    case Style::cardTitle:
    case Style::rowTitle:
        return Brand::tinta();
    case Style::cardFooter:
    case Style::rowDetail:
        break;
    }
    return Brand::suave();
}

QFont SettingsText::systemFont(double pixels, QFont::Weight weight, bool monospaced) {
    // Beside the brand's titles the desktop's own face looks foreign: the screens' plain text
    // is set in the brand face too, wherever it is installed. Code stays monospaced.
    QFont f = !monospaced && BrandFont::isAvailable()
                  ? QFont(QString::fromLatin1(BrandFont::kFamily))
                  : QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont
                                                         : QFontDatabase::GeneralFont);
    // The desktop's fixed font comes as the family alias "monospace" alone: say that it is
    // code, so the match is a fixed-pitch face wherever the alias is not set up.
    if (monospaced) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::Monospace);
    }
    f.setWeight(weight);
    if (!monospaced) BrandFont::addFallbacks(f);
    BrandFont::setPixels(f, pixels);
    return f;
}

QFont SettingsText::windowFont() {
    return systemFont(13);
}

QLabel* SettingsText::link(const QString& text, const QUrl& url, double pixels, QWidget* parent) {
    static const bool linksRead = (QAccessible::installFactory(linkAccess), true);
    Q_UNUSED(linksRead);
    auto* l = new LinkLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setOpenExternalLinks(true);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Reached by Tab as one stop, with the ring of a control.
    l->setFocusPolicy(Qt::StrongFocus);
    FocusRing::markControl(l);
    l->setFont(systemFont(pixels));
    l->setCursor(Qt::PointingHandCursor);
    l->setAccessibleName(text);
    setLink(l, text, url);
    return l;
}

void SettingsText::setLink(QLabel* label, const QString& text, const QUrl& url) {
    label->setProperty(kLinkUrl, url);
    // In the accent, without the underline of the platform's links.
    label->setText(
        QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), Brand::roxoTexto().name(),
                 text.toHtmlEscaped()));
}

QLabel* SettingsText::label(const QString& text, const QFont& font, const QColor& color,
                            QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    // Its own ink also inside a button, whose texts would otherwise take the button's.
    l->setForegroundRole(QPalette::WindowText);
    return l;
}

QLabel* SettingsText::label(const QString& text, Style style, QWidget* parent) {
    return label(text, font(style), color(style), parent);
}

QWidget* SettingsText::divider(QWidget* parent) {
    auto* rule = new Rule(SiteKit::ruleColor(false), parent);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return rule;
}

} // namespace nolvea

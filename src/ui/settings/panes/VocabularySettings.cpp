/*
 * Shows the vocabulary as removable chips, with a field and a button that add words. Adding and
 * removing both go only through AppSettings::setVocabulary, and the pane redraws from
 * vocabularyChanged. rebuildChips reconciles the chips with the word list by word through
 * m_chipByWord: a surviving chip is reused, a new word gets a new chip, and a dropped word's chip
 * goes to leave. While the pane is visible, new chips animate in. m_leaving tracks chips animating
 * out until they are deleted.
 */
#include "ui/settings/panes/VocabularySettings.h"

#include "core/AppSettings.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/FlowLayout.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/VocabularyMotion.h"
#include "ui/settings/VocabularyRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace nolvea {

namespace {

// A rounded pill holding a word and its remove button. Its WidgetTransition starts in the shown or
// hidden pose depending on `shown`.
class Chip : public QWidget {
public:
    Chip(const QString& word, bool shown, std::function<void()> remove)
        : m_motion(new WidgetTransition(this, VocabularyMotion::chipPose, shown)) {
        setAccessibleName(word);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        row->addWidget(
            SettingsText::label(word, SettingsText::systemFont(12, QFont::Medium), Brand::tinta()));
        auto* x = new QToolButton(this);
        x->setAutoRaise(true);
        x->setIcon(Symbols::icon(QStringLiteral("xmark"), Brand::suave()));
        x->setIconSize({9, 9});
        x->setCursor(Qt::PointingHandCursor);
        x->setAccessibleName(QStringLiteral("Remover ") + word);
        x->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;}"));
        // The remove callback runs on the button's click.
        connect(x, &QToolButton::clicked, this, std::move(remove));
        row->addWidget(x);
        // Fixed in both directions, so the flow layout places it at its size hint.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    WidgetTransition& motion() const { return *m_motion; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The fill is the ink colour at 5.5 % opacity, with 7 px corners.
        p.setBrush(Brand::withOpacity(Brand::tinta(), 0.055));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
    }

private:
    WidgetTransition* m_motion;
};

} // namespace

VocabularySettings::VocabularySettings(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);
    auto* card = new SettingsCard(
        QStringLiteral("Palavras e nomes"),
        QStringLiteral("Ajudam a transcrição a reconhecer termos raros e a IA a escrever do jeito "
                       "certo (nomes de pessoas, marcas, siglas)."));
    stack->addWidget(card);

    auto* entry = new QWidget;
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit;
    m_field->setPlaceholderText(QStringLiteral("Ex.: Kubernetes, Tesmiro, LM Studio"));
    m_field->setAccessibleName(QStringLiteral("Nova palavra"));
    row->addWidget(m_field, 1);
    m_add =
        new SiteButton(QStringLiteral("Adicionar"), SiteKit::Kind::primary, SiteKit::Size::small);
    m_add->setAccessibleName(QStringLiteral("Adicionar"));
    // Enabled only while the trimmed text is non-empty, through the textChanged handler below.
    m_add->setEnabled(false);
    row->addWidget(m_add);
    card->add(entry);

    m_empty = SettingsText::label(QStringLiteral("Nenhuma palavra ainda."),
                                  SettingsText::systemFont(12), Brand::suave());
    card->add(m_empty);
    m_chips = new QWidget;
    m_chips->setAccessibleName(QStringLiteral("Palavras"));
    m_flow = new FlowLayout(8, m_chips);
    card->add(m_chips);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_add->setEnabled(!VocabularyRules::trimmed(text).isEmpty());
    });
    connect(m_field, &QLineEdit::returnPressed, this, &VocabularySettings::add);
    connect(m_add, &QAbstractButton::clicked, this, &VocabularySettings::add);
    connect(&m_settings, &AppSettings::vocabularyChanged, this, &VocabularySettings::rebuildChips);
    // Builds the initial chips, without animation while the pane is not yet visible.
    rebuildChips();
}

void VocabularySettings::add() {
    AppSettings& s = m_settings;
    // adding yields an empty optional when the text gives no new list, and the field is then left
    // as typed.
    const auto list = VocabularyRules::adding(s.vocabulary(), m_field->text());
    if (!list) return;
    // The emptied field disables the button, and a disabled button hands the keyboard on (to
    // a chip's remove button): it goes back to the field instead, ready for the next word.
    if (m_add->hasFocus()) m_field->setFocus();
    // The settings are written before the field is cleared, so the word is stored even though
    // clearing disables the button.
    s.setVocabulary(*list);
    m_field->clear();
}

// Only the chips in the flow layout are listed. Leaving chips are taken out of it and appear only
// in m_leaving.
QList<QWidget*> VocabularySettings::chipWidgets() const {
    QList<QWidget*> out;
    for (int i = 0; i < m_flow->count(); ++i)
        out.append(m_flow->itemAt(i)->widget());
    return out;
}

void VocabularySettings::rebuildChips() {
    const QStringList words = m_settings.vocabulary();
    // Chips keep their word: one that stays is moved, a new one grows in, a removed one
    // shrinks away where it stood.
    const bool animated = isVisible();
    // Deleting a layout item leaves its widget alive; the chips survive in m_chipByWord and are
    // re-added below.
    while (QLayoutItem* item = m_flow->takeAt(0))
        delete item;
    QHash<QString, QWidget*> kept;
    for (const QString& word : words) {
        // take removes the word from the old map, so after the loop the old map holds only the
        // chips of words no longer in the list.
        QWidget* chip = m_chipByWord.take(word);
        if (!chip) {
            // A chip made while visible starts hidden and then appears. The removal lambda
            // captures the word by value, so it removes by word and not by position.
            auto* made = new Chip(word, !animated, [&s = m_settings, word] {
                s.setVocabulary(VocabularyRules::removing(s.vocabulary(), word));
            });
            if (animated) made->motion().appear(Theme::snappy());
            chip = made;
        }
        kept.insert(word, chip);
        m_flow->addWidget(chip);
        chip->show();
    }
    for (QWidget* gone : std::as_const(m_chipByWord))
        leave(gone, animated);
    m_chipByWord = std::move(kept);
    m_empty->setVisible(words.isEmpty());
    // The container stays visible while removed chips are still animating, even when the list is
    // empty. leave's cleanup hides it once both collections are empty.
    m_chips->setVisible(!words.isEmpty() || !m_leaving.isEmpty());
}

void VocabularySettings::leave(QWidget* chip, bool animated) {
    // The chip's own button may be the one whose click brought us here.
    const auto remove = [this, chip] {
        // Runs at once when there is no animation, or as the disappear animation's completion
        // otherwise.
        m_leaving.removeAll(chip);
        chip->hide();
        chip->deleteLater();
        if (m_leaving.isEmpty() && m_chipByWord.isEmpty()) m_chips->hide();
    };
    if (!animated) {
        remove();
        return;
    }
    // A vanishing chip takes no clicks, and lowering it puts it beneath the chips that reflow over
    // its place.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->lower();
    m_leaving.append(chip);
    // The cast holds because every widget in m_chipByWord is a Chip made in rebuildChips.
    static_cast<Chip*>(chip)->motion().disappear(Theme::snappy(), remove);
}

} // namespace nolvea

#include "ui/composer/EmailComposerView.h"

#include "agent/ContactsLookup.h"
#include "core/AppState.h"
#include "speech/VoiceController.h"
#include "support/Detached.h"
#include "ui/composer/ComposerMotion.h"
#include "ui/composer/ComposerTokens.h"
#include "ui/composer/EmailComposerPresentation.h"
#include "ui/composer/EmailComposerRules.h"
#include "ui/composer/OriginalEmailView.h"
#include "ui/composer/RecipientChip.h"
#include "ui/composer/RecipientField.h"
#include "ui/kit/motion/RevealBox.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/paint/Sheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/ControlLabel.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/Rule.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/kit/widgets/ThinScrollBar.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace nolvea {

namespace {} // namespace

// The body's well: as tall as its text wants between its least and most height, less when the
// card has less room, and all its text when even its least does not fit. A well shorter than
// its text ends between two lines, so no line shows cut.
class EmailComposerView::BodyWell : public Sheet {
public:
    BodyWell()
        : Sheet(ComposerTokens::well()) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The height of its whole text, in the well; where each line of the text ends, down from
    // the editor's top with the text at its start; and the height of a line past them.
    void setText(int h, QList<int> lineEnds, int line) {
        if (h == m_text && lineEnds == m_lineEnds && line == m_line) return;
        m_text = h;
        m_lineEnds = std::move(lineEnds);
        m_line = std::max(1, line);
        updateGeometry();
    }
    // The well ending under its first `lines` lines.
    int ending(int lines) const {
        const int known = int(m_lineEnds.size());
        const int end = lines <= known ? m_lineEnds[lines - 1]
                                       : (known ? m_lineEnds.last() : 0) + (lines - known) * m_line;
        return kPadding + end + kPadding;
    }
    // The well ending under as many whole lines as fit `room`, at least one.
    int endingWithin(int room) const {
        int lines = 1;
        while (ending(lines + 1) <= room)
            ++lines;
        return ending(lines);
    }
    // The least that shows whole lines, at least the least height.
    int least() const {
        int lines = 1;
        while (ending(lines) < kBodyMinHeight)
            ++lines;
        return ending(lines);
    }
    int preferred() const {
        if (m_text <= kBodyMaxHeight) return std::max(m_text, least());
        return std::max(least(), endingWithin(kBodyMaxHeight));
    }
    int whole() const { return std::max(m_text, least()); }
    // What it shows in `room`, at least its least: all its text where it fits, else the
    // whole lines that do.
    int fitting(int room) const {
        const int wanted = preferred();
        if (wanted <= room) return wanted;
        return std::max(least(), endingWithin(room));
    }
    // How far down its first lines end, the least of them that make its least height.
    int firstLines() const { return least() - kPadding; }
    // `all`: it shows its whole text, in pieces that scroll; the editor's own bar stays away.
    void setShown(int h, bool all) {
        if (m_editor)
            m_editor->setVerticalScrollBarPolicy(all ? Qt::ScrollBarAlwaysOff
                                                     : Qt::ScrollBarAsNeeded);
        if (h == m_shown) return;
        m_shown = h;
        updateGeometry();
    }
    void setEditor(QPlainTextEdit* editor) { m_editor = editor; }
    // Measures the text again, as a new width wraps it anew.
    void setMeasure(std::function<void()> measure) { m_measure = std::move(measure); }
    QSize sizeHint() const override { return {Sheet::sizeHint().width(), m_shown}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The room around the editor.
    static constexpr int kPadding = 10;

protected:
    void resizeEvent(QResizeEvent* e) override {
        Sheet::resizeEvent(e);
        // Once the editor has taken its own new width.
        if (e->oldSize().width() != e->size().width() && m_measure)
            QMetaObject::invokeMethod(this, m_measure, Qt::QueuedConnection);
    }

private:
    std::function<void()> m_measure;
    int m_text = kBodyMinHeight;
    QList<int> m_lineEnds;
    int m_line = 16;
    int m_shown = kBodyMinHeight;
    QPlainTextEdit* m_editor = nullptr;
};

// The pieces above the footer. Given less room than they want, the body yields first, down to
// its least height; with less still, the pieces scroll as one and the body shows all its text,
// so no more than one scroll bar is ever seen.
class EmailComposerView::PiecesScroll : public QScrollArea {
public:
    PiecesScroll(QWidget* pieces, BodyWell* body)
        : m_body(body) {
        setWidget(pieces);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes through the pieces themselves; the keyboard's ring scrolls to each.
        setFocusPolicy(Qt::NoFocus);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        pieces->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // What the pieces want: the body at its preferred height, whatever it shows now.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return others(width) + m_body->preferred(); }
    QSize sizeHint() const override {
        const QSize pieces = widget()->sizeHint();
        return {pieces.width(), heightForWidth(pieces.width())};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

    // The body's height for the room there is now.
    void fitBody() {
        const int width = viewport()->width();
        if (width <= 0) return;
        const int room = viewport()->height();
        const int rest = others(width);
        m_overflow = rest + m_body->least() > room;
        // Only pieces taller than the room scroll: a pixel more than it, as the pieces lay out
        // again, must not bring a bar.
        setVerticalScrollBarPolicy(m_overflow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (m_overflow)
            m_body->setShown(m_body->whole(), true);
        else
            m_body->setShown(m_body->fitting(room - rest), false);
        // The pieces keep their own heights when they scroll, rather than squeeze into the
        // view.
        widget()->setMinimumHeight(m_overflow ? rest + m_body->whole() : 0);
    }
    // Pieces that scroll keep at least the body's first lines in view, whole, with as much
    // above them as fits. The view starts at a piece's top wherever one lets those lines show,
    // rather than through the middle of a piece (the title's letters).
    void keepBodyStartInView() {
        if (!m_overflow) return;
        QScrollBar* bar = verticalScrollBar();
        const int top = m_body->mapTo(widget(), QPoint(0, 0)).y();
        const int lowest = top + m_body->firstLines() - viewport()->height();
        if (bar->value() >= lowest) return;
        std::optional<int> edge;
        for (QWidget* piece : m_upper + QList<QWidget*>{m_body})
            if (piece->isVisible()) {
                const int y = piece->mapTo(widget(), QPoint(0, 0)).y();
                if (y >= lowest && y <= bar->maximum() && (!edge || y < *edge)) edge = y;
            }
        bar->setValue(std::min(edge.value_or(lowest), bar->maximum()));
    }
    // The pieces above the body, whose tops the view may start at.
    void setUpperPieces(QList<QWidget*> pieces) { m_upper = std::move(pieces); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        fitBody();
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool filtered = QScrollArea::eventFilter(watched, e);
        // A piece above the body grew (the quoted message unfolding): the body may no longer
        // fit, and its first lines stay in view.
        if (watched == widget() &&
            (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) {
            fitBody();
            keepBodyStartInView();
        }
        return filtered;
    }

private:
    // Every piece but the body's well, with the spacing between them.
    int others(int width) const {
        const int all = widget()->heightForWidth(width);
        const int h = all >= 0 ? all : widget()->sizeHint().height();
        return h - m_body->sizeHint().height();
    }

    BodyWell* m_body;
    QList<QWidget*> m_upper;
    bool m_overflow = false;
};

namespace {

// A labelled row: a 50-point label column and content that wraps.
QWidget* fieldRow(const QString& label, QWidget* content, QWidget* trailing = nullptr) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(10);
    QLabel* text =
        TextLook{.pixels = 11, .weight = QFont::Medium, .ink = GlassInk::secondary()}.label(label);
    text->setFixedWidth(ComposerTokens::kLabelWidth);
    text->setFixedHeight(ComposerTokens::kRowHeight);
    line->addWidget(text, 0, Qt::AlignTop);
    line->addWidget(content, 1);
    if (trailing) line->addWidget(trailing, 0, Qt::AlignTop);
    return row;
}

bool isReturn(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Fills in the address of a recipient added by name. The person's own edits meanwhile win.
QCoro::Task<> lookUp(QPointer<AppState> state, EmailComposerView::Lookup lookup,
                     EmailRecipient asked) {
    std::vector<EmailRecipient> one;
    one.push_back(asked);
    const std::vector<EmailRecipient> found = co_await lookup(std::move(one));
    if (!state || found.empty()) co_return;
    if (auto next = EmailComposerRules::withLookup(state->emailDraft(), asked, found.front()))
        state->setEmailDraft(*next);
}

} // namespace

EmailComposerView::EmailComposerView(AppState& state, Options options, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options)) {
    if (!m_options.lookup) m_options.lookup = ContactsLookup::resolve;
    if (m_options.alternateLabel.isEmpty())
        m_options.alternateLabel = QStringLiteral("Abrir no app de e-mail");
    setAccessibleName(QStringLiteral("E-mail"));
    // It takes the keyboard for its keys when given it, but Tab stops only at its controls.
    setFocusPolicy(Qt::ClickFocus);

    auto* pieces = new QWidget;
    auto* upper = new QVBoxLayout(pieces);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(12);
    QWidget* header = buildHeader();
    upper->addWidget(header);
    m_originalSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_originalSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(m_originalSlot);
    QWidget* fields = buildFields();
    upper->addWidget(fields);
    QWidget* body = buildBody();
    upper->addWidget(body);
    // Room the body's whole lines leave goes under it.
    upper->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_scroll = new PiecesScroll(pieces, m_bodyWell);
    m_scroll->setVerticalScrollBar(new ThinScrollBar(GlassInk::ink()));
    column->addWidget(m_scroll, 1);
    QWidget* footer = buildFooter();
    column->addWidget(footer);

    m_scroll->setUpperPieces({header, m_originalSlot, fields});
    m_pieces = {header, m_originalSlot, fields, body, footer};
    for (int i = 0; i < m_pieces.size(); ++i)
        m_entrances.append(new WidgetTransition(m_pieces[i], ComposerMotion::entrancePose, false));

    connect(&m_state, &AppState::emailDraftChanged, this, &EmailComposerView::refresh);
    connect(&m_state, &AppState::lastRequestChanged, this, &EmailComposerView::refresh);
    connect(&m_state, &AppState::mailAccountsChanged, this, &EmailComposerView::refreshAccounts);
    refreshAccounts();
    refresh();
}

// The mail symbol, the title and the request it answers.
QWidget* EmailComposerView::buildHeader() {
    auto* box = new QWidget;
    auto* header = new QHBoxLayout(box);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(QStringLiteral("envelope.fill"), 26, GlassInk::ink(0.9),
                                    devicePixelRatioF()));
    icon->setFixedSize(26, 26);
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    m_title = TextLook{.pixels = 14, .weight = QFont::DemiBold, .ink = GlassInk::ink()}.label();
    titles->addWidget(m_title);
    m_request = TextLook{.pixels = 11, .ink = GlassInk::secondary()}.label();
    m_request->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_request);
    header->addLayout(titles, 1);
    return box;
}

// De, Para, Cc and Assunto in their well, each edit going straight into the draft.
QWidget* EmailComposerView::buildFields() {
    auto* fields = new Sheet(ComposerTokens::well());
    auto* rows = new QVBoxLayout(fields);
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(0);
    rows->addWidget(buildSender());
    rows->addWidget(new Rule(ComposerTokens::rule()));

    m_to = new RecipientField(QStringLiteral("Adicionar destinatário"));
    m_ccButton = new GlassButton({.title = QStringLiteral("Cc"), .focusable = true});
    m_ccButton->setAccessibleName(QStringLiteral("Adicionar Cc"));
    rows->addWidget(fieldRow(QStringLiteral("Para"), m_to, m_ccButton));
    connect(m_ccButton, &QAbstractButton::clicked, this, [this] {
        m_askedForCc = true;
        refresh();
        m_cc->entry()->setFocus(Qt::OtherFocusReason);
    });
    rows->addWidget(buildCcRow());
    rows->addWidget(new Rule(ComposerTokens::rule()));

    m_subject = new QLineEdit;
    ComposerTokens::plainField(m_subject, 13, QFont::DemiBold);
    m_subject->setPlaceholderText(QStringLiteral("Assunto"));
    m_subject->setAccessibleName(QStringLiteral("Assunto"));
    m_subject->setFixedHeight(ComposerTokens::kRowHeight);
    rows->addWidget(fieldRow(QStringLiteral("Assunto"), m_subject));
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString& text) {
        EmailDraft d = m_state.emailDraft();
        d.subject = text;
        m_state.setEmailDraft(d);
    });

    for (RecipientField* f : {m_to, m_cc}) {
        const bool to = f == m_to;
        connect(f, &RecipientField::removeRequested, this, [this, f, to](const QUuid& id) {
            EmailDraft d = m_state.emailDraft();
            (to ? d.to : d.cc) = EmailComposerRules::removing(to ? d.to : d.cc, id);
            m_state.setEmailDraft(d);
            // The keyboard stays in the list, where another recipient would be typed.
            f->entry()->setFocus(Qt::OtherFocusReason);
        });
        connect(f, &RecipientField::addressChanged, this,
                [this, to](const QUuid& id, const QString& address) {
                    EmailDraft d = m_state.emailDraft();
                    (to ? d.to : d.cc) =
                        EmailComposerRules::withAddress(to ? d.to : d.cc, id, address);
                    m_state.setEmailDraft(d);
                });
    }
    connect(m_to, &RecipientField::entryFinished, this, &EmailComposerView::addRecipient);
    connect(m_cc, &RecipientField::entryFinished, this, &EmailComposerView::addCopyRecipient);
    return fields;
}

// The sending account: a picker among several, else the one there is as text.
QWidget* EmailComposerView::buildSender() {
    auto* sender = new QWidget;
    auto* senderLine = new QHBoxLayout(sender);
    senderLine->setContentsMargins(0, 0, 0, 0);
    m_senderPicker = new QComboBox;
    m_senderPicker->setAccessibleName(QStringLiteral("Conta de envio"));
    m_senderPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComposerTokens::picker(m_senderPicker, 12);
    senderLine->addWidget(m_senderPicker);
    ControlLabel::label(m_senderPicker, QStringLiteral("De"));
    m_senderText = TextLook{.pixels = 12, .ink = GlassInk::secondary()}.label();
    m_senderText->setFixedHeight(ComposerTokens::kRowHeight);
    senderLine->addWidget(m_senderText);
    senderLine->addStretch(1);
    connect(m_senderPicker, &QComboBox::activated, this, [this](int index) {
        EmailDraft d = m_state.emailDraft();
        d.from = m_senderPicker->itemData(index).toString();
        m_state.setEmailDraft(d);
    });
    return fieldRow(QStringLiteral("De"), sender);
}

// The Cc row with its divider, coming down from under the "Para" row as it fades in.
QWidget* EmailComposerView::buildCcRow() {
    auto* ccBlock = new QWidget;
    auto* ccLines = new QVBoxLayout(ccBlock);
    ccLines->setContentsMargins(0, 0, 0, 0);
    ccLines->setSpacing(0);
    ccLines->addWidget(new Rule(ComposerTokens::rule()));
    m_cc = new RecipientField(QStringLiteral("Adicionar cópia"));
    m_ccRow = fieldRow(QStringLiteral("Cc"), m_cc);
    ccLines->addWidget(m_ccRow);
    m_ccBox = new RevealBox(ccBlock);
    m_ccMotion = new WidgetTransition(m_ccBox, &Transitions::fade, false);
    m_ccMotion->setOnProgress([box = m_ccBox](double p) { box->setFraction(p); });
    m_ccBox->hide();
    return m_ccBox;
}

// The body's editor, as tall as its text between its least and most height; longer text
// scrolls inside it.
QWidget* EmailComposerView::buildBody() {
    auto* well = new BodyWell;
    m_bodyWell = well;
    auto* layout = new QVBoxLayout(well);
    layout->setContentsMargins(BodyWell::kPadding, BodyWell::kPadding, BodyWell::kPadding,
                               BodyWell::kPadding);
    m_body = new QPlainTextEdit;
    m_body->setAccessibleName(QStringLiteral("Texto do e-mail"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    m_body->setFont(ComposerTokens::font(13));
    m_body->setTabChangesFocus(true);
    m_body->setVerticalScrollBar(new ThinScrollBar(GlassInk::ink()));
    layout->addWidget(m_body);
    well->setEditor(m_body);
    const auto fit = [this, well] {
        const int lines = std::max(1, m_body->document()->lineCount());
        // A line as the editor lays it out, a little taller than the font's spacing says.
        QTextLayout probe(QStringLiteral("Ag"), m_body->font());
        probe.beginLayout();
        QTextLine line = probe.createLine();
        probe.endLayout();
        const double text = lines * line.height();
        const int margin = int(std::ceil(m_body->document()->documentMargin()));
        const int margins = 2 * BodyWell::kPadding + 2 * margin + 2;
        // Where the lines end as the editor lays them out, each paragraph under the last.
        QList<int> ends;
        QAbstractTextDocumentLayout* layout = m_body->document()->documentLayout();
        double top = margin;
        for (QTextBlock b = m_body->document()->firstBlock(); b.isValid(); b = b.next()) {
            const double height = layout->blockBoundingRect(b).height();
            const QTextLayout* lines = b.layout();
            for (int i = 0; lines && i < lines->lineCount(); ++i) {
                const QTextLine l = lines->lineAt(i);
                ends << int(std::ceil(top + l.y() + l.height()));
            }
            top += height;
        }
        // The whole text as laid out, else as its lines would be.
        const int whole = ends.isEmpty() ? int(std::ceil(text)) + margins
                                         : 2 * BodyWell::kPadding + ends.last() + margin + 2;
        well->setText(whole, ends, int(std::ceil(line.height())));
        if (!m_scroll) return;
        m_scroll->updateGeometry();
        m_scroll->fitBody();
    };
    fit();
    connect(m_body->document(), &QTextDocument::contentsChanged, this, fit);
    // A new width wraps the text anew.
    well->setMeasure(fit);
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_body->toPlainText();
        if (text == m_state.emailDraft().body) return;
        EmailDraft d = m_state.emailDraft();
        d.body = text;
        m_state.setEmailDraft(d);
    });
    return well;
}

// Open in the client, the warning, Cancelar and Enviar.
QWidget* EmailComposerView::buildFooter() {
    auto* box = new QWidget;
    auto* footer = new QHBoxLayout(box);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(8);
    m_open = new GlassButton({.title = m_options.alternateLabel,
                              .symbol = QStringLiteral("arrow.up.forward.app"),
                              .focusable = true});
    m_open->setAccessibleName(m_options.alternateLabel);
    connect(m_open, &QAbstractButton::clicked, this, &EmailComposerView::openInClient);
    footer->addWidget(m_open);
    footer->addWidget(buildWarning(), 1);
    m_cancel = new GlassButton(
        {.title = QStringLiteral("Cancelar"), .keyHint = QStringLiteral("esc"), .focusable = true});
    m_cancel->setAccessibleName(QStringLiteral("Cancelar"));
    connect(m_cancel, &QAbstractButton::clicked, this, &EmailComposerView::cancel);
    footer->addWidget(m_cancel);
    m_send = new GlassButton({.title = QStringLiteral("Enviar"),
                              .symbol = QStringLiteral("paperplane.fill"),
                              .keyHint = QStringLiteral("Ctrl+⏎"),
                              .prominent = ComposerTokens::sendGreen(),
                              .symbolFirst = true,
                              .focusable = true});
    m_send->setAccessibleName(QStringLiteral("Enviar"));
    connect(m_send, &QAbstractButton::clicked, this, &EmailComposerView::send);
    footer->addWidget(m_send);
    for (GlassButton* b : {m_open, m_cancel, m_send})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// The warning fades in and out in the room between the buttons.
QWidget* EmailComposerView::buildWarning() {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_warningIcon = new QLabel;
    m_warningIcon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 11,
                                             ComposerTokens::warning(), devicePixelRatioF()));
    line->addWidget(m_warningIcon);
    m_warning = new ElidedLabel;
    m_warning->setFont(ComposerTokens::font(11));
    QPalette ink = m_warning->palette();
    ink.setColor(QPalette::WindowText, ComposerTokens::warning());
    m_warning->setPalette(ink);
    line->addWidget(m_warning, 1);
    m_warningMotion = new WidgetTransition(box, &Transitions::fade, false);
    m_warningIcon->hide();
    m_warning->hide();
    return box;
}

QScrollArea* EmailComposerView::pieceScroll() const {
    return m_scroll;
}

OriginalEmailView* EmailComposerView::original() const {
    return m_original;
}

EmailComposerPresentation EmailComposerView::presentation() const {
    return EmailComposerPresentation::of(EmailComposerInputs::of(m_state, m_askedForCc));
}

void EmailComposerView::refresh() {
    const EmailComposerPresentation p = presentation();
    m_title->setText(p.title);
    m_request->setText(p.request.value_or(QString()));
    m_request->setVisible(p.request.has_value());

    if (p.original && !m_original) {
        m_original = new OriginalEmailView(*p.original);
        m_originalSlot->layout()->addWidget(m_original);
        // One that comes while the card is up fades in.
        auto* arrival = new WidgetTransition(m_original, &Transitions::fade, !m_appeared);
        if (m_appeared) arrival->appear(ComposerMotion::spring(ComposerMotion::Change::original));
    } else if (!p.original && m_original) {
        m_original->deleteLater();
        m_original = nullptr;
    }
    m_originalSlot->setVisible(p.original.has_value());

    // An address field that gives way to its address as text (the address book found it) would
    // hand the keyboard to whatever follows it, a remove button among them.
    QWidget* typing = nullptr;
    for (RecipientChip* chip : m_to->chips() + m_cc->chips())
        if (chip->addressField()->hasFocus()) typing = chip->addressField();
    const QPointer<QWidget> typed(typing);
    m_to->setRecipients(p.to);
    m_to->setPlaceholder(p.toPlaceholder);
    m_cc->setRecipients(p.cc);
    m_cc->setPlaceholder(p.ccPlaceholder);
    if (p.showsCcRow != m_ccMotion->isAppearing()) {
        const SpringSpec spring = ComposerMotion::spring(ComposerMotion::Change::ccRow);
        if (p.showsCcRow) {
            m_ccBox->show();
            if (m_appeared)
                m_ccMotion->appear(spring);
            else
                m_ccMotion->jump(true); // a draft that comes with copies shows them at once
        } else {
            m_ccMotion->disappear(spring, [this] { m_ccBox->hide(); });
        }
    }
    m_ccButton->setVisible(p.showsCcButton);
    orderTabStops();
    if (typing && (!typed || !typed->isVisible())) takeFocus();

    if (m_subject->text() != p.subject) m_subject->setText(p.subject);
    if (m_body->toPlainText() != p.body) m_body->setPlainText(p.body);

    // A warning that goes keeps its last words while it fades.
    if (p.warning) m_warning->setFullText(*p.warning);
    if (p.warning.has_value() != m_warningMotion->isAppearing()) {
        const SpringSpec spring = ComposerMotion::spring(ComposerMotion::Change::warning);
        if (p.warning) {
            m_warningIcon->show();
            m_warning->show();
            if (m_appeared)
                m_warningMotion->appear(spring);
            else
                m_warningMotion->jump(true);
        } else {
            m_warningMotion->disappear(spring, [this] {
                m_warningIcon->hide();
                m_warning->hide();
            });
        }
    }
    m_send->setEnabled(p.canSend);
}

// Tab goes down the card as it reads: the original, the account, each recipient's address and
// remove button, the entry after them (and "Cc" after the Para row's), the subject, the body, and
// the footer's buttons.
void EmailComposerView::orderTabStops() {
    QList<QWidget*> stops;
    if (m_original) stops << m_original;
    stops << m_senderPicker;
    for (RecipientField* field : {m_to, m_cc}) {
        for (RecipientChip* chip : field->chips())
            stops << chip->addressButton() << chip->addressField() << chip->removeButton();
        stops << field->entry();
        if (field == m_to) stops << m_ccButton;
    }
    stops << m_subject << m_body << m_open << m_cancel << m_send;
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// The accounts change apart from the draft: the picker is filled again only then.
void EmailComposerView::refreshAccounts() {
    const EmailComposerPresentation::SenderRow sender = presentation().sender;
    m_senderPicker->clear();
    for (const auto& option : sender.options)
        m_senderPicker->addItem(option.title, option.value);
    m_senderPicker->setCurrentIndex(sender.current);
    m_senderPicker->setVisible(sender.picker);
    m_senderText->setText(sender.text);
    m_senderText->setVisible(!sender.picker);
}

// A field that loses the keyboard as the card goes would hand its half-typed text to a view
// already half torn down: the view stops listening first.
EmailComposerView::~EmailComposerView() {
    disconnect(m_to, nullptr, this, nullptr);
    disconnect(m_cc, nullptr, this, nullptr);
}

void EmailComposerView::addRecipient() {
    const auto r = EmailComposerRules::entered(m_to->entry()->text());
    if (!r) return; // blanks stay in the field
    m_to->entry()->clear();
    EmailDraft d = m_state.emailDraft();
    d.to.push_back(*r);
    m_state.setEmailDraft(d);
    if (!r->isValid())
        detach(lookUp(QPointer<AppState>(&m_state), m_options.lookup, *r),
               QStringLiteral("procurar o e-mail de um destinatário"));
}

void EmailComposerView::addCopyRecipient() {
    const auto r = EmailComposerRules::entered(m_cc->entry()->text());
    m_cc->entry()->clear();
    if (!r) return;
    EmailDraft d = m_state.emailDraft();
    d.cc.push_back(*r);
    m_state.setEmailDraft(d);
}

void EmailComposerView::takeFocus() {
    const auto give = [this](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        m_scroll->ensureWidgetVisible(w);
    };
    const EmailDraft& d = m_state.emailDraft();
    if (d.to.empty()) return give(m_to->entry());
    for (RecipientChip* chip : m_to->chips() + m_cc->chips())
        if (!chip->recipient().isValid()) return give(chip->addressField());
    m_body->setFocus(Qt::OtherFocusReason);
    showBodyStart();
}

// Pieces that scroll show the body's first lines at the foot of their view, with as much
// above them as fits.
void EmailComposerView::showBodyStart() {
    if (QLayout* l = m_scroll->widget()->layout()) l->activate();
    m_scroll->verticalScrollBar()->setValue(0);
    m_scroll->keepBodyStartInView();
}

bool EmailComposerView::keysAccepted() const {
    return !m_options.keysAccepted || m_options.keysAccepted();
}

void EmailComposerView::send() {
    if (!m_state.emailDraft().canSend()) return;
    if (m_options.answering) m_options.answering();
    m_options.controller().resolveConfirmation(true);
}

void EmailComposerView::cancel() {
    if (m_options.answering) m_options.answering();
    m_options.controller().resolveConfirmation(false);
}

void EmailComposerView::openInClient() {
    if (m_options.answering) m_options.answering();
    m_options.controller().resolveAlternate();
}

void EmailComposerView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_appeared) return;
    m_appeared = true;
    // The pieces rise into place one after another.
    for (int i = 0; i < m_entrances.size(); ++i) {
        const auto timing = ComposerMotion::entrance(i);
        m_entrances[i]->appear(timing.spring, timing.delay);
    }
}

void EmailComposerView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (keysAccepted()) cancel();
        return;
    }
    if (isReturn(e)) {
        // Return finishes a field; only Ctrl+Return sends.
        if ((e->modifiers() & Qt::ControlModifier) && keysAccepted()) {
            // A field being typed in is finished first, so what it holds is sent.
            if (QWidget* f = focusWidget()) f->clearFocus();
            send();
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace nolvea

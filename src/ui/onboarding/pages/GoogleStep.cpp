/*
 * Builds the onboarding page that connects Google: a scrolling column with one card for the
 * desktop's Google accounts and one for setting up Drive, Docs and Sheets from an OAuth client
 * file. render is the one place that works out each card's state, swaps the content under each
 * card's header (blurring only when the state changes), updates the header's marks and keeps the
 * credentials-file poll in step. appear starts watching the accounts and resets the email and the
 * recent file; disappear stops that watching and the poll. connectAccount runs the access request
 * detached, and importCredentials installs the Workspace server from the chosen file, keeping any
 * error for the next render.
 */
#include "ui/onboarding/pages/GoogleStep.h"

#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "support/Clock.h"
#include "support/Detached.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/paint/Folha.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/DisclosureAccess.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/InlineMarkdown.h"
#include "ui/kit/widgets/LayoutButton.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/kit/widgets/ThinScrollBar.h"
#include "ui/onboarding/Badge.h"
#include "ui/onboarding/GoogleBadge.h"
#include "ui/onboarding/GoogleStepChevron.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingSymbolLabel.h"
#include "ui/onboarding/PageTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace nolvea {

namespace {

// The services asked for when the Workspace server is installed.
const QStringList kServices{"drive", "docs", "sheets"};

QFont regular(double px) {
    return OnboardingFonts::brand(px, OnboardingFonts::Weight::regular);
}

// A muted 13 px label, used for each card's explanatory lines.
QLabel* note(const QString& text, QWidget* parent) {
    return OnboardingFonts::label(text, regular(13), Brand::suave(), parent);
}

// Room around the Drive header's words for its focus ring; the card's margins give it back.
constexpr int kHeaderPad = 6;
// Google's "G" in the sign-in button.
constexpr int kBadgeSide = 16;

// A card's header row, built into `row`.
void fillHeader(QWidget* row, const QString& title, Badge* badge, QWidget* trailing,
                QMargins margins = {}) {
    // Title, badge, a stretch, then the optional trailing widget; the stretch pushes the trailing
    // widget to the right edge, and badge and trailing are reparented so the row owns them.
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(margins);
    h->setSpacing(8);
    QLabel* t = OnboardingFonts::label(
        title, OnboardingFonts::brand(17, OnboardingFonts::Weight::bold), Brand::tinta(), row);
    t->setWordWrap(false);
    h->addWidget(t);
    badge->setParent(row);
    h->addWidget(badge);
    h->addStretch(1);
    if (trailing) {
        trailing->setParent(row);
        h->addWidget(trailing);
    }
}

// A plain header: no trailing widget and no margins.
QWidget* cardHeader(const QString& title, Badge* badge, QWidget* parent) {
    auto* row = new QWidget(parent);
    fillHeader(row, title, badge, nullptr);
    return row;
}

// One numbered guide step: the number in a bubble, the instruction, its button.
QWidget* driveStepRow(int number, const QString& html, QAbstractButton* action, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // A 22 px square with an 11 px radius, half its side, so it draws as a circle.
    auto* bubble = new QLabel(QString::number(number), row);
    bubble->setFixedSize(22, 22);
    bubble->setAlignment(Qt::AlignCenter);
    bubble->setFont(OnboardingFonts::brand(11, OnboardingFonts::Weight::bold));
    bubble->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 11px; }")
            .arg(Brand::tinta().name()));
    bubble->setAccessibleName(QStringLiteral("Passo %1").arg(number));
    h->addWidget(bubble, 0, Qt::AlignTop);
    auto* text = new QLabel(row);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setFont(regular(13));
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, Brand::tinta2());
    text->setPalette(pal);
    text->setText(html);
    // The accessible name is the HTML reduced to plain text, so markup is not read aloud.
    text->setAccessibleName(QTextDocumentFragment::fromHtml(html).toPlainText());
    h->addWidget(text, 1);
    // The action is reparented to the row, which then owns it.
    action->setParent(row);
    h->addWidget(action, 0, Qt::AlignVCenter);
    return row;
}

// Each card keeps its header; what is under it is replaced with a blur when the card turns to
// another state.
ReplaceTransition* blurSwap(QWidget* box) {
    return new ReplaceTransition(box, Theme::gentle(), Transitions::blurReplace);
}

} // namespace

// google is held by reference and used on every render, so it must outlive the page; mcp is only
// connected to.
GoogleStep::GoogleStep(GoogleConnect& google, MCPManager& mcp, QWidget* parent)
    : OnboardingPage(parent)
    , m_google(google) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(buildTitle(QStringLiteral("Conecte o Google"),
                                 QStringLiteral("Para a Nolvea ler e responder seus e-mails, ver "
                                                "a agenda e achar contatos. Opcional.")));
    // The cards scroll under the title when the open guide, an error and the uv warning need
    // more height than the window gives.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the cards' controls, never to the column around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The body follows the viewport's width, and with the horizontal bar off, long lines wrap
    // instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the scroll bar, so it is created without a parent.
    m_scroll->setVerticalScrollBar(new ThinScrollBar(Brand::tinta()));
    auto* body = new QWidget(m_scroll);
    auto* cards = new QVBoxLayout(body);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    cards->addWidget(buildAccount(body));
    cards->addWidget(buildDrive(body));
    cards->addStretch(1);
    m_scroll->setWidget(body);
    // The window's own ground shows through, as on the other pages.
    body->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    watchServices(mcp);
    // On this first render both content pointers are null, so neither card starts a blur.
    render();
}

// The desktop's Google accounts: the header, and below it what their state asks for.
QWidget* GoogleStep::buildAccount(QWidget* body) {
    auto* account = new Folha(16, 14, false, body);
    auto* accountColumn = new QVBoxLayout(account);
    accountColumn->setContentsMargins(16, 16, 16, 16);
    accountColumn->setSpacing(12);
    accountColumn->addWidget(
        cardHeader(QStringLiteral("Gmail, Agenda e Contatos"),
                   new Badge(QStringLiteral("Recomendado · 30 s"), Brand::roxoTexto()), account));
    auto* accountBox = new QWidget(account);
    // Holds exactly one content widget at a time; render swaps it.
    m_accountSlot = new QVBoxLayout(accountBox);
    m_accountSlot->setContentsMargins(0, 0, 0, 0);
    accountColumn->addWidget(accountBox);
    // The transition is attached to the box under the header, so the header stays still while the
    // content changes.
    m_accountChange = blurSwap(accountBox);
    return account;
}

// Drive, Docs and Sheets: a header that opens the guide, and below it the guide or what was
// set up.
QWidget* GoogleStep::buildDrive(QWidget* body) {
    auto* drive = new Folha(16, 14, false, body);
    auto* driveColumn = new QVBoxLayout(drive);
    // The header reaches into the margins by its pad, so its words line up with the other
    // card's and its ring has room.
    driveColumn->setContentsMargins(16 - kHeaderPad, 16 - kHeaderPad, 16 - kHeaderPad, 16);
    // 6 of spacing plus the header's 6 bottom pad give the same 12 between header and content as
    // the account card has.
    driveColumn->setSpacing(12 - kHeaderPad);
    // Created without a parent; fillHeader reparents it into the header.
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(8);
    m_configured = new OnboardingSymbolLabel(
        QStringLiteral("checkmark.circle.fill"), Brand::verde(), QStringLiteral("Configurado"),
        {.font = OnboardingFonts::brand(13, OnboardingFonts::Weight::semibold),
         .color = Brand::verde(),
         .symbolSide = 13},
        trailing);
    m_configured->textLabel()->setWordWrap(false);
    trailingRow->addWidget(m_configured);
    m_chevron = new GoogleStepChevron(trailing);
    trailingRow->addWidget(m_chevron);
    // One button from edge to edge; the keyboard's ring goes around it (a click leaves none).
    m_driveHeader = new LayoutButton(drive);
    m_driveHeader->setCursor(Qt::PointingHandCursor);
    m_driveHeader->setFocusPolicy(Qt::TabFocus);
    FocusRing::setCorner(m_driveHeader, 8);
    // Marked closed at the start; render keeps it in step with showsDriveSteps.
    DisclosureAccess::mark(m_driveHeader, false);
    m_driveHeader->setAccessibleName(QStringLiteral("Drive, Docs e Planilhas"));
    fillHeader(m_driveHeader, QStringLiteral("Drive, Docs e Planilhas"),
               new Badge(QStringLiteral("Opcional · 5 min"), Brand::suave()), trailing,
               QMargins(kHeaderPad, kHeaderPad, kHeaderPad, kHeaderPad));
    // Each click flips m_showDrive and renders; while a server is configured the Drive card stays
    // on its configured note whatever m_showDrive is.
    connect(m_driveHeader, &QAbstractButton::clicked, this, [this] { setShowDrive(!m_showDrive); });
    driveColumn->addWidget(m_driveHeader);
    auto* driveBox = new QWidget(drive);
    m_driveSlot = new QVBoxLayout(driveBox);
    // The slot's side margins match the header's pad, so the content lines up with the header's
    // words.
    m_driveSlot->setContentsMargins(kHeaderPad, 0, kHeaderPad, 0);
    driveColumn->addWidget(driveBox);
    m_driveChange = blurSwap(driveBox);
    return drive;
}

void GoogleStep::watchServices(MCPManager& mcp) {
    // An empty email is filled from the first account, and a typed address is kept.
    connect(&m_google, &GoogleConnect::macAccountsChanged, this, [this] {
        if (m_email.isEmpty() && !m_google.macAccounts().isEmpty())
            m_email = m_google.macAccounts().first();
        render();
    });
    connect(&m_google, &GoogleConnect::hasUnnamedAccountChanged, this, &GoogleStep::render);
    connect(&m_google, &GoogleConnect::calendarAccessChanged, this, &GoogleStep::render);
    connect(&m_google, &GoogleConnect::accountSettingsChanged, this, &GoogleStep::render);
    connect(&mcp, &MCPManager::serversChanged, this, &GoogleStep::render);
}

GoogleStep::~GoogleStep() {
    leaveScreen();
}

// The guide shows only while it is opened and no Workspace server exists yet.
bool GoogleStep::showsDriveSteps() const {
    return m_showDrive && !m_google.workspaceServer();
}

void GoogleStep::setShowDrive(bool show) {
    m_showDrive = show;
    render();
}

void GoogleStep::setEmail(const QString& email) {
    m_email = email;
    render();
}

// Each showing resets the email to the first account, or empty if none, dropping any typed
// address, and looks for a recent credentials file again.
void GoogleStep::appear() {
    m_google.startWatching();
    m_recentFile = GoogleConnect::recentCredentialsFile();
    m_email = m_google.macAccounts().isEmpty() ? QString() : m_google.macAccounts().first();
    render();
}

void GoogleStep::disappear() {
    m_google.stopWatching();
    // Dropping the poll and its flag lets the next showing start a fresh watch.
    m_fileWatch.reset();
    m_watchedThisShowing = false;
}

void GoogleStep::updateFileWatch() {
    // Off screen or with the steps hidden, the poll stops and the flag clears, so showing the
    // steps again starts a new watch.
    if (!isOnScreen() || !showsDriveSteps()) {
        m_fileWatch.reset();
        m_watchedThisShowing = false;
        return;
    }
    // One watch a showing of the steps: it ends once a file is there, and a file refused
    // later is not offered again until the steps are shown anew.
    if (m_watchedThisShowing) return;
    m_watchedThisShowing = true;
    // A file already known needs no poll, but the flag stays set for this showing.
    if (m_recentFile) return;
    // A check runs on the kFileWatch interval of 2000 ms; once a file is found the timer is
    // dropped and render names the file in step 3.
    m_fileWatch = Clock::shared().schedule(kFileWatch, true, [this] {
        if (!m_recentFile) m_recentFile = GoogleConnect::recentCredentialsFile();
        if (m_recentFile) {
            m_fileWatch.reset();
            render();
        }
    });
}

// m_connecting makes the waiting line appear on the render below and stay on later renders.
void GoogleStep::connectAccount() {
    m_connecting = true;
    render();
    // A guarded pointer, because the page can be destroyed while the request is awaited.
    QPointer<GoogleStep> self(this);
    GoogleConnect* google = &m_google;
    // self and google are passed as coroutine parameters, not captures, so they live in the
    // coroutine's frame after the temporary lambda is gone.
    detach(
        [](QPointer<GoogleStep> self, GoogleConnect* google) -> QCoro::Task<> {
            co_await google->requestAccess();
            // Watching is resumed only if the page still exists and is on screen.
            if (!self || !self->isOnScreen()) co_return;
            google->startWatching();
        }(self, google),
        QStringLiteral("Conexão da conta Google"));
}

// A known recent file is used directly, otherwise the person picks one; cancelling returns without
// a render.
void GoogleStep::importCredentials() {
    std::optional<QString> file =
        m_recentFile ? m_recentFile : GoogleConnect::pickCredentialsFile();
    if (!file) return;
    try {
        const auto credentials = GoogleConnect::credentials(*file);
        const QString email = OnboardingFlow::trimmedName(m_email);
        // An error from installWorkspace is shown; none clears the earlier error.
        if (auto error = GoogleConnect::installWorkspace(email, credentials, kServices)) {
            m_driveError = error->message();
        } else {
            m_driveError.reset();
        }
    } catch (const GoogleConnect::ImportError& e) {
        m_driveError = e.message();
        m_recentFile.reset();
    }
    render();
}

void GoogleStep::render() {
    const bool configured = m_google.workspaceServer() != nullptr;
    const bool accountsKnown = !m_google.macAccounts().isEmpty() || m_google.hasUnnamedAccount();
    // 0: no account store; 1: accounts known; 2: a store but no account, so the sign-in button is
    // offered.
    const int accountState = !m_google.hasAccountStore() ? 0 : accountsKnown ? 1 : 2;
    // 0: configured; 1: guide open; 2: guide closed. Opening the header on an unconfigured card
    // goes from 2 to 1 and blurs.
    const int driveState = configured ? 0 : m_showDrive ? 1 : 2;
    // The old content is hidden at once, so it is not drawn under the new content before its
    // deferred deletion.
    auto replace = [](QVBoxLayout* slot, QWidget*& current, QWidget* next) {
        if (current) {
            current->hide();
            current->deleteLater();
        }
        current = next;
        slot->addWidget(next);
    };
    // Only a change of state blurs; new details of the same state (a file found, an error)
    // are simply shown.
    if (m_accountContent && accountState == m_accountState && m_waiting &&
        m_accountContent->isAncestorOf(m_waiting)) {
        // Still waiting for the account: only the waiting line changes, and the button that
        // was pressed keeps the keyboard.
        showWaiting();
    } else {
        // A blur runs only on a real change of state and only once content exists, so the first
        // render swaps without one.
        if (m_accountContent && accountState != m_accountState) m_accountChange->aboutToChange();
        m_accountState = accountState;
        replace(m_accountSlot, m_accountContent, accountCard());
    }
    // The Drive content is rebuilt on every render, with a blur only when its state changes.
    if (m_driveContent && driveState != m_driveState) m_driveChange->aboutToChange();
    m_driveState = driveState;
    replace(m_driveSlot, m_driveContent, driveCard());

    // The checkmark shows when configured, the chevron otherwise, and the chevron is open only
    // while the guide is open.
    m_configured->setVisible(configured);
    m_chevron->setVisible(!configured);
    m_chevron->setOpen(!configured && m_showDrive);
    DisclosureAccess::setOpen(m_driveHeader, showsDriveSteps());
    updateFileWatch();
}

// The waiting pointers are cleared first, so they refer only to controls of this card's sign-in
// branch.
QWidget* GoogleStep::accountCard() {
    m_waiting = nullptr;
    m_waitingRow = nullptr;
    auto* card = new QWidget;
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    const QStringList accounts = m_google.macAccounts();
    // The three branches match accountState's 0, 1 and 2.
    if (!m_google.hasAccountStore()) {
        v->addWidget(note(QStringLiteral("Este computador não tem contas de calendário do sistema "
                                         "para a Nolvea usar. Para o Google, configure Drive, Docs "
                                         "e Planilhas abaixo."),
                          card));
    } else if (!accounts.isEmpty() || m_google.hasUnnamedAccount()) {
        const QFont semibold = OnboardingFonts::brand(14, OnboardingFonts::Weight::semibold);
        // With only an unnamed account known, one generic "Conta Google" line is shown.
        for (const QString& a :
             accounts.isEmpty() ? QStringList{QStringLiteral("Conta Google")} : accounts)
            v->addWidget(new OnboardingSymbolLabel(
                QStringLiteral("checkmark.circle.fill"), Brand::verde(), a,
                {.font = semibold, .color = Brand::verde(), .symbolSide = 14}, card));
        v->addWidget(note(QStringLiteral("Pronto: a Nolvea usa o e-mail, a agenda e os contatos "
                                         "deste computador com essa conta."),
                          card));
    } else {
        v->addWidget(
            note(QStringLiteral("Entre com o Google nas contas on-line do sistema, com o "
                                "login oficial do Google. Sem chaves, sem configurar nada."),
                 card));
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* button = new SiteButton(QStringLiteral("Entrar com o Google"),
                                      SiteKit::Kind::secondary, SiteKit::Size::regular, card);
        button->setIcon(GoogleBadge::icon(kBadgeSide, true));
        button->setIconSize(QSize(kBadgeSide, kBadgeSide));
        button->setAccessibleName(QStringLiteral("Entrar com o Google"));
        connect(button, &QAbstractButton::clicked, this, &GoogleStep::connectAccount);
        row->addWidget(button);
        // Held through QPointer, so it becomes null when this card is deleted.
        m_waiting = OnboardingFonts::label({}, regular(12), Brand::suave(), card);
        row->addWidget(m_waiting, 1);
        row->addStretch(1);
        m_waitingRow = row;
        v->addLayout(row);
        showWaiting();
    }
    return card;
}

// The text follows the current calendar access, whether account settings are missing, and whether
// they were opened.
void GoogleStep::showWaiting() {
    m_waiting->setText(PageTexts::waitingText(
        m_google.calendarAccess() == GoogleConnect::Authorization::fullAccess,
        m_google.accountSettingsMissing(), m_google.accountSettingsOpened()));
    // The line shows only after connectAccount set m_connecting; the trailing stretch at index 2
    // (after the button at 0 and the line at 1) then drops to 0 so the line's own factor 1 takes
    // the spare room.
    m_waiting->setVisible(m_connecting);
    // The line takes the room beside the button while it shows.
    m_waitingRow->setStretch(2, m_connecting ? 0 : 1);
}

// The three branches match driveState's 0, 1 and 2.
QWidget* GoogleStep::driveCard() {
    auto* card = new QWidget;
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    if (m_google.workspaceServer())
        v->addWidget(note(QStringLiteral("Na primeira vez que você pedir algo do Drive, o login do "
                                         "Google abre no navegador."),
                          card));
    else if (m_showDrive)
        v->addWidget(driveSteps());
    else
        v->addWidget(note(QStringLiteral("Precisa de uma credencial gratuita do Google Cloud, só "
                                         "sua. A gente te guia."),
                          card));
    return card;
}

QWidget* GoogleStep::driveSteps() {
    auto* steps = new QWidget;
    auto* v = new QVBoxLayout(steps);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* enable = SiteButton::small(QStringLiteral("Ativar APIs"));
    connect(enable, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(GoogleConnect::enableAPIsURL); });
    v->addWidget(driveStepRow(
        1,
        InlineMarkdown::toHtml(QStringLiteral(
            "Ative as APIs do Drive, Docs e Planilhas (crie um projeto se o Google pedir).")),
        enable, steps));
    auto* console = SiteButton::small(QStringLiteral("Abrir Credenciais"));
    connect(console, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(GoogleConnect::cloudConsoleURL); });
    v->addWidget(driveStepRow(
        2,
        InlineMarkdown::toHtml(QStringLiteral(
            "Em Credenciais › Criar › ID do cliente OAuth › **App para computador**. Se pedir, "
            "configure a tela de consentimento (Externo, seu e-mail como testador). Depois, "
            "**Baixar JSON**.")),
        console, steps));
    // Only the file's name, not its path, is shown in step 3.
    const std::optional<QString> name =
        m_recentFile ? std::optional(QFileInfo(*m_recentFile).fileName()) : std::nullopt;
    // The label depends on whether a file is known; the button is enabled only while canImport
    // accepts the email.
    auto* import = SiteButton::small(PageTexts::credentialsButton(m_recentFile.has_value()));
    import->setEnabled(PageTexts::canImport(m_email));
    connect(import, &QAbstractButton::clicked, this, &GoogleStep::importCredentials);
    v->addWidget(
        driveStepRow(3, InlineMarkdown::toHtml(PageTexts::credentialsStep(name)), import, steps));
    // The email field appears only when no desktop account supplies an address.
    if (m_google.macAccounts().isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(OnboardingFonts::label(QStringLiteral("Sua conta Google"),
                                              OnboardingFonts::system(12, QFont::Medium),
                                              Brand::tinta(), steps));
        auto* field = new QLineEdit(m_email, steps);
        field->setPlaceholderText(QStringLiteral("marina.souza@gmail.com"));
        field->setAccessibleName(QStringLiteral("Sua conta Google"));
        field->setFixedWidth(220);
        // textEdited fires on the person's edits only; the email and button update without a
        // render, so the field is not rebuilt while typing.
        connect(field, &QLineEdit::textEdited, this, [this, import](const QString& text) {
            m_email = text;
            import->setEnabled(PageTexts::canImport(m_email));
        });
        row->addWidget(field);
        row->addStretch(1);
        v->addLayout(row);
    }
    // An error stays under the steps until a successful install clears it.
    if (m_driveError)
        v->addWidget(OnboardingFonts::label(*m_driveError, regular(12), Brand::erro(), steps));
    if (!GoogleConnect::hasUVX()) {
        QLabel* uv = OnboardingFonts::label(
            QStringLiteral(
                "Precisa do uv instalado: no Terminal, sudo apt install pipx && pipx install uv"),
            OnboardingFonts::system(11, QFont::Normal), Brand::erro(), steps);
        // Selectable, so the command can be copied.
        uv->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(uv);
    }
    return steps;
}

} // namespace nolvea

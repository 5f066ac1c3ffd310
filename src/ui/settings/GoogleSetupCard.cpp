/*
 * A settings card that collects a Google account, an OAuth client id and secret, and a set of
 * Workspace services, then installs them as the "google" MCP server. m_selected holds the chosen
 * service ids. The tiles, the token estimate, the missing-requirement line and the save button's
 * enabled state are all recomputed from it and from the three fields by showForm, which runs after
 * every edit, toggle, import, load and save. The saved entry is read back once, on the first show
 * the application makes. showInstalled rebuilds the header and the button label whenever the
 * manager reports a change in its servers.
 */
#include "ui/settings/GoogleSetupCard.h"

#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "support/Error.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SheetLooks.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/DisclosureButton.h"
#include "ui/settings/GoogleSetupRules.h"
#include "ui/settings/IntegrationsPresentation.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace nolvea {

namespace {

const QColor kOrange(0xE8, 0x7A, 0x00);

// The label is two pixels wider and taller than the requested side and scales its pixmap to fill
// it.
QLabel* symbolLabel(const QString& symbol, int side, const QColor& color) {
    auto* l = new QLabel;
    l->setPixmap(Symbols::pixmap(symbol, side, color, 2));
    l->setFixedSize(side + 2, side + 2);
    l->setScaledContents(true);
    return l;
}

// A checkable tile for one service: its icon, title, cost badge and optional note sit in a layout,
// and the rounded background and the check icon follow the checked state.
class ServiceTile : public QAbstractButton {
public:
    explicit ServiceTile(const GoogleSetupRules::Service& service) {
        setCheckable(true);
        // A button's width never goes below its wish: the tile's note wraps instead, so two
        // tiles share a row of the card whatever their notes say.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // With height-for-width, a note that wraps in a narrow tile makes the tile taller instead
        // of cutting the text off.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(service.title);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        m_check = new QLabel;
        m_check->setFixedSize(14, 14);
        row->addWidget(m_check, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(5);
        head->addWidget(symbolLabel(service.symbol, 10, Brand::tinta2()));
        head->addWidget(SettingsText::label(
            service.title, SettingsText::systemFont(12, QFont::DemiBold), Brand::tinta()));
        auto* cost = SettingsText::label(GoogleSetupRules::badge(service.tokens),
                                         SettingsText::systemFont(9), Brand::chuva());
        cost->setWordWrap(false);
        head->addWidget(cost);
        head->addStretch(1);
        texts->addLayout(head);
        if (service.note)
            texts->addWidget(
                SettingsText::label(*service.note, SettingsText::systemFont(10), Brand::suave()));
        row->addLayout(texts, 1);
        // Every child added above ignores the mouse, so a click anywhere on the tile reaches the
        // button and toggles it; a child added after this loop would catch clicks itself.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Each toggled signal redraws the check icon; the direct call below draws it once at
        // construction, since no toggle has happened yet.
        connect(this, &QAbstractButton::toggled, this, [this] { showCheck(); });
        showCheck();
    }

    // Sizes are taken from the tile's own layout, so the tile is as large as its texts need;
    // totalHeightForWidth includes the layout's 8-pixel margins.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // The background comes from SheetLooks with the checked flag, so a checked tile gets a
    // different sheet; the child labels paint on top of it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        RoundedSheet::paint(p, QRectF(rect()), SheetLooks::folhaFundo(12, isChecked()));
    }

private:
    void showCheck() {
        m_check->setPixmap(
            isChecked()
                ? Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 14, Brand::tinta(), 2)
                : Symbols::pixmap(QStringLiteral("circle"), 14, Brand::chuva(), 2));
        m_check->setScaledContents(true);
    }

    QLabel* m_check;
};

// Every form field has the same fixed width of 260 pixels; the accessible name repeats the row's
// label.
QLineEdit* formField(const QString& placeholder, const QString& name) {
    auto* f = new QLineEdit;
    f->setFixedWidth(260);
    f->setPlaceholderText(placeholder);
    f->setAccessibleName(name);
    return f;
}

} // namespace

// The build calls run in the order the rows appear in the card: header, steps, divider, import,
// fields, services, actions. showInstalled and showForm come last because they touch widgets that
// every builder creates. m_selected starts with the default services and is replaced only if load
// finds a saved entry.
GoogleSetupCard::GoogleSetupCard(MCPManager& manager, GoogleConnect& google, QWidget* parent)
    : SettingsCard(QStringLiteral("Google (Drive, Docs, Planilhas, Gmail, Agenda)"),
                   QStringLiteral("Servidor comunitário workspace-mcp, rodando no seu computador "
                                  "via uvx. O login é feito no navegador na primeira vez que você "
                                  "usar, e os tokens ficam em ~/.google_workspace_mcp."),
                   parent)
    , m_manager(manager)
    , m_google(google)
    , m_selected(GoogleSetupRules::defaultSelection()) {
    buildHeader();
    add(stepsBox());
    addDivider();
    buildImport();
    buildFields();
    buildServices();
    buildActions();

    // Only the header and the button label follow server changes; the fields and the selection are
    // left as they are.
    connect(&manager, &MCPManager::serversChanged, this, &GoogleSetupCard::showInstalled);
    showInstalled();
    showForm();
}

// The account already connected, shown once the server is installed.
void GoogleSetupCard::buildHeader() {
    // Hidden until showInstalled finds an installed "google" server, which also fills in its text.
    m_header = new QWidget;
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addWidget(symbolLabel(QStringLiteral("checkmark.seal.fill"), 14, Brand::verde()));
    m_headerText =
        SettingsText::label({}, SettingsText::systemFont(13, QFont::DemiBold), Brand::tinta());
    header->addWidget(m_headerText, 1);
    add(m_header);
    m_headerDivider = SettingsText::divider();
    add(m_headerDivider);
}

// The OAuth client read from the file the Google console gives.
void GoogleSetupCard::buildImport() {
    // Pressing the button opens the file picker through importJSON; m_importInfo is filled by
    // showForm with either a hint or the last import error.
    auto* importRow = new QWidget;
    auto* ih = new QHBoxLayout(importRow);
    ih->setContentsMargins(0, 0, 0, 0);
    ih->setSpacing(10);
    auto* import = new SiteButton(QStringLiteral("Importar arquivo .json"),
                                  SiteKit::Kind::secondary, SiteKit::Size::small);
    import->setAccessibleName(import->text());
    import->setSymbol(QStringLiteral("square.and.arrow.down"));
    connect(import, &QAbstractButton::clicked, this, &GoogleSetupCard::importJSON);
    ih->addWidget(import);
    m_importInfo = SettingsText::label({}, SettingsText::systemFont(11), Brand::suave());
    ih->addWidget(m_importInfo, 1);
    add(importRow);
}

// The account and the OAuth client, typed or imported.
void GoogleSetupCard::buildFields() {
    m_email = formField(QStringLiteral("voce@gmail.com"), QStringLiteral("Sua conta Google"));
    // The placeholder ends with the same suffix that GoogleSetupRules::missing requires of a valid
    // id.
    m_clientID = formField(QStringLiteral("…") + GoogleSetupRules::clientIDSuffix(),
                           QStringLiteral("ID do cliente OAuth"));
    m_secret = formField(QStringLiteral("GOCSPX-…"), QStringLiteral("Chave secreta do cliente"));
    m_secret->setEchoMode(QLineEdit::Password);
    add(new SettingRow(QStringLiteral("Sua conta Google"), std::nullopt, m_email));
    add(new SettingRow(QStringLiteral("ID do cliente OAuth"), std::nullopt, m_clientID));
    add(new SettingRow(QStringLiteral("Chave secreta do cliente"), std::nullopt, m_secret));
    // Every keystroke in any of the three fields reruns showForm, so the missing message and the
    // save button's state follow the typing.
    for (QLineEdit* f : {m_email, m_clientID, m_secret})
        connect(f, &QLineEdit::textChanged, this, &GoogleSetupCard::showForm);
}

// The services offered as tools.
void GoogleSetupCard::buildServices() {
    addDivider();
    add(SettingsText::label(QStringLiteral("Serviços"),
                            SettingsText::systemFont(12, QFont::DemiBold), Brand::tinta()));
    add(servicesGrid());
}

// What the chosen services add to the agent's prompt, what is still missing, and the button.
void GoogleSetupCard::buildActions() {
    // The footer's speed icon, estimate and missing line get their contents from showForm; the
    // save button's text comes from showInstalled.
    auto* footer = new QWidget;
    auto* fh = new QHBoxLayout(footer);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->setSpacing(8);
    m_speed = new QLabel;
    m_speed->setFixedSize(14, 14);
    m_speed->setScaledContents(true);
    fh->addWidget(m_speed);
    m_estimate = SettingsText::label({}, SettingsText::systemFont(11), Brand::suave());
    fh->addWidget(m_estimate, 1);
    m_missing = SettingsText::label({}, SettingsText::systemFont(11), kOrange);
    m_missing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fh->addWidget(m_missing, 1);
    m_save = new SiteButton(QStringLiteral("Conectar Google"), SiteKit::Kind::primary,
                            SiteKit::Size::small);
    connect(m_save, &QAbstractButton::clicked, this, &GoogleSetupCard::save);
    fh->addWidget(m_save);
    add(footer);
}

QWidget* GoogleSetupCard::stepsBox() {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // The steps start hidden, and the disclosure's openChanged signal sets their visibility
    // directly, so opening and closing needs no handler in the card.
    auto* disclosure =
        new DisclosureButton(QStringLiteral("Como criar as credenciais (5 minutos)"));
    disclosure->setFont(SettingsText::systemFont(12, QFont::Medium));
    v->addWidget(disclosure);
    QWidget* steps = credentialSteps();
    steps->setVisible(false);
    v->addWidget(steps);
    connect(disclosure, &DisclosureButton::openChanged, steps, &QWidget::setVisible);
    return box;
}

// The numbered steps to make the credentials, a tip, and the way to the console.
QWidget* GoogleSetupCard::credentialSteps() {
    auto* steps = new QWidget;
    auto* sv = new QVBoxLayout(steps);
    sv->setContentsMargins(0, 6, 0, 0);
    sv->setSpacing(8);
    const QStringList texts{
        QStringLiteral("Crie um projeto (grátis) no Google Cloud Console."),
        QStringLiteral("Em APIs e serviços › Biblioteca, ative as APIs dos serviços que marcar "
                       "abaixo (Drive, Docs, Sheets, Tasks, Gmail, Calendar, People)."),
        QStringLiteral("Em Tela de consentimento OAuth: tipo Externo, adicione seu e-mail como "
                       "usuário de teste."),
        QStringLiteral("Em Credenciais › Criar credenciais › ID do cliente OAuth, escolha "
                       "Aplicativo para computador (Desktop app)."),
        QStringLiteral("Baixe o .json da credencial e clique em Importar arquivo .json (ou cole o "
                       "ID e a chave aqui embaixo)."),
    };
    // Each step gets a badge numbered from one (index 0 shows "1"); an 18-pixel square with a
    // 9-pixel radius is drawn as a circle.
    for (int i = 0; i < texts.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* number = SettingsText::label(QString::number(i + 1),
                                           SettingsText::systemFont(10, QFont::Bold), Qt::white);
        number->setFixedSize(18, 18);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(
            QStringLiteral("background:%1;border-radius:9px;").arg(Brand::tinta().name()));
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(SettingsText::label(texts[i], SettingsText::systemFont(12), Brand::tinta()),
                       1);
        sv->addLayout(row);
    }
    sv->addWidget(SettingsText::label(
        QStringLiteral("Dica: no modo Teste, o Google pede login de novo a cada 7 dias. Para "
                       "evitar, publique o app (Publicar app); por ser só seu, ele mostra o aviso "
                       "de \"app não verificado\" uma vez — é só continuar."),
        SettingsText::systemFont(11), Brand::suave()));
    auto* console = new SiteButton(QStringLiteral("Abrir Google Cloud Console"),
                                   SiteKit::Kind::secondary, SiteKit::Size::small);
    console->setAccessibleName(console->text());
    console->setSymbol(QStringLiteral("arrow.up.forward.app"));
    connect(console, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(GoogleConnect::cloudConsoleURL); });
    sv->addWidget(console, 0, Qt::AlignLeft);
    return steps;
}

// The tiles are laid out two to a row in table order: service i goes to row i / 2 and column i %
// 2, so the seven services fill rows 0 to 3, and the last row has only one tile, in column 0.
// m_tiles keeps the same order, and showForm matches m_tiles[i] to services()[i]. The two equal
// column stretches split the width in half.
QWidget* GoogleSetupCard::servicesGrid() {
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(8);
    int i = 0;
    for (const auto& service : GoogleSetupRules::services()) {
        auto* tile = new ServiceTile(service);
        tile->setChecked(m_selected.contains(service.id));
        const QString id = service.id;
        // The connection is to clicked rather than toggled, so the setChecked calls in showForm do
        // not reach toggleService. On a click the tile has already flipped itself, and
        // toggleService flips the set to match.
        connect(tile, &QAbstractButton::clicked, this, [this, id] { toggleService(id); });
        m_tiles << tile;
        g->addWidget(tile, i / 2, i % 2);
        ++i;
    }
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    return grid;
}

// Flips one id in or out of the selection and reruns showForm, which brings the tiles back in
// line; it can be called without a click.
void GoogleSetupCard::toggleService(const QString& id) {
    if (m_selected.contains(id))
        m_selected.remove(id);
    else
        m_selected.insert(id);
    showForm();
}

void GoogleSetupCard::showEvent(QShowEvent* e) {
    SettingsCard::showEvent(e);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only a show made by the application triggers load, and load's own flag keeps it to
    // one run.
    if (!e->spontaneous()) load();
}

void GoogleSetupCard::load() {
    // The flag is set before the lookup, so a card that found no server never looks again, even
    // after a later save installs one.
    if (m_loaded) return;
    m_loaded = true;
    const MCPManager::Server* installed = m_manager.server(QStringLiteral("google"));
    if (!installed) return;
    // The current selection is passed along so that an entry without a --tools list keeps the
    // default services.
    const auto form = GoogleSetupRules::loaded(installed->config, m_selected);
    m_email->setText(form.email);
    m_clientID->setText(form.clientID);
    m_secret->setText(form.clientSecret);
    m_selected = form.selected;
    // Setting each field already ran showForm through textChanged; this last call is needed
    // because the selection changed only after those calls.
    showForm();
}

void GoogleSetupCard::save() {
    // The id, secret and email are trimmed before installation, matching the trimmed checks in
    // GoogleSetupRules::missing.
    GoogleConnect::Credentials credentials{m_clientID->text().trimmed(),
                                           m_secret->text().trimmed()};
    const auto error =
        GoogleConnect::installWorkspace(m_email->text().trimmed(), credentials,
                                        GoogleSetupRules::selectedIDs(m_selected), m_manager);
    // A failed install keeps its message until the next save; a successful one clears it. showForm
    // displays it only while nothing else is missing.
    m_saveError = error ? std::optional<QString>(error->message()) : std::nullopt;
    showForm();
}

void GoogleSetupCard::importJSON() {
    const auto path = GoogleConnect::pickCredentialsFile();
    // Cancelling the picker leaves the fields and any earlier import error as they were.
    if (!path) return;
    try {
        const auto credentials = GoogleConnect::credentials(*path);
        m_clientID->setText(credentials.clientID);
        m_secret->setText(credentials.clientSecret);
        m_importError.reset();
    } catch (const std::exception& e) {
        // A file that cannot be read leaves the id and secret untouched and shows the described
        // error in place of the import hint.
        m_importError = describe(e);
    }
    // Whether or not the import succeeded, an empty email is filled with the first account the
    // system reports; an email that is already typed is kept.
    if (m_email->text().isEmpty()) {
        const QStringList accounts = m_google.macAccounts();
        if (!accounts.isEmpty()) m_email->setText(accounts.first());
    }
    // Needed even after the setText calls, because a change to m_importError alone sends no
    // textChanged signal.
    showForm();
}

void GoogleSetupCard::showInstalled() {
    const MCPManager::Server* installed = m_manager.server(QStringLiteral("google"));
    // The header and its divider appear only while a "google" server exists, and the button then
    // reads "Salvar alterações" instead of "Conectar Google".
    m_header->setVisible(installed);
    m_headerDivider->setVisible(installed);
    if (installed) {
        m_headerText->setText(IntegrationsPresentation::googleHeader(*installed));
        m_headerText->setAccessibleName(m_headerText->text());
    }
    m_save->setText(installed ? QStringLiteral("Salvar alterações")
                              : QStringLiteral("Conectar Google"));
    m_save->setAccessibleName(m_save->text());
}

void GoogleSetupCard::showForm() {
    for (int i = 0; i < m_tiles.size(); ++i) {
        // Each tile's signals are blocked while its checked state is set from m_selected; the
        // index into services() relies on servicesGrid having built m_tiles in table order.
        const QSignalBlocker block(m_tiles[i]);
        m_tiles[i]->setChecked(m_selected.contains(GoogleSetupRules::services()[size_t(i)].id));
    }
    const int tokens = GoogleSetupRules::totalTokens(m_selected);
    // The default selection costs 3500 + 2000 + 1400 = 6900 tokens, which is within the 7000
    // limit, so it shows the green hare. Adding Tarefas raises it to 8200 and shows the orange
    // tortoise.
    const bool light = tokens <= GoogleSetupRules::kLightPrompt;
    m_speed->setPixmap(
        Symbols::pixmap(light ? QStringLiteral("hare.fill") : QStringLiteral("tortoise.fill"), 14,
                        light ? Brand::verde() : kOrange, 2));
    m_estimate->setText(GoogleSetupRules::estimate(tokens));
    const auto missing = GoogleSetupRules::missing(
        {m_email->text(), m_clientID->text(), m_secret->text(), m_selected});
    // A save that could not write the file says so where the form's gaps show.
    const std::optional<QString> shown = missing ? missing : m_saveError;
    m_missing->setText(shown.value_or(QString()));
    QPalette p = m_missing->palette();
    p.setColor(QPalette::WindowText, missing ? kOrange : Brand::erro());
    m_missing->setPalette(p);
    m_missing->setVisible(shown.has_value());
    // Saving is blocked only by missing requirements; a shown save error still allows a retry.
    m_save->setEnabled(!missing);
    // An import error replaces the hint, in the error colour, until a successful import resets it.
    if (m_importError) {
        m_importInfo->setText(*m_importError);
        QPalette ip = m_importInfo->palette();
        ip.setColor(QPalette::WindowText, Brand::erro());
        m_importInfo->setPalette(ip);
    } else {
        m_importInfo->setText(QStringLiteral("Preenche o ID e a chave a partir do "
                                             "client_secret_….json"));
        QPalette ip = m_importInfo->palette();
        ip.setColor(QPalette::WindowText, Brand::suave());
        m_importInfo->setPalette(ip);
    }
}

} // namespace nolvea

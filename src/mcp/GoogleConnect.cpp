/*
 * The class finds Google accounts in the desktop calendar store, reads an OAuth client file, and
 * builds and installs the "google" MCP server entry. `refresh` reads the authorization state. With
 * full access it also scans the store's Exchange and CalDAV sources that look like Google, taking
 * the first address-like text from each source. Each observed value emits its change signal only
 * when it really differs. Watching pairs a repeating timer with a store observer that is
 * registered once and kept, so `stopWatching` stops only the timer. The static helpers at the end
 * read files and build configs without touching instance state.
 */
#include "mcp/GoogleConnect.h"

#include "platform/AccountSettings.h"
#include "platform/FilePicker.h"
#include "platform/Platform.h"
#include "support/Clock.h"
#include "support/json/JSONValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

namespace nolvea {

namespace {

// `credentials` rejects any client id that does not end with this suffix.
const QString kClientIDSuffix = QStringLiteral(".apps.googleusercontent.com");
// 7 × 24 × 3600 seconds.
constexpr qint64 kRecentSeconds = 604800; // 7 days

// A Google account: named so, served by Google, or holding a calendar of a Gmail address.
bool isGoogleSource(const CalendarAccounts::Source& source) {
    // The default locale does the case folding, so titles with non-ASCII letters compare
    // case-insensitively.
    const QLocale locale;
    const QString title = locale.toLower(source.title);
    if (title.contains(QStringLiteral("google")) || title.contains(QStringLiteral("gmail")) ||
        locale.toLower(source.backend).contains(QStringLiteral("google")))
        return true;
    for (const QString& calendar : source.calendarTitles)
        if (locale.toLower(calendar).contains(QStringLiteral("@gmail.com"))) return true;
    return false;
}

// A loose test: any text with an '@' and a '.' and no whitespace passes. A calendar titled with a
// display name, or a text holding a space, fails.
bool looksLikeAddress(const QString& text) {
    if (!text.contains(u'@') || !text.contains(u'.')) return false;
    for (QChar c : text)
        if (c.isSpace()) return false;
    return true;
}

} // namespace

const QUrl GoogleConnect::cloudConsoleURL(
    QStringLiteral("https://console.cloud.google.com/apis/credentials"));
const QUrl GoogleConnect::enableAPIsURL(
    QStringLiteral("https://console.cloud.google.com/flows/enableapi?apiid="
                   "drive.googleapis.com,docs.googleapis.com,sheets.googleapis.com"));

QString GoogleConnect::ImportError::message() const {
    if (m_kind == Kind::unreadable) return QStringLiteral("Não deu para ler o arquivo.");
    return QStringLiteral(
        "Esse não parece o arquivo de credenciais do Google (client_secret_….json).");
}

GoogleConnect::GoogleConnect(std::shared_ptr<CalendarAccounts> accounts, MCPManager& manager,
                             QObject* parent)
    : QObject(parent)
    , m_accounts(std::move(accounts))
    , m_manager(manager) {
    // Read up front, so the first `refresh` emits calendarAccessChanged only on a real change.
    if (m_accounts) m_calendarAccess = m_accounts->authorization();
}

GoogleConnect::~GoogleConnect() = default;

GoogleConnect& GoogleConnect::shared() {
    // Never destroyed: the last steps may look for it after static destructors ran.
    static auto& instance = *new QPointer<GoogleConnect>;
    // The instance is parented to the application object and deleted with it. The QPointer then
    // reads null, and the next call builds a fresh instance.
    if (!instance) {
        instance = new GoogleConnect(Platform::find<CalendarAccounts>(), MCPManager::shared(),
                                     QCoreApplication::instance());
        // The accounts are known from the first look on, for every page that shows them.
        instance->observeStore();
        instance->refresh();
    }
    return *instance;
}

void GoogleConnect::refresh() {
    if (!m_accounts) return;
    const Authorization access = m_accounts->authorization();
    if (access != m_calendarAccess) {
        m_calendarAccess = access;
        Q_EMIT calendarAccessChanged();
    }
    // Without full access, the account list and the unnamed flag keep their last values; they are
    // not cleared.
    if (m_calendarAccess != Authorization::fullAccess) return;

    QStringList found;
    bool unnamed = false;
    for (const auto& source : m_accounts->sources()) {
        using Type = CalendarAccounts::Source::Type;
        // Other source types are skipped, even when they are named after Google.
        if (source.type != Type::exchange && source.type != Type::calDAV) continue;
        if (!isGoogleSource(source)) continue;
        // The title is tried before the calendar titles, so a source named by its address reports
        // that address.
        QStringList candidates{source.title};
        candidates += source.calendarTitles;
        const auto address = std::find_if(candidates.begin(), candidates.end(), looksLikeAddress);
        // A Google source with no address-like text sets the unnamed flag. An address found in
        // several sources is listed once, at its first position.
        if (address == candidates.end())
            unnamed = true;
        else if (!found.contains(*address))
            found << *address;
    }
    if (found != m_macAccounts) {
        m_macAccounts = found;
        Q_EMIT macAccountsChanged();
    }
    if (unnamed != m_hasUnnamedAccount) {
        m_hasUnnamedAccount = unnamed;
        Q_EMIT hasUnnamedAccountChanged();
    }
}

// `refresh` runs on every call. The timer is created only once, and the observer is guarded by
// m_observing.
void GoogleConnect::startWatching() {
    refresh();
    if (m_timer) return;
    QPointer<GoogleConnect> self(this);
    m_timer = Clock::shared().schedule(watchInterval, true, [self] {
        if (self) self->refresh();
    });
    observeStore();
}

void GoogleConnect::observeStore() {
    // The store keeps its observer for its life: register once.
    if (!m_accounts || m_observing) return;
    m_observing = true;
    QPointer<GoogleConnect> self(this);
    m_accounts->watch([self] {
        if (self) self->refresh();
    });
}

void GoogleConnect::stopWatching() {
    m_timer.reset();
}

QCoro::Task<> GoogleConnect::requestAccess() {
    // Taken before the first await, so a GoogleConnect deleted during the request is noticed when
    // the coroutine resumes.
    QPointer<GoogleConnect> self(this);
    if (!m_accounts) co_return;
    // A local copy of the shared pointer keeps the store alive across the await, even if this
    // object is gone.
    auto accounts = m_accounts;
    const Authorization access = accounts->authorization();
    if (access == Authorization::notDetermined) {
        // notDetermined leads to an actual prompt. Denied or restricted only opens the privacy
        // settings, without waiting.
        try {
            co_await accounts->requestFullAccess();
        } catch (const std::exception&) {
            // A failed request shows in the state read below.
        }
    } else if (access != Authorization::fullAccess) {
        accounts->openPrivacySettings();
    }
    if (!self) co_return;
    // The store answers and holds no Google account yet: it is added in the desktop's
    // settings.
    if (accounts->authorization() == Authorization::fullAccess) self->openAccountSettings();
    self->refresh();
}

// Without an installed AccountSettings, or when `open` gives nothing, the missing flag is set. The
// signal fires only when the flag or the opened value differs from before.
void GoogleConnect::openAccountSettings() {
    const auto settings = Platform::find<AccountSettings>();
    const std::optional<AccountSettings::Opened> opened =
        settings ? settings->open() : std::nullopt;
    const bool missing = !opened;
    if (missing == m_accountSettingsMissing && opened == m_accountSettingsOpened) return;
    m_accountSettingsMissing = missing;
    m_accountSettingsOpened = opened;
    Q_EMIT accountSettingsChanged();
}

const MCPManager::Server* GoogleConnect::workspaceServer() const {
    return m_manager.server(QStringLiteral("google"));
}

// Only these fixed folders are checked, not PATH. A candidate counts only if it is an executable
// regular file.
bool GoogleConnect::hasUVX() {
    const QString home = QDir::homePath();
    for (const QString& path :
         {home + QStringLiteral("/.local/bin/uvx"), QStringLiteral("/opt/homebrew/bin/uvx"),
          QStringLiteral("/usr/local/bin/uvx"), home + QStringLiteral("/.cargo/bin/uvx")}) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) return true;
    }
    return false;
}

std::optional<QString> GoogleConnect::pickCredentialsFile() {
    auto picker = Platform::find<FilePicker>();
    if (!picker) return std::nullopt;
    FilePicker::Request request;
    request.title = QStringLiteral("Escolha o arquivo de credenciais do Google");
    request.message = QStringLiteral("O arquivo client_secret_….json que o Google Cloud baixou");
    request.suffixes = {QStringLiteral("json")};
    request.folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return picker->pickFile(request);
}

// Only files named client_secret_*.json count, hidden ones included, and only if modified less
// than 7 days before the clock's now. The newest of them wins. A timestamp in the future gives a
// negative age, so that file still counts.
std::optional<QString> GoogleConnect::recentCredentialsFile() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty()) return std::nullopt;
    const QDir dir(downloads);
    if (!dir.exists()) return std::nullopt;
    const QDateTime now = Clock::shared().now();
    std::optional<QFileInfo> newest;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!info.fileName().startsWith(QStringLiteral("client_secret_")) ||
            info.suffix() != u"json")
            continue;
        const QDateTime modified = info.lastModified();
        if (!modified.isValid() || modified.secsTo(now) >= kRecentSeconds) continue;
        if (!newest || modified > newest->lastModified()) newest = info;
    }
    if (!newest) return std::nullopt;
    return newest->absoluteFilePath();
}

// A file that cannot be opened, or whose JSON is not an object, is unreadable. A missing, non-text
// or wrongly suffixed client_id, or a missing or empty secret, is wrongFile.
GoogleConnect::Credentials GoogleConnect::credentials(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ImportError(ImportError::Kind::unreadable);
    const auto root = JSONValue::parse(file.readAll());
    if (!root || !root->isObject()) throw ImportError(ImportError::Kind::unreadable);

    const JSONValue* inner = root->member(QStringLiteral("installed"));
    if (!inner) inner = root->member(QStringLiteral("web"));
    // If "installed" is absent, "web" is tried. If the chosen member is absent or not an object,
    // the root itself is read. So an "installed" that is present but not an object skips "web" and
    // falls to the root.
    if (!inner || !inner->isObject()) inner = &*root;

    const JSONValue* id = inner->member(QStringLiteral("client_id"));
    const JSONValue* secret = inner->member(QStringLiteral("client_secret"));
    const auto idText = id ? id->asString() : std::nullopt;
    const auto secretText = secret ? secret->asString() : std::nullopt;
    if (!idText || !idText->endsWith(kClientIDSuffix) || !secretText || secretText->isEmpty())
        throw ImportError(ImportError::Kind::wrongFile);
    return Credentials{*idText, *secretText};
}

// The services follow --tools as separate arguments: services {"gmail", "drive"} end the list with
// "--tools gmail drive". The credentials and the address go to the server only through its
// environment.
MCPServerConfig GoogleConnect::workspaceConfig(const QString& email, const Credentials& credentials,
                                               const QStringList& services) {
    QStringList args{QStringLiteral("workspace-mcp"),
                     QStringLiteral("--single-user"),
                     QStringLiteral("--tool-tier"),
                     QStringLiteral("core"),
                     QStringLiteral("--disabled-tools"),
                     QStringLiteral("get_drive_file_download_url"),
                     QStringLiteral("import_to_google_slides"),
                     QStringLiteral("--tools")};
    args += services;
    QMap<QString, QString> env{
        {QStringLiteral("GOOGLE_OAUTH_CLIENT_ID"), credentials.clientID},
        {QStringLiteral("GOOGLE_OAUTH_CLIENT_SECRET"), credentials.clientSecret},
        {QStringLiteral("USER_GOOGLE_EMAIL"), email}};
    return MCPServerConfig{QStringLiteral("uvx"), args, env, std::nullopt};
}

std::optional<MCPError> GoogleConnect::installWorkspace(const QString& email,
                                                        const Credentials& credentials,
                                                        const QStringList& services,
                                                        MCPManager& manager) {
    // Written under the same name that `workspaceServer` reads back.
    return manager.setServer(QStringLiteral("google"),
                             workspaceConfig(email, credentials, services));
}

} // namespace nolvea

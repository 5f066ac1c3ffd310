/*
 * Checks the update site's manifest on a schedule or on request and installs a newer build by
 * downloading, verifying, unpacking and handing over to a replacement script. Progress is
 * published as a phase with change signals; a download phase blocks new checks, and a check
 * finishing during an install leaves the phase alone. The verified, unpacked work folder is held
 * in m_work between download and replacement, then released to the script or dropped on failure or
 * quit. Coroutines guard every resumption with a QPointer, since the object may be gone after an
 * await.
 */
#include "updates/Updater.h"

#include "support/Detached.h"
#include "updates/AppRoot.h"
#include "updates/HttpFetch.h"
#include "updates/MappedArchive.h"
#include "updates/ReleaseVerifier.h"
#include "updates/ReplacementScript.h"
#include "updates/SystemVersion.h"
#include "updates/UpdateError.h"
#include "updates/UpdateFailure.h"
#include "updates/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QPointer>

namespace nolvea {

namespace {

// The first automatic check waits 20 seconds after start; later ones come every 86400 seconds, one
// day.
constexpr std::chrono::seconds kFirstCheckDelay{20};
constexpr std::chrono::seconds kCheckInterval{86400};

} // namespace

Updater::Updater(UpdaterSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup)) {
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_work.reset(); });
}

Updater::~Updater() {
    // Cancelling the stop token wakes firstCheck's sleep with Cancelled, so no first check runs
    // after destruction.
    m_stop.cancel();
}

Updater& Updater::shared() {
    // Created once on first use and never deleted, so its destructor does not run at exit.
    static Updater* updater = new Updater(UpdaterSetup::fromDistribution());
    return *updater;
}

std::optional<QUrl> Updater::manifestURL() const {
    if (!m_setup.siteURL) return std::nullopt;
    QUrl address = *m_setup.siteURL;
    QString path = address.path();
    // Trailing slashes are cut before the suffix is added: a path of "/site//" becomes
    // "/site/downloads/latest.json", and an empty path becomes "/downloads/latest.json".
    while (path.endsWith(u'/'))
        path.chop(1);
    address.setPath(path + QStringLiteral("/downloads/latest.json"));
    return address;
}

bool Updater::offersUpdates() const {
    return ReleaseVerifier::isKey(m_setup.publicKey);
}

QString Updater::updatesOffMessage() {
    return QStringLiteral("As atualizações estão desligadas nesta versão: ela foi feita sem a "
                          "chave que confere as versões novas.");
}

void Updater::startAutomaticChecks() {
    // Without an address or a usable key no check is started or scheduled at all.
    if (!manifestURL() || !offersUpdates()) return;
    detach(firstCheck(), QStringLiteral("Atualizações: verificação"));
    // Repeating checks are silent: they only ever show a phase when an update is available.
    m_timer = Clock::shared().schedule(kCheckInterval, true, [this] {
        detach(check(true), QStringLiteral("Atualizações: verificação"));
    });
}

QCoro::Task<> Updater::firstCheck() {
    try {
        co_await Clock::shared().sleep(kFirstCheckDelay, m_stop);
    } catch (const Cancelled&) {
        co_return;
    }
    co_await check(true);
}

QCoro::Task<> Updater::check(bool silent) {
    const auto address = manifestURL();
    if (!address) {
        if (!silent)
            setPhase(Phase::failed(
                QStringLiteral("Site de atualizações não configurado neste pacote.")));
        co_return;
    }
    if (!offersUpdates()) {
        if (!silent) setPhase(Phase::failed(updatesOffMessage()));
        co_return;
    }
    // A check during a download returns at once without touching the phase.
    if (m_phase.kind == Phase::Kind::downloading) co_return;
    if (!silent) setPhase(Phase::checking());

    QNetworkRequest request(*address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The transfer time-out only bounds silence; the deadline passed to HttpFetch bounds the whole
    // transfer.
    request.setTransferTimeout(int(m_setup.manifestTimeout.count()));
    request.setRawHeader("User-Agent", "Nolvea/" + m_setup.version.toUtf8());

    // The Updater may be destroyed while the request is awaited; self turns null in that case.
    QPointer<Updater> self(this);
    std::optional<Release> release;
    QString failure;
    try {
        const QByteArray body = co_await HttpFetch::get(
            m_network, request, {m_setup.manifestBytes, m_setup.manifestDeadline});
        release = Release::decode(body);
        if (!release)
            failure =
                QStringLiteral("A resposta do site não é um manifesto de atualização válido.");
    } catch (const std::exception& e) {
        failure = describe(e);
    }
    // An installation that began meanwhile keeps its phase.
    if (!self || m_phase.kind == Phase::Kind::downloading) co_return;
    if (!release) {
        if (!silent)
            setPhase(
                Phase::failed(QStringLiteral("Não deu para procurar atualizações: ") + failure));
        co_return;
    }
    // The last-check time moves only when a valid manifest arrived, even when it offers nothing
    // newer.
    setLastCheck(Clock::shared().now());
    // Only a strictly higher build that the system supports is offered; otherwise a silent check
    // returns to idle and an asked one reports up to date.
    if (m_setup.build < release->build &&
        SystemVersion::supports(release->minimumSystemVersion, m_setup.osReleasePath))
        setPhase(Phase::available(*release));
    else
        setPhase(silent ? Phase::idle() : Phase::upToDate());
}

void Updater::install(const Release& release) {
    // Setting the phase before detaching means any check that finishes meanwhile sees the download
    // and keeps its result to itself.
    setPhase(Phase::downloading());
    detach(runInstall(release), QStringLiteral("Atualizações: instalação"));
}

QCoro::Task<> Updater::runInstall(Release release) {
    QPointer<Updater> self(this);
    try {
        const QString newRoot = co_await download(release);
        if (!self) co_return;
        setPhase(Phase::installing());
        replaceAndRelaunch(newRoot);
    } catch (const std::exception& e) {
        if (!self) co_return;
        // After a failure the work folder is dropped, removing any verified files it held.
        m_work.reset();
        setPhase(Phase::failed(describe(e)));
    }
}

QCoro::Task<QString> Updater::download(Release release) {
    QNetworkRequest request(release.url);
    request.setTransferTimeout(int(m_setup.downloadTimeout.count()));
    QPointer<Updater> self(this);
    // The archive goes to the private work folder as it arrives: the memory holds a few hundred
    // kilobytes of it, whatever the server sends. Nothing of it is used before it is proven to
    // be the publisher's, and a failure takes the folder away.
    PrivateTempDir work(QStringLiteral("nolvea-atualizacao-") + QString::number(release.build));
    // Failing to create the folder throws before any request is made.
    if (!work.isValid())
        throw UpdateFailure(
            QStringLiteral("Não deu para criar a pasta de trabalho da atualização."));
    const QString path = work.filePath(QStringLiteral("Nolvea.zip"));
    co_await HttpFetch::save(m_network, request, {m_setup.archiveBytes, m_setup.downloadDeadline},
                             path);
    // After the save the Updater may be gone; nothing further is read or kept then.
    if (!self) throw Cancelled();

    // Read through a mapping of the file: a large archive is never copied into the heap.
    const auto archive = MappedArchive::open(path);
    if (!archive)
        throw UpdateFailure(QStringLiteral("Não deu para ler o arquivo da atualização em ") +
                            work.path() + QStringLiteral("."));
    // The digest is checked before anything is unpacked, so only verified bytes reach the zip
    // reader.
    ReleaseVerifier::verifyDigest(archive->digestText(), release.sha256, release.signature,
                                  m_setup.publicKey);

    // Unpacked from the verified bytes, then compared with them once on disk.
    const auto zip = ZipArchive::open(archive->bytes());
    if (!zip) throw UpdateError::unpack();
    // extractTo reports failure by returning an error, which is thrown as is.
    if (auto failed = zip->extractTo(work.path())) throw std::move(*failed);
    const QString newRoot = work.filePath(QStringLiteral("Nolvea.app"));
    // The unpacked folder must have the installed layout and match the archive entry by entry.
    if (!AppRoot::isRecognised(newRoot) || !zip->matches(work.path(), QStringLiteral("Nolvea.app")))
        throw UpdateError::unpack();

    // Moving the folder into m_work keeps it alive past this coroutine, until replaceAndRelaunch
    // or a failure.
    m_work = std::move(work);
    co_return newRoot;
}

void Updater::replaceAndRelaunch(const QString& newRoot) {
    const QString root = AppRoot::of(m_setup.executablePath);
    if (root.isEmpty() || !AppRoot::isRecognised(root) || !AppRoot::isReplaceable(root)) {
        // When no root is found, the message names the holder of the program's own folder instead.
        const QString near =
            root.isEmpty() ? QFileInfo(m_setup.executablePath).absolutePath() : root;
        throw UpdateError::notWritable(AppRoot::holder(near));
    }
    if (!m_work) throw UpdateFailure(QStringLiteral("Não deu para iniciar a troca da versão."));
    // The script receives this process's id, the current root, the new root and the work folder.
    if (auto failed = ReplacementScript::start(m_setup.processId, root, newRoot, m_work->path()))
        throw std::move(*failed);
    // From here on the script owns the work folder and removes it.
    m_work->release();
    // release is called before reset, so dropping the object no longer removes the folder the
    // script now uses.
    m_work.reset();
    // Without a terminate callback the program keeps running after the script starts.
    if (m_setup.terminate) m_setup.terminate();
}

void Updater::setPhase(Phase phase) {
    // Equal phases and equal times emit nothing, so listeners see only real changes.
    if (phase == m_phase) return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void Updater::setLastCheck(const QDateTime& when) {
    if (when == m_lastCheck) return;
    m_lastCheck = when;
    Q_EMIT lastCheckChanged();
}

} // namespace nolvea

#include "core/HistoryStore.h"

#include "core/AppPaths.h"
#include "support/AtomicFile.h"
#include "support/OwnFile.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>

namespace nolvea {

namespace {

int countWords(const QString& text) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

// The array in `bytes` cut after its first `count` items, so that a long file of another
// program's costs no more than the entries kept; other text comes back as it is.
QByteArray firstItems(const QByteArray& bytes, int count) {
    int depth = 0;
    int items = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (--depth <= 0) return bytes;
            break;
        case ',':
            if (depth == 1 && ++items == count) return bytes.left(i) + ']';
            break;
        default:
            break;
        }
    }
    return bytes;
}

// The entries of the file's text, newest first, at most `kCapacity`; nothing when it is not a
// history.
std::optional<QList<HistoryEntry>> entriesOf(const QByteArray& bytes) {
    const auto json = JSONValue::parse(firstItems(bytes, HistoryStore::kCapacity));
    if (!json || !json->isArray()) return std::nullopt;
    QList<HistoryEntry> entries;
    for (const auto& item : json->asArray()) {
        auto entry = HistoryEntry::fromJSON(item);
        if (!entry) return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}

bool standsAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

HistoryStore::HistoryStore(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_writer(std::make_unique<SerialQueue>(QStringLiteral("Falantorix.History"))) {
    // Nothing writes yet: what a killed write left is stale, and may be large.
    AtomicFile::removeLeftovers(m_path);
    load();
}

HistoryStore::~HistoryStore() = default;

HistoryStore& HistoryStore::shared() {
    // Never destroyed, as the last steps use it whatever ran first at exit; the last save is
    // finished then.
    static HistoryStore& store = []() -> HistoryStore& {
        auto* made = new HistoryStore(AppPaths::file(QStringLiteral("history.json")));
        std::atexit([] { shared().flush(); });
        return *made;
    }();
    return store;
}

HistoryStore::FileState HistoryStore::load() {
    // Never waits on what stands at the path (a named pipe would hold the start for good).
    const OwnFileRead read = readOwnFile(m_path, kMaxFileBytes);
    if (read.outcome == OwnFileRead::Outcome::missing) return FileState::missing;
    if (read.outcome == OwnFileRead::Outcome::unreadable) {
        qWarning().noquote() << QStringLiteral(
                                    "Histórico %1 %2: lido de novo antes da próxima gravação")
                                    .arg(m_path, read.reason());
        m_readLater = true;
        return FileState::notNow;
    }
    m_readLater = false;
    std::optional<QList<HistoryEntry>> entries;
    if (read.ok()) entries = entriesOf(read.bytes);
    if (!entries) {
        qWarning().noquote() << QStringLiteral("Histórico %1 %2: posto de lado na próxima gravação")
                                    .arg(m_path,
                                         read.ok() ? QStringLiteral("ilegível") : read.reason());
        m_unreadableFile = true;
        return FileState::setAside;
    }
    m_entries = std::move(*entries);
    return FileState::loaded;
}

void HistoryStore::setEntries(QList<HistoryEntry> entries) {
    if (entries == m_entries) return;
    m_entries = std::move(entries);
    Q_EMIT entriesChanged();
}

void HistoryStore::add(const HistoryEntry& entry) {
    QList<HistoryEntry> next = m_entries;
    next.prepend(entry);
    if (next.size() > kCapacity) next.resize(kCapacity);
    setEntries(std::move(next));
    save();
}

void HistoryStore::remove(const HistoryEntry& entry) {
    QList<HistoryEntry> next = m_entries;
    next.removeIf([&](const HistoryEntry& e) { return e.id == entry.id; });
    setEntries(std::move(next));
    save();
}

void HistoryStore::clear() {
    setEntries({});
    save();
}

int HistoryStore::totalWords() const {
    int total = 0;
    for (const auto& e : m_entries)
        total += countWords(e.transcript);
    return total;
}

void HistoryStore::save() {
    if (m_readLater) {
        // What the file holds comes after what was added since; until it can be read, it is
        // left as it is and the list stays here.
        QList<HistoryEntry> added = m_entries;
        if (load() == FileState::notNow) return;
        for (const auto& older : std::as_const(m_entries))
            if (std::none_of(added.begin(), added.end(),
                             [&](const HistoryEntry& e) { return e.id == older.id; }))
                added.append(older);
        if (added.size() > kCapacity) added.resize(kCapacity);
        setEntries(std::move(added));
    }
    {
        std::lock_guard lock(m_pending->mutex);
        const bool queued = m_pending->snapshot.has_value();
        m_pending->snapshot = m_entries;
        if (m_unreadableFile) {
            m_pending->unreadableFile = true;
            m_unreadableFile = false;
        }
        if (queued) return; // the writer has not taken the previous one yet: it takes this one
    }
    m_writer->async([pending = m_pending, path = m_path] {
        QList<HistoryEntry> entries;
        bool moveAside = false;
        {
            std::lock_guard lock(pending->mutex);
            if (!pending->snapshot) return;
            entries = std::move(*pending->snapshot);
            pending->snapshot.reset();
            moveAside = std::exchange(pending->unreadableFile, false);
        }
        // A history we could not take is kept beside the new one, never overwritten.
        if (moveAside) setOwnFileAside(path);
        if (moveAside && standsAt(path)) {
            std::lock_guard lock(pending->mutex);
            pending->unreadableFile = true;
            return;
        }
        JSONValue::Array array;
        array.reserve(entries.size());
        // Read only: a detach here could move the entries out of the list the main thread is
        // still copying them from.
        for (const auto& e : std::as_const(entries))
            array.push_back(e.toJSON());
        if (const auto failed = AtomicFile::write(path, JSONValue(std::move(array)).prettyBytes(),
                                                  AtomicFile::Access::Private))
            qWarning().noquote() << failed->message() << failed->reason();
    });
}

void HistoryStore::flush() {
    m_writer->drain();
}

} // namespace nolvea

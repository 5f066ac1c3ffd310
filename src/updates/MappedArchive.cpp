/*
 * Opens a file read-only and maps it whole, giving its bytes without a heap copy and its SHA-256
 * in pieces. The QFile is owned by the object and keeps the mapping alive, so bytes() and the
 * pointer stay valid only as long as the object lives, including after a move.
 */
#include "updates/MappedArchive.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

#include <sys/mman.h>

namespace nolvea {

namespace {

// A whole number of pages, for madvise.
constexpr qint64 kPiece = 4 << 20;

} // namespace

std::optional<MappedArchive> MappedArchive::open(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file->size();
    // An empty file is left unmapped with null data: bytes() then gives an empty array and the
    // digest is that of no input.
    if (size == 0) return MappedArchive(std::move(file), nullptr, 0);
    const uchar* data = file->map(0, size);
    if (!data) return std::nullopt;
    return MappedArchive(std::move(file), data, size);
}

MappedArchive::MappedArchive(std::unique_ptr<QFile> file, const uchar* data, qint64 size)
    : m_file(std::move(file))
    , m_data(data)
    , m_size(size) {}

MappedArchive::MappedArchive(MappedArchive&&) noexcept = default;
MappedArchive& MappedArchive::operator=(MappedArchive&&) noexcept = default;
MappedArchive::~MappedArchive() = default; // the file unmaps as it goes

QByteArray MappedArchive::bytes() const {
    if (!m_data) return {};
    return QByteArray::fromRawData(reinterpret_cast<const char*>(m_data), m_size);
}

QString MappedArchive::digestText() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // For a 10 MiB file the loop hashes 4, 4 and then 2 MiB, advising each piece away right after
    // it is hashed.
    for (qint64 at = 0; at < m_size; at += kPiece) {
        const qint64 length = std::min(kPiece, m_size - at);
        hash.addData(QByteArrayView(m_data + at, length));
        // The pages stay in the file: a later read brings them back.
        ::madvise(const_cast<uchar*>(m_data + at), size_t(length), MADV_DONTNEED);
    }
    // toHex gives lower-case digits, the form verifyDigest compares against.
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace nolvea

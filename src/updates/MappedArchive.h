#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace nolvea {

// A downloaded archive read through a read-only mapping of its file, so that no copy of it is
// ever made on the heap: the pages it reads are the file's, which the kernel may drop at will.
// Its bytes are valid while it lives.
class MappedArchive {
public:
    // Nothing when the file cannot be opened or mapped.
    static std::optional<MappedArchive> open(const QString& path);

    MappedArchive(MappedArchive&&) noexcept;
    MappedArchive& operator=(MappedArchive&&) noexcept;
    ~MappedArchive();

    // The whole file, without a copy.
    QByteArray bytes() const;
    // Its SHA-256 as 64 lower-case hex digits, read a piece at a time; each piece is let go
    // once hashed, so that checking a large file leaves none of it resident.
    QString digestText() const;

private:
    MappedArchive(std::unique_ptr<QFile> file, const uchar* data, qint64 size);

    std::unique_ptr<QFile> m_file; // holds the mapping
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
};

} // namespace nolvea

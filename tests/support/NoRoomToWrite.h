#pragma once

#include <csignal>

#include <sys/resource.h>

namespace nolvea::test {

// While this lives, no write of the process makes a file grow (EFBIG), as on a full disk; root's
// writes fail too, where a locked folder stops only the others'. Files may still be created.
// The limit comes back when it ends.
class NoRoomToWrite {
public:
    NoRoomToWrite() {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_limit;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToWrite() {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

private:
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_DFL;
};

} // namespace nolvea::test

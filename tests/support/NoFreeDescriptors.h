#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace nolvea::test {

// While this lives, the process can open no more files (EMFILE), as when it ran out of
// descriptors: a failure that passes. The limit comes back when it ends.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        const int next = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
        ::close(next);
        rlimit none = m_limit;
        none.rlim_cur = rlim_t(next);
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_limit); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit m_limit{};
};

} // namespace nolvea::test

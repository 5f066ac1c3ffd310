// nolvea-keeper: the keeper of one child's process group, a program of its own.
//
// ChildProcess starts it beside each child, in the child's group: `nolvea-keeper` with the
// descriptor of Nolvea's process (a pidfd, open on descriptor 3) as its one argument. Nolvea's
// parent-death signal ends the child itself when Nolvea dies, but nothing of the kind reaches
// what the child started; the keeper does. When Nolvea's process ends, however it ends (a
// kill -9 too), the keeper kills the whole group, itself with it. While the group lives it
// holds the group's id, so that id names no one else's group; once nobody else is left in the
// group it ends. It asks for nothing, prints nothing and ignores the requests to stop that the
// group is sent: only SIGKILL ends it, as it ends the rest of a group that would not stop.
//
// Plain POSIX and no Qt: it costs a few hundred kilobytes a child.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often a group whose first process ended is looked at again for what is left of it.
constexpr int kLeftoverCheckMs = 5000;

int pidfdOpen(pid_t pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// Whether a process other than this one still runs in `group` (a zombie runs nothing, and
// nothing is signalled once this has ended).
bool othersIn(pid_t group) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return true; // unknown: keep watching
    bool found = false;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char stat[1024];
        const ssize_t got = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (got <= 0) continue;
        stat[got] = '\0';
        // "pid (name) state ppid pgrp …": the name may hold anything, the last ')' ends it.
        const char* close = std::strrchr(stat, ')');
        char state = 0;
        long ppid = 0, pgrp = 0;
        if (close && std::sscanf(close + 1, " %c %ld %ld", &state, &ppid, &pgrp) == 3 &&
            pgrp == group && state != 'Z') {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int nolvea = std::atoi(argv[1]);
    if (nolvea < 0 || ::fcntl(nolvea, F_GETFD) < 0) return 2; // nothing to watch
    const pid_t group = ::getpgrp();
    // The group's stop requests are for the child; a SIGKILL ends this as it ends the rest.
    constexpr int kRequests[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                 SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM};
    for (const int sig : kRequests)
        std::signal(sig, SIG_IGN);

    // The group's first process started this, and may have ended before this got here (a short
    // script that left a helper, on a busy machine): then the rest of the group is followed.
    // The kernel gives no new process the id of a group that still has members.
    int child = pidfdOpen(group);
    if (::getppid() != group) {
        pollfd first{child, POLLIN, 0};
        // Still running, yet not this one's parent: a keeper started anywhere else keeps nothing.
        if (child >= 0 && ::poll(&first, 1, 0) == 0) return 2;
        if (child >= 0) ::close(child);
        child = -1;
    }
    bool firstEnded = child < 0;

    for (;;) {
        pollfd watched[2] = {{nolvea, POLLIN, 0}, {child, POLLIN, 0}};
        const int ready = ::poll(watched, firstEnded ? 1 : 2, firstEnded ? kLeftoverCheckMs : -1);
        if (ready < 0 && errno != EINTR) break;
        if (watched[0].revents & POLLNVAL) return 2;
        if (watched[0].revents != 0) {
            // Nolvea has ended: so does everything it started here.
            ::kill(-group, SIGKILL);
            return 0;
        }
        if (!firstEnded && watched[1].revents != 0) {
            firstEnded = true;
            ::close(child);
        }
        if (firstEnded && !othersIn(group)) return 0;
    }
    ::kill(-group, SIGKILL);
    return 1;
}

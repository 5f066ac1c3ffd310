// Linked into the ThreadSanitizer test programs alone (scripts/test-threads). Qt and GLib are
// not built with the sanitizer, so it cannot see the locks with which they hand work from one
// thread to another: without these hooks each queued call, pooled job and job posted to a GLib
// loop would be reported as a race between what the sender wrote and the receiver reads. Each
// hook marks the hand-off itself (a release where the work is sent, an acquire where it runs)
// and leaves the rest to the sanitizer, so a race on anything else is still reported. The
// program's code is the same as in every other build.
#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <glib.h>

#include <cstdarg>
#include <functional>
#include <memory>

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
// The sanitizer's own handling of clone, which the definition of clone below replaces.
int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, pid_t* parent,
                        void* tls, pid_t* child);
}

namespace {

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A queued call's slot, wrapped: it runs after what the caller did before sending it, and a
// caller that waits for it (a blocking call) sees what it did.
class HandedSlot final : public QtPrivate::QSlotObjectBase {
public:
    HandedSlot(QtPrivate::QSlotObjectBase* inner, std::shared_ptr<int> token)
        : QSlotObjectBase(&impl)
        , m_inner(inner)
        , m_token(std::move(token)) {}

private:
    // Whichever thread runs an operation sees what the operations before it did: the slot may
    // be called on one thread and dropped on another, where the last reference goes.
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret) {
        __tsan_acquire(self);
        auto* handed = static_cast<HandedSlot*>(self);
        switch (which) {
        case Destroy:
            handed->m_inner->destroyIfLastRef();
            delete handed;
            return;
        case Call:
            handed->m_inner->call(receiver, args);
            __tsan_release(handed->m_token.get());
            break;
        case Compare:
            *ret = false;
            break;
        }
        __tsan_release(self);
    }

    QtPrivate::QSlotObjectBase* m_inner;
    std::shared_ptr<int> m_token;
};

// A pooled job, run after what the caller did before starting it.
class HandedJob final : public QRunnable {
public:
    explicit HandedJob(std::function<void()> work)
        : m_work(std::move(work)) {}
    void run() override {
        __tsan_acquire(this);
        m_work();
    }

private:
    std::function<void()> m_work;
};

// A job posted to a GLib loop, run after what the caller did before posting it.
struct HandedSource {
    GSourceFunc function;
    gpointer data;
    GDestroyNotify notify;
};

gboolean runHandedSource(gpointer p) {
    __tsan_acquire(p);
    const auto* handed = static_cast<HandedSource*>(p);
    return handed->function(handed->data);
}

void dropHandedSource(gpointer p) {
    __tsan_acquire(p);
    const auto* handed = static_cast<HandedSource*>(p);
    if (handed->notify) handed->notify(handed->data);
    delete handed;
}

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret) {
    using Real = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const auto real =
        next<Real>("_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt"
                   "14ConnectionTypeEPv");
    auto token = std::make_shared<int>();
    auto* handed = new HandedSlot(slot, token);
    __tsan_release(handed);
    const bool invoked = real(object, handed, type, ret);
    if (type == Qt::BlockingQueuedConnection) __tsan_acquire(token.get());
    return invoked;
}

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    auto* job = new HandedJob(std::move(functionToRun));
    __tsan_release(job);
    start(job, priority);
}

extern "C" void g_main_context_invoke_full(GMainContext* context, gint priority,
                                           GSourceFunc function, gpointer data,
                                           GDestroyNotify notify) {
    using Real = void (*)(GMainContext*, gint, GSourceFunc, gpointer, GDestroyNotify);
    static const auto real = next<Real>("g_main_context_invoke_full");
    auto* handed = new HandedSource{function, data, notify};
    __tsan_release(handed);
    real(context, priority, runHandedSource, handed, dropHandedSource);
}

// QProcess starts its children with clone(CLONE_VM | CLONE_VFORK). The sanitizer of clang 14
// takes that for a fork and, the memory being shared, corrupts its own state in the parent (a
// failed check in ForkAfter). A child that shares the memory runs only until its exec while the
// parent waits: it goes to the C library directly.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    va_list rest;
    va_start(rest, arg);
    auto* parent = va_arg(rest, pid_t*);
    auto* tls = va_arg(rest, void*);
    auto* child = va_arg(rest, pid_t*);
    va_end(rest);
    if (flags & CLONE_VM) {
        using Real = int (*)(int (*)(void*), void*, int, void*, ...);
        static const auto real = next<Real>("clone");
        return real(fn, stack, flags, arg, parent, tls, child);
    }
    return __interceptor_clone(fn, stack, flags, arg, parent, tls, child);
}

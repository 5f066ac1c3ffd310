#pragma once

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace nolvea {

class EdsSession;

// Hears Evolution Data Server on a few tasks, by their uids, in every enabled task list: a view
// of each list, which the store keeps and announces changes on, tells whoever watches when one
// of them is made, changed or removed there.
//
// Threads: `watch` and the destructor run on the main thread, where what a view announces is
// handed (at most one hand-off waiting at a time); the views are made, heard and let go on the
// session's thread, which keeps them. What crosses is the receiver: its main-thread object,
// guarded by a mutex and cleared before it goes, so a view heard afterwards tells no one.
class EdsTaskWatch {
public:
    explicit EdsTaskWatch(std::shared_ptr<EdsSession> session);
    ~EdsTaskWatch();
    EdsTaskWatch(const EdsTaskWatch&) = delete;
    EdsTaskWatch& operator=(const EdsTaskWatch&) = delete;

    // The views on these uids, in place of the last ones (none for an empty list), by the
    // session's deadline; throws `PersonalDataError` when the store did not make them, and the
    // last ones are heard on.
    QCoro::Task<void> watch(QStringList uids, std::function<void()> changed);

private:
    struct Receiver;
    struct Views;

    std::shared_ptr<EdsSession> m_session;
    std::shared_ptr<Receiver> m_receiver;
    QObject m_home;
};

} // namespace nolvea

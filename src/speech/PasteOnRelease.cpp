#include "speech/PasteOnRelease.h"

namespace nolvea {

void PasteOnRelease::keyUp() {
    m_held = false;
    for (Promise<>& waiter : std::exchange(m_waiters, {}))
        waiter.resolve();
}

QCoro::Task<> PasteOnRelease::paste(QString text) {
    TextPaste& target = m_target; // this may go while the key is held
    if (m_held) {
        Promise<> released;
        m_waiters.push_back(released);
        co_await released;
    }
    co_await target.paste(std::move(text));
}

} // namespace nolvea

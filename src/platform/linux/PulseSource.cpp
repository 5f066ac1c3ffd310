/*
 * Asks the audio server for its default source's rate and channels through a private libpulse main
 * loop that the calling thread turns itself. Connecting and querying share one two-second
 * deadline. Each call makes a fresh loop and context, waits until the context is ready or has
 * failed, then asks for @DEFAULT_SOURCE@ and waits for its last reply. Any failure yields an empty
 * AudioFormat{}.
 */
#include "platform/linux/PulseSource.h"

#include <QDeadlineTimer>

#include <functional>
#include <optional>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace nolvea::PulseSource {

namespace {

// How long asking the server may take.
constexpr int kAskMilliseconds = 2000;

// The default source's rate and channels, asked of the server that answers now.
class SourceQuery {
public:
    SourceQuery()
        : m_loop(pa_mainloop_new()) {}
    ~SourceQuery() {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_mainloop_free(m_loop);
    }
    SourceQuery(const SourceQuery&) = delete;
    SourceQuery& operator=(const SourceQuery&) = delete;

    AudioFormat run() {
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Nolvea");
        if (!m_context ||
            pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return {};
        const QDeadlineTimer deadline(kAskMilliseconds);
        const auto turnUntil = [&](const std::function<bool()>& done) {
            while (!done()) {
                if (deadline.hasExpired()) return false;
                // remainingTime is in milliseconds and prepare takes microseconds, so one poll
                // never outlasts the deadline: 1500 ms left gives 1,500,000 µs.
                if (pa_mainloop_prepare(m_loop, int(deadline.remainingTime()) * 1000) < 0 ||
                    pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
                    return false;
            }
            return true;
        };
        const auto settled = [&] {
            const pa_context_state_t s = pa_context_get_state(m_context);
            // Any failed or terminated state also ends the wait, so a refused connection returns
            // at once instead of at the deadline.
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        };
        if (!turnUntil(settled) || pa_context_get_state(m_context) != PA_CONTEXT_READY) return {};
        pa_operation* op = pa_context_get_source_info_by_name(
            m_context, "@DEFAULT_SOURCE@",
            [](pa_context*, const pa_source_info* info, int last, void* self) {
                auto* query = static_cast<SourceQuery*>(self);
                // Only the first source reported is kept, and its samples are always taken as
                // float32, whatever the source's own sample type.
                if (info && !query->m_found)
                    query->m_found =
                        AudioFormat{int(info->sample_spec.rate), int(info->sample_spec.channels),
                                    AudioFormat::Sample::float32};
                if (last != 0) query->m_done = true;
            },
            this);
        if (!op) return {};
        // A timeout here is not checked: whatever the callback stored in m_found before it still
        // stands.
        turnUntil([&] { return m_done; });
        pa_operation_unref(op);
        return m_found.value_or(AudioFormat{});
    }

private:
    pa_mainloop* m_loop;
    pa_context* m_context = nullptr;
    std::optional<AudioFormat> m_found;
    bool m_done = false;
};

} // namespace

AudioFormat defaultFormat() {
    return SourceQuery().run();
}

} // namespace nolvea::PulseSource

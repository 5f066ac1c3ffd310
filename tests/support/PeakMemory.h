#pragma once

#include <QtGlobal>

namespace nolvea::test {

// The resident memory of this process. Made, it sets the kernel's high-water mark back to the
// present size; `grown` is how far the mark has risen above that since.
class PeakMemory {
public:
    // Whether the mark says anything of the code under test: the address sanitizer keeps freed
    // memory aside on purpose, so under it the mark rises with all a test frees.
    static constexpr bool measures() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return false;
#endif
#endif
        return true;
    }

    PeakMemory();
    qint64 grown() const;
    // One line on standard output: what was measured, how far the mark rose, and how much a
    // peer sent meanwhile (when it is known).
    void print(const char* what, qint64 sent = -1) const;
    // The resident size now, in bytes.
    static qint64 resident();

private:
    qint64 m_start;
};

} // namespace nolvea::test

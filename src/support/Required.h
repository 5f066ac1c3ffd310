#pragma once

#include <type_traits>
#include <utility>

namespace nolvea {

// A field that a row of a table cannot be written without: a designated initialiser that leaves
// it out does not compile, where a plain field would quietly take its default. It reads as the
// value it holds (`*field`, or wherever a `const T&` is taken).
template <typename T> class Required {
public:
    Required() = delete;
    constexpr Required(T value)
        : m_value(std::move(value)) {}
    // From anything that makes a `T` (a nested record into an optional, a literal into text).
    template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Required> &&
             std::is_convertible_v<U, T>) constexpr Required(U&& value)
        : m_value(std::forward<U>(value)) {}

    constexpr const T& operator*() const { return m_value; }
    constexpr const T* operator->() const { return &m_value; }
    constexpr operator const T&() const { return m_value; }

private:
    T m_value;
};

} // namespace nolvea

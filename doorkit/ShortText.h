// A text field with a fixed maximum length: assigning a longer text keeps only the
// characters that fit, as the door's records always did.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace doorkit {

template <std::size_t N>
class ShortText {
    static_assert(N <= 255, "a short text holds at most 255 characters");

public:
    static constexpr std::size_t capacity = N;

    ShortText() = default;
    // Every way of giving it a text goes through here, so none can pass the limit.
    template <class T>
        requires std::convertible_to<const T&, std::string_view>
    ShortText(const T& text) {
        std::string_view s = text;
        length_ = s.size() < N ? s.size() : N;
        s.copy(chars_.data(), length_);
    }

    operator std::string_view() const { return {chars_.data(), length_}; }
    std::string_view view() const { return {chars_.data(), length_}; }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

private:
    std::array<char, N> chars_{};
    std::size_t length_ = 0;
};

}  // namespace doorkit

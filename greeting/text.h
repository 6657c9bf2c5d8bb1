#pragma once

#include <cstddef>
#include <cstdint>

// A counted text: the bytes are taken as they are, with no terminator.
struct Text {
    const char* data;
    // A negative one is no text: CString ends the run, with its panic for -1, whose
    // block (one byte more, wrapped) is empty, and with the malloc report for any other.
    std::int64_t len;
};

// A Text over a string literal, without its terminating NUL.
template <std::size_t N>
constexpr Text text(const char (&s)[N]) {
    return Text{s, static_cast<std::int64_t>(N - 1)};
}

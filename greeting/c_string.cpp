#include "c_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "report.h"
#include "text.h"

namespace {

constexpr std::uint64_t max_len = std::uint64_t{1} << 30;

// The block that libc gave, or the fatal report where it gave none.
void* given(void* block) {
    if (block == nullptr) {
        fatal(text("runtime: C malloc failed"));
    }
    return block;
}

}  // namespace

void* cmalloc(std::uint64_t size) {
    // Where size_t is narrower, a size that it cannot hold is a block that
    // libc cannot give: truncated, it would ask for less.
    const auto n = static_cast<std::size_t>(size);
    void* p = n == size ? std::malloc(n) : nullptr;
    // malloc(0) may answer null; callers are promised a pointer.
    if (p == nullptr && size == 0) {
        p = std::malloc(1);
    }
    return given(p);
}

char* CString(Text s) {
    // Unsigned, so that n + 1 cannot overflow for any non-negative length.
    const auto n = static_cast<std::uint64_t>(s.len);
    auto* p = static_cast<char*>(cmalloc(n + 1));
    // The block comes first: a text too long for any block ends with the
    // malloc report, not this one. The length is judged before the copy so
    // that nothing is ever written past the block.
    if (n >= max_len) {
        panic(text("index out of range"));
    }
    // An empty text may have no bytes behind it at all, and memcpy must not
    // be handed a null source even for nothing.
    // Below max_len, n fits any size_t.
    if (n > 0) {
        std::memcpy(p, s.data, static_cast<std::size_t>(n));
    }
    p[n] = '\0';
    return p;
}

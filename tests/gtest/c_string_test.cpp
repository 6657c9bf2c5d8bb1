#include "c_string.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child.h"
#include "files.h"
#include "table.h"
#include "text.h"

// Linked with --wrap=malloc: every malloc call of the code under test comes
// here first, so a test can see the sizes asked for and make libc say no.
namespace {
bool null_for_zero = false;
bool null_always = false;
std::vector<std::uint64_t>* asked = nullptr;
}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
    if (asked != nullptr) {
        asked->push_back(size);
    }
    if (null_always || (null_for_zero && size == 0)) {
        return nullptr;
    }
    return __real_malloc(size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

namespace {

struct Case {
    const char* name = "";
    std::string bytes;
};

void PrintTo(const Case& row, std::ostream* os) {
    *os << row.name;
}

// Sizes that libc cannot serve: each ends with the malloc report, never
// with a smaller block.
struct Refused {
    const char* name = "";
    std::uint64_t size = 0;
    bool heap_empty = false;  // every malloc answers null
};

void PrintTo(const Refused& row, std::ostream* os) {
    *os << row.name;
}

// The first length that does not convert, as the build gives it to the man
// page's test too.
constexpr std::int64_t limit = TEXT_LIMIT;

// Optimised across the whole test, a block that is freed unseen, or never
// used, may never be asked for at all. Through a volatile it is seen.
void* volatile seen = nullptr;
void release(void* p) {
    seen = p;
    std::free(seen);
}
// Its two reports, as expected_reports lists them, by how they end.
// Functions, not statics: what a static's initialiser throws nothing catches.
files::Report malloc_report() {
    return files::listed(EXPECTED_REPORTS, "C malloc failed");
}
files::Report index_report() {
    return files::listed(EXPECTED_REPORTS, "index out of range");
}

// Ended with the report's status after its line. A sanitizer may warn of an
// impossible request before the report comes.
void expect_report(const child::Outcome& e, const files::Report& report) {
    const std::string& line = report.line;
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, report.status);
    if (SANITIZED && e.err.size() > line.size()) {
        const std::size_t at = e.err.size() - line.size();
        EXPECT_EQ(e.err.substr(at - 1), "\n" + line);
    } else {
        EXPECT_EQ(e.err, line);
    }
}

// The one panic listed is its own.
TEST(Documented, ThePanicListedIsItsOwn) {
    const std::vector<files::Report> listed = files::expected_reports(EXPECTED_REPORTS);
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [](const files::Report& r) { return r.line.starts_with("panic: "); }),
              1);
    EXPECT_TRUE(index_report().line.starts_with("panic: ")) << index_report().line;
}

class Heap : public testing::Test {
protected:
    void SetUp() override { asked = &sizes; }
    void TearDown() override {
        asked = nullptr;
        null_for_zero = false;
        null_always = false;
    }
    std::vector<std::uint64_t> sizes;
};

std::string all_bytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

class Converts : public Heap, public testing::WithParamInterface<Case> {};

TEST_P(Converts, CopiesEveryByteAndAppendsNul) {
    const std::string& in = GetParam().bytes;
    const auto n = static_cast<std::int64_t>(in.size());
    char* p = CString(Text{in.data(), n});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sizes, std::vector<std::uint64_t>{in.size() + 1});
    EXPECT_EQ(std::memcmp(p, in.data(), in.size()), 0);
    EXPECT_EQ(p[n], '\0');
    release(p);
}

INSTANTIATE_TEST_SUITE_P(Texts, Converts,
                         testing::Values(Case{"Empty", ""}, Case{"OneByte", "a"},
                                         Case{"Line", "a line\n"},
                                         Case{"NulInside", std::string("ab\0cd", 5)},
                                         Case{"AllBytes", all_bytes()}),
                         table::name_of<Case>);

TEST_F(Heap, LibcSeesTheStringEndAtAnInnerNul) {
    char* p = CString(text("ab\0cd"));
    EXPECT_STREQ(p, "ab");
    EXPECT_EQ(p[4], 'd');
    release(p);
}

TEST_F(Heap, EmptyTextWithNoStorageGivesJustTheNul) {
    char* p = CString(Text{nullptr, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sizes, std::vector<std::uint64_t>{1});
    EXPECT_EQ(p[0], '\0');
    release(p);
}

TEST_F(Heap, ZeroBytesGiveAUsablePointer) {
    void* p = cmalloc(0);
    ASSERT_NE(p, nullptr);
    release(p);
}

TEST_F(Heap, ZeroBytesAsksForOneWhenLibcAnswersNull) {
    null_for_zero = true;
    void* p = cmalloc(0);
    ASSERT_NE(p, nullptr);
    static_cast<char*>(p)[0] = 'x';
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{0, 1}));
    release(p);
}

class Unservable : public Heap, public testing::WithParamInterface<Refused> {};

TEST_P(Unservable, EndsWithMallocReport) {
    null_always = GetParam().heap_empty;
    // Hidden from the optimiser, which would warn of the size it sees.
    const volatile std::uint64_t size = GetParam().size;
    expect_report(child::in_fork([&] { seen = cmalloc(size); }), malloc_report());
}

std::vector<Refused> refused() {
    std::vector<Refused> rows{{"ZeroFromAnEmptyHeap", 0, true},
                              {"TwoToThe63", std::uint64_t{1} << 63, false},
                              {"Largest", UINT64_MAX, false}};
    // Where size_t is 32 bits wide, these would ask for 0 and 1 bytes if
    // they were truncated; elsewhere they are blocks libc may well give.
    if (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        const std::uint64_t two_to_the_32 = std::uint64_t{1} << 32;
        rows.push_back({"TwoToThe32", two_to_the_32, false});
        rows.push_back({"TwoToThe32PlusOne", two_to_the_32 + 1, false});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Unservable, testing::ValuesIn(refused()), table::name_of<Refused>);

TEST_F(Heap, NoHeapLeftEndsWithMallocReportBeforeAnyCopy) {
    null_always = true;
    // The source is unreadable: a copy before the report would crash instead.
    expect_report(child::in_fork([&] { seen = CString(Text{nullptr, 13}); }), malloc_report());
}

TEST_F(Heap, TextTooLongForAnyBlockEndsWithMallocReport) {
    // Hidden from the optimiser, which would warn of the size it sees. The
    // source is unreadable, as above.
    const volatile std::int64_t too_long = INT64_MAX;
    expect_report(child::in_fork([&] {
                      seen = CString(Text{nullptr, too_long});
                  }),
                  malloc_report());
}

TEST_F(Heap, NegativeLengthNeverCopiesPastTheBlock) {
    // -1 asks for a block of 0 bytes; a copy before the length is judged
    // would write past it.
    const char byte = 'x';
    expect_report(child::in_fork([&] { seen = CString(Text{&byte, -1}); }), index_report());
}

TEST_F(Heap, OtherNegativeLengthsEndWithMallocReport) {
    // One byte more, wrapped, is a block no libc gives: the length is never
    // judged, and never copied.
    const char byte = 'x';
    for (const std::int64_t len : {std::int64_t{-2}, std::int64_t{INT64_MIN}}) {
        SCOPED_TRACE(len);
        // Hidden from the optimiser, which would warn of the size it sees.
        const volatile std::int64_t hidden = len;
        expect_report(child::in_fork([&] {
                          seen = CString(Text{&byte, hidden});
                      }),
                      malloc_report());
    }
}

// A gigabyte of zero pages as a source costs next to no memory, but it
// and a block as large need two gigabytes of address space.
class Huge : public Heap {
protected:
    void SetUp() override {
        Heap::SetUp();
        // cppcheck-suppress invalidFunctionArg ; an anonymous mapping takes fd -1
        void* m = mmap(nullptr, limit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) {
            GTEST_SKIP() << "this process cannot map 1 GiB (ulimit -v?)";
        }
        src = static_cast<char*>(m);
        // Asked of libc directly: the program's own report would read as
        // its fault, not the machine's.
        void* block = __real_malloc(static_cast<std::size_t>(limit) + 1);
        if (block == nullptr) {
            GTEST_SKIP() << "this process cannot have a 1 GiB block beside its 1 GiB source "
                            "(ulimit -v?)";
        }
        std::free(block);
    }
    void TearDown() override {
        if (src != nullptr) {
            munmap(src, limit);
        }
        Heap::TearDown();
    }
    char* src = nullptr;
};

TEST_F(Huge, LongestTextConverts) {
    src[0] = 'a';
    src[limit - 2] = 'z';
    char* p = CString(Text{src, limit - 1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sizes, std::vector<std::uint64_t>{limit});
    EXPECT_EQ(p[0], 'a');
    EXPECT_EQ(p[limit - 2], 'z');
    EXPECT_EQ(p[limit - 1], '\0');
    release(p);
}

TEST_F(Huge, TooLongTextEndsWithIndexReport) {
    expect_report(child::in_fork([&] { seen = CString(Text{src, limit}); }), index_report());
}

}  // namespace

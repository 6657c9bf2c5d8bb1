#include "report.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child.h"
#include "files.h"
#include "table.h"
#include "text.h"

namespace {

struct Error {
    const char* name = "";
    int err = 0;
    bool named = true;  // a number that the C library names, if only as unknown
};

void PrintTo(const Error& row, std::ostream* os) {
    *os << row.name;
}

class Reports : public testing::TestWithParam<Error> {};

// The write-error report names the error as the C library does (the
// program never leaves the C locale), those it has no text for included;
// a number that names no error gets the one fixed reason listed, never
// "Success" or "Unknown error".
TEST_P(Reports, WriteErrorNamesTheErrorAsTheCLibraryDoes) {
    const Error& row = GetParam();
    const child::Outcome e = child::in_fork([&row] { write_error(row.err); });
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 2);
    if (row.named) {
        EXPECT_EQ(e.err, std::string("fatal error: write error: ") + std::strerror(row.err) + "\n");
    } else {
        EXPECT_EQ(e.err, files::listed(EXPECTED_REPORTS, ": The C library named no error").line);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, Reports,
                         testing::Values(Error{"NoSpace", ENOSPC}, Error{"BadDescriptor", EBADF},
                                         Error{"InputOutput", EIO}, Error{"Unknown", 9999},
                                         Error{"Zero", 0, false}, Error{"Negative", -1, false},
                                         Error{"Lowest", INT_MIN, false}),
                         table::name_of<Error>);

TEST(Report, FatalAndPanicAreOneLineEach) {
    EXPECT_EQ(child::in_fork([] { fatal(text("a message")); }).err, "fatal error: a message\n");
    EXPECT_EQ(child::in_fork([] { panic(text("an error")); }).err,
              "panic: runtime error: an error\n");
}

}  // namespace

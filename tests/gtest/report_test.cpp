#include "report.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child.h"
#include "table.h"
#include "text.h"

namespace {

struct Error {
    const char* name = "";
    int err = 0;
};

void PrintTo(const Error& row, std::ostream* os) {
    *os << row.name;
}

class Reports : public testing::TestWithParam<Error> {};

// The write-error report names the error as the C library does (the
// program never leaves the C locale), those it has no text for included.
TEST_P(Reports, WriteErrorNamesTheErrorAsTheCLibraryDoes) {
    const int err = GetParam().err;
    const child::Outcome e = child::in_fork([err] { write_error(err); });
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, std::string("fatal error: write error: ") + std::strerror(err) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Errors, Reports,
                         testing::Values(Error{"NoSpace", ENOSPC}, Error{"BadDescriptor", EBADF},
                                         Error{"InputOutput", EIO}, Error{"Zero", 0},
                                         Error{"Unknown", 9999}, Error{"Negative", -1},
                                         Error{"Lowest", INT_MIN}),
                         table::name_of<Error>);

TEST(Report, FatalAndPanicAreOneLineEach) {
    EXPECT_EQ(child::in_fork([] { fatal(text("a message")); }).err, "fatal error: a message\n");
    EXPECT_EQ(child::in_fork([] { panic(text("an error")); }).err,
              "panic: runtime error: an error\n");
}

}  // namespace

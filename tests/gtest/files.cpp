/*
 * Reads whole files for the tests to compare with, parses one kind into reports, and makes
 * temporary files. Errors in reading become values: file_bytes answers with a message, which holds
 * no complete line, so expected_reports finds nothing and listed returns its mismatch report.
 */
#include "files.h"

#include <fcntl.h>
#include <stdlib.h>  // getenv, mkostemp
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child.h"

namespace files {

std::string file_bytes(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string("<cannot read ") + path + ": " + std::strerror(errno) + ">";
    }
    std::string s = child::read_all(fd);
    close(fd);
    return s;
}

std::vector<Report> expected_reports(const char* path) {
    const std::string text = file_bytes(path);
    std::vector<Report> reports;
    // Text after the last line feed is ignored.
    for (std::size_t at = 0, end = 0; (end = text.find('\n', at)) != std::string::npos;
         at = end + 1) {
        // The search can run into the next line, hence the check against end.
        const std::size_t space = text.find(' ', at);
        if (space == std::string::npos || space > end) {
            ADD_FAILURE() << path << ": not a status and a line: " << text.substr(at, end - at);
            continue;
        }
        // For "2 abc\n", space is 1 and end is 5: status 2, and four characters from 2, "abc\n". A
        // status that isn't a number makes std::stoi throw.
        reports.push_back(
            Report{std::stoi(text.substr(at, space - at)), text.substr(space + 1, end - space)});
    }
    return reports;
}

Report listed(const char* path, const std::string& end) {
    const std::vector<Report> all = expected_reports(path);
    std::vector<Report> found;
    std::copy_if(all.begin(), all.end(), std::back_inserter(found),
                 [&](const Report& r) { return r.line.ends_with(end + "\n"); });
    if (found.size() != 1) {
        // No exit status is -1, so this equals no real ending.
        return Report{-1, "<" + std::to_string(found.size()) + " reports of " + path +
                              " end with '" + end + "'>"};
    }
    return found[0];
}

std::string temp_dir() {
    const char* dir = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int temp_file(std::string& path) {
    path = temp_dir() + "/greeting_test.XXXXXX";
    // Overwrites the X's in path itself; the caller closes the descriptor and removes the file.
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no temporary file in " << temp_dir() << ": " << std::strerror(errno);
    return fd;
}

}  // namespace files

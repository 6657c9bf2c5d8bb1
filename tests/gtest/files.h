#pragma once
// The files that the tests compare with, and where they write their own.
#include <string>
#include <vector>

namespace files {

// The bytes of a file; if it cannot be read, a text that says so, which
// every comparison with it then shows.
std::string file_bytes(const char* path);

// Where a sandboxed builder wants temporary files: TMPDIR, else /tmp.
std::string temp_dir();

// A line of expected_reports: an exit status and the report line, with its
// line feed, that the program may end with.
struct Report {
    int status = 0;
    std::string line;
    bool operator==(const Report&) const = default;
};
std::vector<Report> expected_reports(const char* path);
// The one report of those at path whose line ends with end and its line
// feed; if not exactly one does, a report that says so, which every
// comparison with it then shows.
Report listed(const char* path, const std::string& end);

// A new empty file under temp_dir(), open for reading and writing, its path
// in path; -1 after a failure that the test is told of.
int temp_file(std::string& path);

}  // namespace files

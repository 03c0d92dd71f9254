// A directory tree made for one test in a private temporary folder, with exact
// sizes, times and modes; removed when the test ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillory::testing {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Creates the directory and its parents.
    TempTree& Dir(const std::string& relative);
    // A file of exactly size bytes (sparse), modified at mtime (seconds since 1970).
    TempTree& File(const std::string& relative, uint64_t size, int64_t mtime = 1765000000, mode_t mode = 0644);
    TempTree& Symlink(const std::string& relative, const std::string& target);
    // Another name (hard link) of the file existing, made with its parents.
    TempTree& HardLink(const std::string& relative, const std::string& existing);
    TempTree& Times(const std::string& relative, int64_t mtime, int64_t atime);

private:
    std::string root_;
};

// Seconds since 1970 of a UTC calendar time (tests run with TZ=UTC).
int64_t UtcTime(int year, int month, int day, int hour, int minute, int second = 0);

// Reads a whole file; splits a report into its lines, checking every line ends in CR LF.
std::string ReadFile(const std::string& path);
std::vector<std::string> ReportLines(const std::string& text);

}  // namespace quillory::testing

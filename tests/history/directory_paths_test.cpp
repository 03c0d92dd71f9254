#include <gtest/gtest.h>

#include "history/directory_paths.h"

namespace quillory {
namespace {

// Paths to rows (as recorded), rows to paths again, and the rows as a file holds
// them joined again (as loaded).
struct RoundTrip {
    explicit RoundTrip(const std::vector<std::string>& paths) {
        std::vector<RecordedDirectory> directories;
        for (const std::string& path : paths) directories.push_back({path});
        stored = RecordedDirectories::FromPaths(directories);
        std::vector<LoadedDirectoryName> loaded;
        for (size_t i = 0; i < stored.size(); ++i) {
            std::optional<int64_t> parent;
            if (stored[i].Parent != 0) parent = stored[i].Parent;
            loaded.push_back({static_cast<int64_t>(i) + 1, parent, std::string(stored.Name(i))});
            spelt.push_back(stored.Path(i));
        }
        EXPECT_TRUE(JoinDirectoryPaths(loaded, joined));
    }
    RecordedDirectories stored;
    std::vector<std::string> spelt;
    std::vector<std::string> joined;
};

TEST(DirectoryPaths, GiveBackTheSameBytesInAnyOrder) {
    const std::vector<std::vector<std::string>> cases = {
        {"", "a", "a/b", "a/b/c", "d"},
        {"a/b/c", "a/b", "", "a"},                   // children before their parents
        {"a/b/c", "x/y"},                            // parents not recorded, no base
        {"", "/abs", "a", "a//b", "a/", "a/b/"},     // odd slashes
        {"", "caf\xe9", "caf\xe9/\n\x01", "a", "a"},  // not UTF-8; a path twice
    };
    for (const auto& paths : cases) {
        RoundTrip trip(paths);
        EXPECT_EQ(trip.joined, paths);
        EXPECT_EQ(trip.spelt, paths);
    }
    RoundTrip trip({"a/b/c", "", "a", "a/b"});
    const RecordedDirectories& stored = trip.stored;
    EXPECT_EQ(stored[0].Parent, 4u);  // "c" under "a/b"
    EXPECT_EQ(stored.Name(0), "c");
    EXPECT_EQ(stored[1].Parent, 0u);
    EXPECT_EQ(stored[2].Parent, 2u);
    EXPECT_EQ(stored.Name(2), "a");
}

// As a walk records them: each below the one open, names only.
TEST(DirectoryPaths, AddedBelowTheirParents) {
    RecordedDirectories directories;
    uint32_t base = directories.Add(0, "");
    uint32_t a = directories.Add(base, "a");
    directories.Add(directories.Add(a, "b"), "c\xff");
    directories.Add(base, "d");
    directories.Add(99, "whole/path");  // no such parent yet: kept whole
    std::vector<std::string> paths;
    for (const RecordedDirectory& directory : directories.WithPaths()) paths.push_back(directory.Path);
    EXPECT_EQ(paths, (std::vector<std::string>{"", "a", "a/b", "a/b/c\xff", "d", "whole/path"}));
}

TEST(DirectoryPaths, ADamagedFileIsNoticed) {
    struct Case {
        const char* what;
        std::vector<LoadedDirectoryName> names;
    } cases[] = {
        {"missing parent", {{1, std::nullopt, "a"}, {2, 7, "b"}}},
        {"its own parent", {{1, 1, "a"}}},
        {"a circle", {{1, 3, "a"}, {2, 1, "b"}, {3, 2, "c"}}},
    };
    for (const Case& test : cases) {
        std::vector<std::string> paths;
        EXPECT_FALSE(JoinDirectoryPaths(test.names, paths)) << test.what;
    }
}

}  // namespace
}  // namespace quillory

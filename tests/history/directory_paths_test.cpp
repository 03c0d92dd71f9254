#include <gtest/gtest.h>

#include "history/directory_paths.h"

namespace quillory {
namespace {

// The stored names point into the directories, which live as long as this.
struct RoundTrip {
    explicit RoundTrip(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) directories.push_back({path});
        stored = SplitDirectoryPaths(directories);
        std::vector<LoadedDirectoryName> loaded;
        for (size_t i = 0; i < stored.size(); ++i)
            loaded.push_back({static_cast<int64_t>(i) + 1, stored[i].Parent, std::string(stored[i].Name)});
        EXPECT_TRUE(JoinDirectoryPaths(loaded, joined));
    }
    std::vector<RecordedDirectory> directories;
    std::vector<StoredDirectoryName> stored;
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
    for (const auto& paths : cases) EXPECT_EQ(RoundTrip(paths).joined, paths);
    RoundTrip trip({"a/b/c", "", "a", "a/b"});
    const std::vector<StoredDirectoryName>& stored = trip.stored;
    EXPECT_EQ(stored[0].Parent, 4);  // "c" under "a/b"
    EXPECT_EQ(stored[0].Name, "c");
    EXPECT_EQ(stored[1].Parent, std::nullopt);
    EXPECT_EQ(stored[2].Parent, 2);
    EXPECT_EQ(stored[2].Name, "a");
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

#include "platform/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "report/report_output.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(listing);
    }
    return names;
}

// The work file is written and read back by name, as the report pipeline and the
// window do, yet no folder ever holds it.
TEST(PrivateWorkFile, HasNoNameInAnyFolderAndWorksByItsPath) {
    TempTree tree;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", tree.Root().c_str(), 1);
    {
        PrivateWorkFile file;
        ASSERT_FALSE(file.Create());
        EXPECT_TRUE(Entries(tree.Root()).empty());

        struct stat facts {};
        ASSERT_EQ(stat(file.Path().c_str(), &facts), 0);
        EXPECT_TRUE(S_ISREG(facts.st_mode));
        EXPECT_EQ(facts.st_mode & 0777, 0600u);
        EXPECT_EQ(facts.st_nlink, 0u);

        for (const char* line : {"first", "second"}) {
            ReportOutput out(file.Path());
            out.WriteLine(line);
            EXPECT_FALSE(out.Close());
        }
        EXPECT_EQ(testing::ReadFile(file.Path()), "first\r\nsecond\r\n");
        EXPECT_FALSE(TruncateReportFile(file.Path()));
        EXPECT_EQ(testing::ReadFile(file.Path()), "");
        EXPECT_TRUE(Entries(tree.Root()).empty());

        file.Remove();
        EXPECT_EQ(file.Path(), "");
    }
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

// A program that starts another one (a browser, a print command) must not hand it
// the work file: it would outlive this program in the child.
TEST(PrivateWorkFile, IsNotInheritedByStartedPrograms) {
    PrivateWorkFile file;
    ASSERT_FALSE(file.Create());
    const std::string path = file.Path();
    const int fd = std::stoi(path.substr(path.rfind('/') + 1));
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
}

}  // namespace
}  // namespace quillory

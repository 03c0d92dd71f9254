/*
 * Checks OpenRegularFile on one path of each kind in a temporary tree. Only a regular file, named
 * directly or through a symbolic link, yields a descriptor and its size. Anything else yields a
 * Kind text, and Error is set only when the path leads nowhere.
 */
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

// What a user (or another user, in a shared folder) can name for the window to open.
TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverWaits) {
    TempTree tree;
    // to-zero leads to a device, so links are followed before the kind is judged.
    tree.File("report.txt", 1234).Dir("folder").Symlink("link.txt", "report.txt").Symlink("to-zero", "/dev/zero");
    ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = tree.Path("socket");
    // sun_path has a fixed size; the path and its terminating nul must fit before strcpy.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket's entry at socketPath, giving a socket to name.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        std::string kind;
        bool opened;
        uint64_t size;
    } cases[] = {
        {tree.Path("report.txt"), "", true, 1234},
        {tree.Path("link.txt"), "", true, 1234},
        {tree.Path("folder"), "a directory", false, 0},
        // A FIFO without a writer would block a plain open for ever.
        {tree.Path("fifo"), "a FIFO", false, 0},
        {socketPath, "a socket", false, 0},
        {"/dev/zero", "a device", false, 0},
        {tree.Path("to-zero"), "a device", false, 0},
        {tree.Path("missing.txt"), "", false, 0},
    };
    for (const auto& c : cases) {
        const OpenedRegularFile file = OpenRegularFile(c.path);
        EXPECT_EQ(std::string(file.Kind), c.kind) << c.path;
        EXPECT_EQ(file.Fd >= 0, c.opened) << c.path;
        EXPECT_EQ(file.Size, c.size) << c.path;
        // missing.txt is the only case with neither a descriptor nor a kind, hence the only one
        // with an error.
        EXPECT_EQ(static_cast<bool>(file.Error), !c.opened && c.kind.empty()) << c.path;
        if (file.Fd >= 0) close(file.Fd);
    }
    close(listener);
}

}  // namespace
}  // namespace quillory

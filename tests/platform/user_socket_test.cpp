/*
 * Checks PrivateSocketFolder, which picks the folder for the user's socket. It takes
 * XDG_RUNTIME_DIR when that is an absolute path to a folder closed to others. Otherwise it takes
 * TMPDIR/quillory-<effective uid>, made with mode 0700 when missing. A Problem text is reported
 * when what is there is a link, not a directory, open to others, or someone else's. ScopedVariable
 * keeps each case's environment from leaking into the next.
 */
#include "platform/user_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

// Owner given to planted folders in the root-only cases; the expected problem text quotes this
// number.
constexpr uid_t kOtherUser = 65534;

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    // A nullopt value unsets the variable instead of setting it empty.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the callers pass string literals.
    const char* name_;
    // Empty when the variable was unset before.
    std::optional<std::string> old_;
};

// The fallback folder expected when TMPDIR points at the tree's tmp folder.
std::string Fallback(const TempTree& tree) { return tree.Path("tmp/quillory-" + std::to_string(geteuid())); }

mode_t ModeOf(const std::string& path) {
    struct stat facts {};
    // lstat reports a symbolic link itself, not its target; if lstat fails, facts stays zero and
    // the mode reads 0.
    lstat(path.c_str(), &facts);
    // Keeps the setuid, setgid and sticky bits too, so 0700 is matched exactly.
    return facts.st_mode & 07777;
}

// What another local user could have left where the folder is looked for.
TEST(PrivateSocketFolder, RefusesAnythingButTheUsersOwnClosedFolder) {
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        void (*plant)(const TempTree&);
        bool needsRoot;
        const char* problem;  // nullptr: the fallback folder is used
    } cases[] = {
        {"missing: made with mode 0700", [](const TempTree&) {}, false, nullptr},
        {"own and closed", [](const TempTree& t) { mkdir(Fallback(t).c_str(), 0700); }, false, nullptr},
        {"own but open to others",
         [](const TempTree& t) {
             mkdir(Fallback(t).c_str(), 0700);
             // mkdir's mode is cut by the umask, so chmod sets exactly the bits meant.
             chmod(Fallback(t).c_str(), 0755);
         },
         false, "others have access to it (mode 0755)"},
        {"a link to an own closed folder", [](const TempTree& t) { symlink(t.Path("mine").c_str(), Fallback(t).c_str()); },
         false, "it is a symbolic link"},
        {"a plain file", [](const TempTree& t) { close(creat(Fallback(t).c_str(), 0600)); }, false,
         "it is not a directory"},
        {"another user's closed folder",
         [](const TempTree& t) {
             mkdir(Fallback(t).c_str(), 0700);
             (void)chown(Fallback(t).c_str(), kOtherUser, kOtherUser);
         },
         true, "it belongs to user id 65534"},
        {"another user's open folder",
         [](const TempTree& t) {
             mkdir(Fallback(t).c_str(), 0700);
             chmod(Fallback(t).c_str(), 0777);
             (void)chown(Fallback(t).c_str(), kOtherUser, kOtherUser);
         },
         true, "it belongs to user id 65534"},
    };
    for (const auto& c : cases) {
        // Handing a folder to another user needs root, so these cases are skipped otherwise.
        if (c.needsRoot && !root) continue;
        TempTree tree;
        tree.Dir("tmp").Dir("mine");
        // "mine" is closed, so the link case is refused only for being a link.
        chmod(tree.Path("mine").c_str(), 0700);
        // With no runtime folder, the fallback is the only place looked at.
        ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        ScopedVariable tmp("TMPDIR", tree.Path("tmp"));
        c.plant(tree);
        const SocketFolder folder = PrivateSocketFolder();
        // The path is the fallback in every case, even when a problem is reported.
        EXPECT_EQ(folder.Path, Fallback(tree)) << c.what;
        if (c.problem) {
            EXPECT_EQ(folder.Problem, c.problem) << c.what;
        } else {
            EXPECT_EQ(folder.Problem, "") << c.what;
            EXPECT_EQ(ModeOf(folder.Path), 0700u) << c.what;
        }
    }
    // The skip is reported only after every other case has run.
    if (!root) GTEST_SKIP() << "the cases of another user's folder need root";
}

TEST(PrivateSocketFolder, TakesTheRuntimeFolderOnlyWhenItIsPrivate) {
    const struct {
        const char* what;
        mode_t mode;
        bool relative;
        bool used;
    } cases[] = {
        {"private", 0700, false, true},
        {"shared with everyone (sticky, as /tmp)", 01777, false, false},
        {"readable by the group", 0750, false, false},
        {"a relative path", 0700, true, false},
    };
    for (const auto& c : cases) {
        TempTree tree;
        tree.Dir("tmp").Dir("runtime");
        // Modes 01777 and 0750 both let someone else in, so the runtime folder is passed over. A
        // relative path is passed over whatever its mode.
        chmod(tree.Path("runtime").c_str(), c.mode);
        ScopedVariable runtime("XDG_RUNTIME_DIR", c.relative ? std::string("runtime") : tree.Path("runtime"));
        ScopedVariable tmp("TMPDIR", tree.Path("tmp"));
        const SocketFolder folder = PrivateSocketFolder();
        // Passing over the runtime folder is no problem: the fallback is used instead.
        EXPECT_EQ(folder.Problem, "") << c.what;
        EXPECT_EQ(folder.Path, c.used ? tree.Path("runtime") : Fallback(tree)) << c.what;
    }
}

TEST(PeerIsThisUser, KnowsItsOwnProcess) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends belong to this process, so the peer is this user.
    EXPECT_TRUE(PeerIsThisUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    // Not a socket at all: no peer to trust.
    EXPECT_FALSE(PeerIsThisUser(0));
}

}  // namespace
}  // namespace quillory

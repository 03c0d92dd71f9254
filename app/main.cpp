// quillory: disk reports. Runs every mode without a window itself, so that an
// unattended run never loads the window's libraries, and starts quillory-window
// when the window is wanted.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/program.h"
#include "batch/messages.h"

namespace {

// The window program is this executable's sibling, found through the kernel's link to
// it: argv[0], PATH and the environment are chosen by whoever starts us. The arguments
// go on unchanged, argv[0] with them, so that the window still calls itself quillory.
int StartWindowProgram(int, char** argv, const std::string&) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length < 0 || length == static_cast<ssize_t>(sizeof self)) {
        const int error = length < 0 ? errno : ENAMETOOLONG;
        quillory::Say(std::string("cannot find the window program: /proc/self/exe: ") + std::strerror(error));
        return 1;
    }
    std::string program(self, static_cast<size_t>(length));
    // Never a relative name, which execv would look up in the working directory.
    if (program.empty() || program.front() != '/') {
        quillory::Say("cannot find the window program: /proc/self/exe is not an absolute path: " + program);
        return 1;
    }
    program.erase(program.rfind('/') + 1);
    program += "quillory-window";
    execv(program.c_str(), argv);
    quillory::Say("cannot start the window program " + program + ": " + std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) { return quillory::RunProgram(argc, argv, StartWindowProgram); }

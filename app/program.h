// What quillory and quillory-window share: the start of the process and the
// command line, which either runs without a window or hands over to one.
#pragma once

#include <string>

namespace quillory {

// Opens the window with the arguments of main; fileToOpen is the report named on the
// command line, if any. Returns the process's exit status.
using WindowStarter = int (*)(int argc, char** argv, const std::string& fileToOpen);

// The whole program: the process set up first (standard descriptors, descriptor and
// malloc arena limits, the user's locale), then what its command line asks for.
// Returns the exit status.
int RunProgram(int argc, char** argv, WindowStarter startWindow);

}  // namespace quillory

// Where the history database lives when no settings key names it.
#pragma once

#include <string>

namespace quillory {

// $XDG_STATE_HOME/quillory/history.sqlite, else ~/.local/state/quillory/history.sqlite
// (home from $HOME, else the password database). Empty when there is no home.
std::string DefaultHistoryPath();

// Creates the missing folders above path with mode 0700; folders already there are
// left as they are. Returns an error message, or "" when the folder is there.
std::string CreateHistoryFolder(const std::string& path);

}  // namespace quillory

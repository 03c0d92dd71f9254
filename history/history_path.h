// Where the history database lives when no settings key names it.
#pragma once

#include <string>

namespace quillory {

// $STATE_DIRECTORY/history.sqlite (systemd's StateDirectory=), else
// $XDG_STATE_HOME/quillory/history.sqlite, else ~/.local/state/quillory/history.sqlite
// (home from $HOME, else the password database). Root without a home of its own
// (none, or "/") keeps it in /var/lib/quillory. Empty when there is no place.
std::string DefaultHistoryPath();

// Creates the missing folders above path with mode 0700; folders already there are
// left as they are. Returns an error message, or "" when the folder is there.
std::string CreateHistoryFolder(const std::string& path);

// The base directory as the history knows it: absolute, with symbolic links, "." and
// ".." resolved and no doubled or trailing "/", so that every spelling of one tree
// finds the same scans. A path that cannot be resolved is made absolute as written.
std::string CanonicalBase(const std::string& base);

}  // namespace quillory

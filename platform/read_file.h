// Small system files (/proc, /etc) read whole.
#pragma once

#include <string>

namespace quillory {

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const char* path);

// Appends what is left to read of fd to text. Returns 0, or the errno of a failed read.
int ReadRest(int fd, std::string& text);

}  // namespace quillory

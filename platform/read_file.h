// Small system files (/proc, /etc) read whole.
#pragma once

#include <string>

namespace quillory {

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const char* path);

}  // namespace quillory

// The private report work file of the interactive mode.
#pragma once

#include <string>
#include <system_error>

namespace quillory {

// Creates an empty file with mode 0600 in $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp,
// with a unique name. Returns its path, or an error.
std::string CreatePrivateWorkFile(std::error_code& error);

}  // namespace quillory

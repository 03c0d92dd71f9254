// Messages of an unattended run on stderr.
#pragma once

#include <string_view>

namespace quillory {

// Writes "quillory: MESSAGE" as one line. Control characters in it (a newline or tab
// in a file name) are escaped as the reports escape them, so that a log reader sees
// one line per message. A failed write is ignored: stderr may be a pipe whose reader
// has gone, and that must not stop the run.
void Say(std::string_view message);

}  // namespace quillory

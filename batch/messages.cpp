#include "batch/messages.h"

#include <cstdio>
#include <string>

#include "report/text_format.h"

namespace quillory {

void Say(std::string_view message) {
    const std::string line = "quillory: " + EscapeControls(message) + "\n";
    // One write, so that messages of runs sharing a log do not interleave within a line.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace quillory

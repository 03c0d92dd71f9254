// SIGTERM, SIGINT and SIGHUP during an unattended run: the handler only notes the
// signal in one flag; the run's context points at it (ReportControl::Termination),
// the walk and the report output see it there and stop, and the run then keeps just
// the reports that were completed.
#pragma once

#include <atomic>

namespace quillory {

// Installs the handlers (once per process); a second such signal ends the process
// at once, as without a handler.
void CatchTerminationSignals();

// Where the handlers note the signal that asked the run to stop (0: none yet).
const std::atomic<int>& TerminationFlag();

}  // namespace quillory

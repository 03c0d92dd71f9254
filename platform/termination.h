// SIGTERM, SIGINT and SIGHUP during an unattended run: the handler only notes the
// signal; the walk and the report output see it and stop, and the run then keeps
// just the reports that were completed.
#pragma once

namespace quillory {

// Installs the handlers (once per process); a second such signal ends the process
// at once, as without a handler.
void CatchTerminationSignals();

// The signal that asked the run to stop, or 0.
int TerminationSignal();

// For tests: as if sig had arrived (0 clears it).
void SetTerminationSignal(int sig);

}  // namespace quillory

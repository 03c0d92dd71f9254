// The unattended run: one report, or one per line of the base-directory list,
// appended to the report file.
#pragma once

namespace quillory {

// Exit statuses of a batch run.
enum BatchExitStatus {
    kBatchOk = 0,
    kBatchIncomplete = 1,   // some directories could not be read
    kBatchFailed = 2,       // the report file (or the list) could not be used
};

// Runs with the options already read from the settings file. Problems are told on
// stderr; returns the process exit status.
int RunBatch();

}  // namespace quillory

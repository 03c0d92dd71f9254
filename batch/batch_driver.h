// The unattended run: one report, or one per line of the base-directory list,
// appended to the report file.
#pragma once

#include <functional>
#include <istream>
#include <string>

#include "core/report_context.h"

namespace quillory {

// Exit statuses of a batch run.
enum BatchExitStatus {
    kBatchOk = 0,
    kBatchIncomplete = 1,   // some directories could not be read
    kBatchFailed = 2,       // the report file (or the list) could not be used
    kBatchGrew = 3,         // a Growth report: the total grew by more than its limit
};

// Calls onLine for each line of a base-directory list: the line end (LF or CR LF)
// and a leading UTF-8 byte-order mark dropped, empty lines included. Stops when
// onLine returns false. Returns false when the stream failed while reading.
bool ForEachListLine(std::istream& list, const std::function<bool(const std::string&)>& onLine);

// Runs with the options already read from the settings file into the context.
// Problems are told on stderr; returns the process exit status.
int RunBatch(ReportContext& context);

}  // namespace quillory

// Appends report lines to a file through one buffer; every write is checked and the
// first failure is kept, so that no report is taken as written when it is not.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "core/report_context.h"

namespace quillory {

class ReportOutput {
public:
    // Opens path for appending (created when missing).
    explicit ReportOutput(const std::string& path);
    // Appends through fd, which stays open and the caller's (the locked report file).
    explicit ReportOutput(int fd);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Line ends after this: CR LF (the default, as the text reports have always been
    // written) or LF for the forms programs read.
    void SetLineEnd(const char* lineEnd) {
        lineEnd_ = lineEnd;
        lineEndLength_ = std::strlen(lineEnd);
    }
    // Lines after control's termination signal are refused.
    void StopOnTermination(const ReportControl& control) { control_ = &control; }
    // The line's bytes followed by the line end. Nothing more is written once the run was
    // asked to stop by a signal: the report is then incomplete (EINTR).
    void WriteLine(std::string_view line);
    // A line built in place: append its bytes to what OpenLine returns, then
    // CloseLine, which adds the line end (or takes the bytes back, as WriteLine
    // would not have written them).
    std::string& OpenLine() {
        lineStart_ = buffer_.size();
        return buffer_;
    }
    void CloseLine();
    // Flushes and closes; returns the first error of the whole life of the output.
    std::error_code Close();
    const std::error_code& Error() const { return error_; }

private:
    void Flush();

    int fd_ = -1;
    bool ownsFd_ = true;
    const char* lineEnd_ = "\r\n";
    size_t lineEndLength_ = 2;
    const ReportControl* control_ = nullptr;
    std::string buffer_;
    size_t lineStart_ = 0;
    std::error_code error_;
};

// Empties (or creates) the file. Returns the error when it cannot.
std::error_code TruncateReportFile(const std::string& path);

}  // namespace quillory

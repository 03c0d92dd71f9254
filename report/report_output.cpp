/*
 * Report lines are collected in one in-memory buffer and written to a file descriptor whenever the
 * buffer reaches 256 KiB, and again at Close. Lines arrive through OpenLine and CloseLine, or
 * through WriteLine, which calls both. CloseLine adds the line end. Close writes what is left and
 * closes the descriptor only if the output opened it. The first error is kept for the whole life
 * of the output.
 */
#include "report/report_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>


namespace quillory {

namespace {
constexpr size_t kBufferSize = 256 * 1024;

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }
}  // namespace

ReportOutput::ReportOutput(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) error_ = LastError();
    buffer_.reserve(kBufferSize);
}

ReportOutput::ReportOutput(int fd) : fd_(fd), ownsFd_(false) {
    if (fd_ < 0) error_ = std::error_code(EBADF, std::generic_category());
    buffer_.reserve(kBufferSize);
}

ReportOutput::~ReportOutput() { Close(); }

void ReportOutput::WriteLine(std::string_view line) {
    OpenLine().append(line);
    CloseLine();
}

void ReportOutput::CloseLine() {
    // A signal counts as an error. Because Flush writes nothing once an error is set, lines still
    // waiting in the buffer are dropped along with this one.
    if (!error_ && control_ && control_->TerminationSignal() != 0) error_ = std::error_code(EINTR, std::generic_category());
    if (error_) {
        // The min stops resize from growing the buffer when lineStart_ lies past its end.
        buffer_.resize(std::min(lineStart_, buffer_.size()));
        return;
    }
    for (size_t k = 0; k < lineEndLength_; ++k) buffer_.push_back(lineEnd_[k]);
    if (buffer_.size() >= kBufferSize) Flush();
}

void ReportOutput::Flush() {
    size_t done = 0;
    while (!error_ && done < buffer_.size()) {
        ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            // A write interrupted before any byte is retried. A short write loops until the rest
            // is written.
            if (errno == EINTR) continue;
            error_ = LastError();
        } else {
            done += static_cast<size_t>(n);
        }
    }
    buffer_.clear();
}

std::error_code ReportOutput::Close() {
    if (fd_ < 0) return error_;
    Flush();
    // A failed close is recorded only when nothing failed earlier, so Close still returns the
    // first error.
    if (ownsFd_ && close(fd_) != 0 && !error_) error_ = LastError();
    fd_ = -1;
    return error_;
}

std::error_code TruncateReportFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return LastError();
    if (close(fd) != 0) return LastError();
    return {};
}

}  // namespace quillory

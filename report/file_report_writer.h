// The writer of the four file reports (File Listing, Large Files, Deletion
// Candidates, Time Range): one layout, with the kind's title, search criteria and
// header lines as the only differences.
#pragma once

#include <memory>

#include "report/report_writer.h"
#include "report/text_format.h"
#include "scan/file_scan.h"

namespace quillory {

// What a file kind's header says of its search: its "Search criteria.." lines, and
// whether it names the hidden and system filters (the kinds that have them).
struct FileSearchHeader {
    void (*CriteriaLines)(const ReportOptions& options, const TextStyle& style, ReportOutput& out);
    bool HiddenAndSystem;
};

extern const FileSearchHeader kFileListingHeader;
extern const FileSearchHeader kLargeFilesHeader;
extern const FileSearchHeader kDeletionCandidatesHeader;
extern const FileSearchHeader kTimeRangeHeader;

class FileReportWriter : public ReportWriter {
public:
    FileReportWriter(ReportContext& context, const FileScan& scan, const FileSearchHeader& header);

private:
    void DescribeColumns(ReportColumns& columns) override;
    void WriteOwnHeaderLines(ReportOutput& out) override;
    void WriteItem(ReportOutput& out, int64_t index) override;
    void WriteTotals(ReportOutput& out) override;

    bool IsListedDirectory(int64_t index) const;
    void AppendNameCell(std::string& out, int64_t index) const;

    const FileScan& files_;
    const FileSearchHeader& header_;
    uint32_t previousDirectory_ = 0;
    std::string heading_;  // the directory heading being written
    bool groupHeadings_;
};

}  // namespace quillory

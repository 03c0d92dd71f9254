// The writer of the four file reports (File Listing, Large Files, Deletion
// Candidates, Time Range): one layout, with the kind's title, search criteria and
// header lines as the only differences.
#pragma once

#include <memory>

#include "report/report_writer.h"
#include "scan/file_scan.h"

namespace quillory {

class FileReportWriter : public ReportWriter {
public:
    FileReportWriter(ReportContext& context, const FileScan& scan);

private:
    void DescribeColumns(ReportColumns& columns) override;
    void WriteOwnHeaderLines(ReportOutput& out) override;
    void WriteItem(ReportOutput& out, int64_t index) override;
    void WriteTotals(ReportOutput& out) override;

    void WriteSearchCriteria(ReportOutput& out);
    bool IsListedDirectory(int64_t index) const;
    void AppendNameCell(std::string& out, int64_t index) const;

    const FileScan& files_;
    std::string previousDirectory_;
    bool groupHeadings_;
};

}  // namespace quillory

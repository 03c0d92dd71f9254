// The Directory Size report: one line per directory with its file count, sizes,
// shares of the whole, dates and owner.
#pragma once

#include "report/report_writer.h"
#include "scan/directory_size_scan.h"

namespace quillory {

class DirectorySizeWriter : public ReportWriter {
public:
    DirectorySizeWriter(ReportContext& context, const DirectorySizeScan& scan);

    // "/Name" at the top levels; below them a blank and one dot per level before the name.
    static std::string IndentedName(uint32_t depth, std::string_view name) {
        std::string cell;
        AppendIndentedName(cell, depth, name);
        return cell;
    }
    static void AppendIndentedName(std::string& out, uint32_t depth, std::string_view name);

private:
    void DescribeColumns(ReportColumns& columns) override;
    void WriteOwnHeaderLines(ReportOutput& out) override;
    void WriteTotals(ReportOutput& out) override;
    void WriteNoItemsBanner(ReportOutput& out) override;
    void WriteClosingLines(ReportOutput& out) override;

    const DirectorySizeScan& dirs_;
    const DirectorySizeOptions& ds_;
};

}  // namespace quillory

// The Growth report: per changed directory its size then and now and the change,
// then new, vanished and grown large files and, when asked, the owners; totals of
// then, now and the change.
#pragma once

#include <optional>
#include <vector>

#include "report/report_writer.h"
#include "scan/growth_scan.h"

namespace quillory {

class GrowthWriter : public ReportWriter {
public:
    GrowthWriter(ReportContext& context, const GrowthScan& scan);

    // One line of the report: a directory, a large file or an owner.
    struct Line {
        enum class Section { Directory, NewLargeFile, VanishedLargeFile, GrownLargeFile, Owner, Total, ShrunkLargeFile } Kind;
        const char* Presence;  // "(new)", "(gone)" or null
        bool HasOld;           // not for what appeared since
        bool HasNew;           // not for what vanished
        uint64_t OldSize;
        uint64_t NewSize;
        int64_t Change;
        std::optional<double> ChangePercent;
        std::optional<int64_t> FilesChange;
        const std::string* Text;  // path below the base, or owner
        bool HasChange;           // not for a directory that one scan could not read
    };

private:
    void ApplyMinimumWidths() override;
    void DescribeColumns(ReportColumns& columns) override;
    void WriteOwnHeaderLines(ReportOutput& out) override;
    void WriteItem(ReportOutput& out, int64_t index) override;
    void WriteTotals(ReportOutput& out) override;
    void WriteNoItemsBanner(ReportOutput& out) override;

    std::string SignedCount(int64_t value) const;
    std::string PercentCell(const Line& line) const;

    const GrowthScan& growth_;
    const GrowthOptions& options_;
    std::vector<Line> lines_;
    size_t sizeWidth_ = 8;
    size_t changeWidth_ = 6;
    size_t percentWidth_ = 8;
    size_t filesWidth_ = 12;
};

// The report's lines in report order: directories, the kinds of large files, then the
// owners when asked for; none for the first scan of a base. threshold is the scan's
// large-file size; a form that is not Regular gets the totals as a last line.
std::vector<GrowthWriter::Line> GrowthLines(const GrowthResult& result, uint64_t threshold, bool owners,
                                            bool regular);

// A change in percent as the report shows it: two decimals with its sign before the
// digits ("+400.00%", " -37.50%").
std::string SignedPercentCell(const TextStyle& style, double percent);

}  // namespace quillory

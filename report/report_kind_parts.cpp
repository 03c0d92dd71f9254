/*
 * Ties each report kind to its scanner factory, text writer, record reader and Prometheus series
 * through one constant table. The templates adapt scan classes and writers of different shapes to
 * the uniform function types of a row. They cast the ScanBase back to the type the row's own
 * MakeScanner created, so a row's functions must only be given scans from that row. PartsOf looks
 * a kind up in the table.
 */
#include "report/report_kind_parts.h"

#include "report/directory_size_writer.h"
#include "report/file_report_writer.h"
#include "report/fleet_writer.h"
#include "report/growth_writer.h"
#include "report/prometheus_series.h"
#include "scan/deletion_candidates_scan.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/fleet_scan.h"
#include "scan/growth_scan.h"
#include "scan/large_files_scan.h"
#include "scan/time_range_scan.h"

namespace quillory {

namespace {

template <class Scan>
std::unique_ptr<ScanBase> MakeScan(ReportContext& context) {
    return std::make_unique<Scan>(context);
}

// The criteria are fixed per instantiation, so one function is made for each file kind's criteria.
template <DescribeCriteria Criteria>
ReportRecords FileRecordsOf(ReportContext& context, const ScanBase& scan) {
    return FileRecords(context, scan, Criteria);
}

// The header is a template argument, so each file kind gets its own writer function with its
// header built in.
template <const FileSearchHeader& Header>
WriteOutcome WriteFileReport(ReportContext& context, const ScanBase& scan) {
    return FileReportWriter(context, static_cast<const FileScan&>(scan), Header).Write();
}

template <class Writer, class Scan>
WriteOutcome WriteText(ReportContext& context, const ScanBase& scan) {
    return Writer(context, static_cast<const Scan&>(scan)).Write();
}

// A Growth report of many hosts is the Fleet summary: read from the history, no walk.
std::unique_ptr<ScanBase> MakeGrowthScan(ReportContext& context) {
    if (WantsFleetSummary(context.Options.Growth)) return std::make_unique<FleetScan>(context);
    return std::make_unique<GrowthScan>(context);
}

WriteOutcome WriteGrowthText(ReportContext& context, const ScanBase& scan) {
    // The scan's dynamic type, set by MakeGrowthScan, picks the Fleet summary or the Growth
    // writer; the records below are chosen the same way.
    if (const auto* fleet = dynamic_cast<const FleetScan*>(&scan)) return WriteFleetSummary(context, *fleet);
    return GrowthWriter(context, static_cast<const GrowthScan&>(scan)).Write();
}

ReportRecords GrowthOrFleetRecords(ReportContext& context, const ScanBase& scan) {
    if (const auto* fleet = dynamic_cast<const FleetScan*>(&scan)) return FleetRecords(context, *fleet);
    return GrowthRecords(context, scan);
}

std::string GrowthSettingsProblem(const ReportOptions& options) { return FleetSettingsProblem(options.Growth); }

// The File listing, Deletion candidates and Time range rows have no ItemSeries, so their
// Prometheus output holds totals only. Only the Growth row has a settings check and needs history.
constexpr ReportKindParts kParts[] = {
    {.Kind = ReportKind::FileListing,
     .MakeScanner = MakeScan<FileListingScan>,
     .WriteText = WriteFileReport<kFileListingHeader>,
     .Records = FileRecordsOf<FileListingCriteria>,
     .TotalSeries = SizeTotalSeries},
    {.Kind = ReportKind::DirectorySize,
     .MakeScanner = MakeScan<DirectorySizeScan>,
     .WriteText = WriteText<DirectorySizeWriter, DirectorySizeScan>,
     .Records = DirectoryRecords,
     .TotalSeries = SizeTotalSeries,
     .ItemSeries = DirectorySizeItemSeries},
    {.Kind = ReportKind::LargeFiles,
     .MakeScanner = MakeScan<LargeFilesScan>,
     .WriteText = WriteFileReport<kLargeFilesHeader>,
     .Records = FileRecordsOf<LargeFilesCriteria>,
     .TotalSeries = SizeTotalSeries,
     .ItemSeries = LargeFilesItemSeries},
    {.Kind = ReportKind::DeletionCandidates,
     .MakeScanner = MakeScan<DeletionCandidatesScan>,
     .WriteText = WriteFileReport<kDeletionCandidatesHeader>,
     .Records = FileRecordsOf<DeletionCandidatesCriteria>,
     .TotalSeries = SizeTotalSeries},
    {.Kind = ReportKind::TimeRange,
     .MakeScanner = MakeScan<TimeRangeScan>,
     .WriteText = WriteFileReport<kTimeRangeHeader>,
     .Records = FileRecordsOf<TimeRangeCriteria>,
     .TotalSeries = SizeTotalSeries},
    // One base compared with its earlier scan, or the Fleet summary of many.
    {.Kind = ReportKind::Growth,
     .MakeScanner = MakeGrowthScan,
     .WriteText = WriteGrowthText,
     .Records = GrowthOrFleetRecords,
     .TotalSeries = GrowthTotalSeries,
     .ItemSeries = GrowthItemSeries,
     .SettingsProblem = GrowthSettingsProblem,
     .NeedsHistory = true},
};

}  // namespace

const ReportKindParts& PartsOf(ReportKind kind) {
    for (const ReportKindParts& parts : kParts)
        if (parts.Kind == kind) return parts;
    // A kind missing from the table gets the first row, File listing, rather than an error.
    return kParts[0];
}

}  // namespace quillory

/*
 * Maps each report kind to its options dialog through a constant table of factory functions and
 * runs the chosen dialog modally. MakeOptionsDialog returns the dialog of the first row whose kind
 * matches, and RunOptionsDialog owns that dialog only for the length of the call.
 */
#include <memory>

#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

namespace {

// One instantiation per dialog class gives each table row a plain function pointer with the same
// signature.
template <class Dialog>
std::unique_ptr<COptionsDlgBase> Make(ReportOptions& options, QSettings& profile, QWidget* parent) {
    return std::make_unique<Dialog>(options, profile, parent);
}

struct DialogRow {
    ReportKind Kind;
    std::unique_ptr<COptionsDlgBase> (*Create)(ReportOptions&, QSettings&, QWidget*);
};

constexpr DialogRow kDialogs[] = {
    {ReportKind::FileListing, Make<CFileListingDlg>},
    {ReportKind::DirectorySize, Make<CDirectorySizeDlg>},
    {ReportKind::LargeFiles, Make<CLargeFilesDlg>},
    {ReportKind::DeletionCandidates, Make<CDeletionCandidatesDlg>},
    {ReportKind::TimeRange, Make<CTimeRangeDlg>},
    {ReportKind::Growth, Make<CGrowthDlg>},
};

}  // namespace

std::unique_ptr<COptionsDlgBase> MakeOptionsDialog(ReportKind kind, ReportOptions& options, QSettings& profile,
                                                   QWidget* parent) {
    // Linear search; a kind with no row gives null.
    for (const DialogRow& row : kDialogs)
        if (row.Kind == kind) return row.Create(options, profile, parent);
    return nullptr;
}

bool RunOptionsDialog(ReportKind kind, ReportOptions& options, QSettings& profile, QWidget* parent) {
    std::unique_ptr<COptionsDlgBase> dialog = MakeOptionsDialog(kind, options, profile, parent);
    // A null dialog yields false, as Cancel would; the dialog is destroyed when the call returns.
    return dialog && dialog->exec() == QDialog::Accepted;
}

}  // namespace quillory::ui

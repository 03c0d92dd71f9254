#include <memory>

#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

bool RunOptionsDialog(ReportKind kind, QSettings& profile, QWidget* parent) {
    std::unique_ptr<COptionsDlgBase> dialog;
    switch (kind) {
    case ReportKind::FileListing: dialog = std::make_unique<CFileListingDlg>(profile, parent); break;
    case ReportKind::DirectorySize: dialog = std::make_unique<CDirectorySizeDlg>(profile, parent); break;
    case ReportKind::LargeFiles: dialog = std::make_unique<CLargeFilesDlg>(profile, parent); break;
    case ReportKind::DeletionCandidates: dialog = std::make_unique<CDeletionCandidatesDlg>(profile, parent); break;
    case ReportKind::TimeRange: dialog = std::make_unique<CTimeRangeDlg>(profile, parent); break;
    case ReportKind::Growth: dialog = std::make_unique<CGrowthDlg>(profile, parent); break;
    }
    return dialog && dialog->exec() == QDialog::Accepted;
}

}  // namespace quillory::ui

/*
 * Builds the options dialog for the large-files report: the shared file-report groups, plus an
 * editable size combo placed under the path box. When OK or batch saving runs, the base class
 * calls CheckFurther, which parses the typed size into checked_. It then calls StoreOptions, which
 * writes that parsed result.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

CLargeFilesDlg::CLargeFilesDlg(ReportOptions& edited, QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::LargeFiles, edited, profile, parent, QStringLiteral("Large Files Report Options"),
                      QStringLiteral("Select a directory and other options for your report...")) {
    setObjectName(QStringLiteral("LargeFilesDlg"));
    QGridLayout* options = MakeFileReportGroups(ShowBoxes::HiddenAndSystem);

    auto* sizeBox = new QGroupBox(QStringLiteral("File Size (bytes)"));
    auto* sizeColumn = new QVBoxLayout(sizeBox);
    fileSize_ = new QComboBox;
    fileSize_->setObjectName(QStringLiteral("FileSizeCombo"));
    fileSize_->setEditable(true);
    // NoInsert keeps a typed size out of the preset list; the value is still read back through
    // currentText.
    fileSize_->setInsertPolicy(QComboBox::NoInsert);
    fileSize_->addItems({QStringLiteral("500000"), QStringLiteral("1000000"), QStringLiteral("2000000"),
                         QStringLiteral("5000000"), QStringLiteral("10000000"), QStringLiteral("50000000"),
                         QStringLiteral("75000000")});
    // The stored text fills the box, not FileSizeBytes, so the user sees the size in the form last
    // kept.
    fileSize_->setEditText(QString::fromStdString(Edited().LargeFiles.FileSize));
    fileSize_->setWhatsThis(tr("The size in bytes from which a file counts as large. Pick a size or type one; "
                               "blanks and thousands separators may be typed between the digits, and a unit "
                               "after them: KB, MB, GB or TB (1024 bytes, 1024 KB...), as in 4 GB."));
    sizeColumn->addWidget(fileSize_);
    sizeColumn->addWidget(new QLabel(QStringLiteral("Only files equal to or larger than this will be listed.")));
    SetOptionsLayout(options, sizeBox);
    Initialise();
}

bool CLargeFilesDlg::CheckFurther() {
    // checked_ is kept for StoreOptions, which the base class calls only after every check has
    // passed.
    checked_ = CheckFileSizeText(fileSize_->currentText());
    const QString refusal = FileSizeRefusal(checked_, QStringLiteral("File Size"));
    if (refusal.isEmpty()) return true;
    Refuse(refusal);
    return false;
}

void CLargeFilesDlg::StoreOptions(ReportOptions& into) {
    LargeFilesOptions& o = into.LargeFiles;
    // The byte count and its text both come from the same parse, so they always agree with each
    // other.
    o.FileSizeBytes = checked_.Bytes;
    o.FileSize = checked_.Text.toStdString();
    StoreCommonOptions(o);
}

}  // namespace quillory::ui

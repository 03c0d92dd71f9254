#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>

#include "core/globals.h"
#include "report/file_size_text.h"
#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

FileSizeCheck CheckFileSizeText(const QString& text) {
    FileSizeCheck check;
    check.Result = FileSizeCheck::OutOfRange;
    if (text.isEmpty()) return check;
    std::string typed = text.toStdString();
    const SizeUnit unit = TakeSizeUnit(typed);
    const QString separators = QString::fromStdString(Run().ThousandsSeparator);
    const QChar separator = separators.isEmpty() ? QChar(u' ') : separators.front();
    QString digits;
    bool invalid = false;
    for (QChar c : QString::fromStdString(typed)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        } else if (c != QLatin1Char(' ') && c != separator) {
            invalid = true;
        }
    }
    if (invalid) {
        check.Result = FileSizeCheck::InvalidCharacter;
        return check;
    }
    if (digits.isEmpty()) return check;
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
    const std::optional<FileSizeThreshold> size = FileSizeOf(digits.toStdString(), unit, Run().ThousandsSeparator);
    if (!size) return check;
    check.Result = FileSizeCheck::Accepted;
    check.Bytes = size->Bytes;
    check.Text = QString::fromStdString(size->Shown);
    return check;
}

CLargeFilesDlg::CLargeFilesDlg(QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::LargeFiles, profile, parent, QStringLiteral("Large Files Report Options"),
                      QStringLiteral("Select a directory and other options for your report...")) {
    setObjectName(QStringLiteral("LargeFilesDlg"));
    QGridLayout* options = MakeFileReportGroups(ShowBoxes::HiddenAndSystem);

    auto* sizeBox = new QGroupBox(QStringLiteral("File Size (bytes)"));
    auto* sizeColumn = new QVBoxLayout(sizeBox);
    fileSize_ = new QComboBox;
    fileSize_->setObjectName(QStringLiteral("FileSizeCombo"));
    fileSize_->setEditable(true);
    fileSize_->setInsertPolicy(QComboBox::NoInsert);
    fileSize_->addItems({QStringLiteral("500000"), QStringLiteral("1000000"), QStringLiteral("2000000"),
                         QStringLiteral("5000000"), QStringLiteral("10000000"), QStringLiteral("50000000"),
                         QStringLiteral("75000000")});
    fileSize_->setEditText(QString::fromStdString(Options().LargeFiles.FileSize));
    fileSize_->setWhatsThis(tr("The size in bytes from which a file counts as large. Pick a size or type one; "
                               "blanks and thousands separators may be typed between the digits, and a unit "
                               "after them: KB, MB, GB or TB (1024 bytes, 1024 KB...), as in 4 GB."));
    sizeColumn->addWidget(fileSize_);
    sizeColumn->addWidget(new QLabel(QStringLiteral("Only files larger than this will be listed.")));
    SetOptionsLayout(options, sizeBox);
    Initialise();
}

bool CLargeFilesDlg::CheckFurther() {
    checked_ = CheckFileSizeText(fileSize_->currentText());
    switch (checked_.Result) {
    case FileSizeCheck::Accepted: return true;
    case FileSizeCheck::InvalidCharacter:
        Refuse(QStringLiteral("File Size can contain only numbers and thousands separators."));
        return false;
    case FileSizeCheck::OutOfRange: break;
    }
    Refuse(QStringLiteral("File Size must contain a number in the range 0 to 18446744073709551615."));
    return false;
}

void CLargeFilesDlg::StoreOptions(ReportOptions& into) {
    LargeFilesOptions& o = into.LargeFiles;
    o.FileSizeBytes = checked_.Bytes;
    o.FileSize = checked_.Text.toStdString();
    StoreCommonOptions(o);
}

}  // namespace quillory::ui

/*
 * Options dialog for the File Listing report. It holds the shared file-report groups plus a combo
 * box of file types. The combo is filled from FileTypes() and selects the entry matching the
 * edited FileType. Choosing an entry writes it straight back into the edited options. Customize
 * opens CEditFileTypesDlg modally and refills the combo whatever the result.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/globals.h"
#include "ui/dialogs/edit_file_types_dlg.h"
#include "ui/dialogs/file_types.h"
#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

CFileListingDlg::CFileListingDlg(ReportOptions& edited, QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::FileListing, edited, profile, parent, QStringLiteral("File Listing Options"),
                      QStringLiteral("Select a directory and other options for your file listing...")) {
    setObjectName(QStringLiteral("FileListingDlg"));
    QGridLayout* options = MakeFileReportGroups(ShowBoxes::WithDirectories);

    auto* typeRow = new QWidget;
    auto* row = new QHBoxLayout(typeRow);
    row->setContentsMargins(0, 0, 0, 0);
    fileTypes_ = new QComboBox;
    fileTypes_->setObjectName(QStringLiteral("FileTypeCombo"));
    fileTypes_->setWhatsThis(tr("Lists only the files of this type. Change the types offered with Customize."));
    fileTypes_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fileTypes_->setMinimumContentsLength(16);
    auto* label = new QLabel(QStringLiteral("List Files of Type:"));
    label->setBuddy(fileTypes_);
    customize_ = new QPushButton(QStringLiteral("<- Customize"));
    customize_->setAutoDefault(false);
    customize_->setWhatsThis(tr("Adds, changes or removes the file types offered in the list."));
    row->addWidget(label);
    row->addWidget(fileTypes_, 1);
    row->addWidget(customize_);
    SetOptionsLayout(options, typeRow);

    // Any choice of the user, by mouse or keyboard, is the file type at once.
    connect(fileTypes_, &QComboBox::activated, this,
            [this] { Edited().FileListing.FileType = fileTypes_->currentText().toStdString(); });
    // Customize gets autoDefault off above, so Enter does not open the editor while the button has
    // focus.
    connect(customize_, &QPushButton::clicked, this, &CFileListingDlg::OnCustomize);

    Initialise();
    FillFileTypes();
}

void CFileListingDlg::FillFileTypes() {
    QStringList texts;
    for (const FileTypeEntry& entry : FileTypes()) texts << QString::fromStdString(FileTypeComboText(entry));
    // Sorting with FileTypeTextLess gives the same order as the editor's list. The stable sort
    // keeps texts that compare equal in FileTypes() order.
    std::stable_sort(texts.begin(), texts.end(), FileTypeTextLess);
    fileTypes_->clear();
    fileTypes_->addItems(texts);
    const QString wanted = QString::fromStdString(Edited().FileListing.FileType);
    int found = -1;
    // Picks the first text that starts with FileType, ignoring case; "web pages (*.htm" matches
    // "Web pages (*.htm;*.html)". With no match the index stays -1, which leaves the combo with no
    // current item.
    for (int i = 0; i < texts.size() && found < 0; ++i) {
        if (texts[i].startsWith(wanted, Qt::CaseInsensitive)) found = i;
    }
    fileTypes_->setCurrentIndex(found);
}

void CFileListingDlg::OnCustomize() {
    CEditFileTypesDlg editor(profile_, this);
    editor.exec();
    // Whatever the result: the editor may have changed FileType.
    FillFileTypes();
}

// Only the common options are stored here; the file type was written into Edited() when the user
// chose it.
void CFileListingDlg::StoreOptions(ReportOptions& into) { StoreCommonOptions(into.FileListing); }

}  // namespace quillory::ui

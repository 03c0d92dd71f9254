/*
 * Builds the options dialog of the directory size report on top of COptionsDlgBase. The
 * constructor reads the current DirectorySize options into two radio groups, the output checkboxes
 * and the owner-totals box, and StoreOptions writes them back into a ReportOptions. Radio ids are
 * the enum values cast to int, which lets CheckButton select a button from an option and lets
 * checkedId turn back into one. The Percentages output box stays enabled only while File count or
 * Size is checked.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

CDirectorySizeDlg::CDirectorySizeDlg(ReportOptions& edited, QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::DirectorySize, edited, profile, parent, QStringLiteral("Directory Size Report Options"),
                      QStringLiteral("Select a directory and other options for your report...")) {
    setObjectName(QStringLiteral("DirectorySizeDlg"));
    const DirectorySizeOptions& o = Edited().DirectorySize;

    auto* typeBox = new QGroupBox(QStringLiteral("Report Type"));
    auto* typeGrid = new QGridLayout(typeBox);
    reportType_ = new QButtonGroup(this);
    typeGrid->addWidget(AddRadio(reportType_, static_cast<int>(DirectoryReportType::Summary), QStringLiteral("Summary"),
                                 tr("One line per directory directly below the chosen one, each with everything "
                                    "below it.")),
                        0, 0);
    // Each hint label sits in column 1 beside its radio in column 0, so each grid row pairs a
    // choice with its note.
    typeGrid->addWidget(new QLabel(QStringLiteral("(High-level totals)")), 0, 1);
    typeGrid->addWidget(AddRadio(reportType_, static_cast<int>(DirectoryReportType::Detailed),
                                 QStringLiteral("Detailed"), tr("One line for every directory of the tree.")),
                        1, 0);
    typeGrid->addWidget(new QLabel(QStringLiteral("(Includes subdirectories)")), 1, 1);
    CheckButton(reportType_, static_cast<int>(o.ReportType));

    auto* sortBox = new QGroupBox(QStringLiteral("Sort By"));
    auto* sortColumn = new QVBoxLayout(sortBox);
    QButtonGroup* sortBy = new QButtonGroup(this);
    sortColumn->addWidget(AddRadio(sortBy, static_cast<int>(DirectorySortKey::Name), QStringLiteral("Name"),
                                   tr("Sorts the directories by path.")));
    sortColumn->addWidget(AddRadio(sortBy, static_cast<int>(DirectorySortKey::NotSorted), QStringLiteral("(Not Sorted)"),
                                   tr("Lists the directories in the order the disk gives them.")));
    sortColumn->addStretch();
    CheckButton(sortBy, static_cast<int>(o.SortBy));
    sortByGroup_ = sortBy;

    // The layout has three rows: type and format side by side, then the output fields across both
    // columns, then sort order and totals.
    auto* options = new QGridLayout;
    options->addWidget(typeBox, 0, 0);
    options->addWidget(MakeFormatGroup(), 0, 1);
    // The output group gets two lists of six fields each.
    options->addWidget(MakeOutputGroup({{OutputField::Name, OutputField::FileCount, OutputField::Size,
                                         OutputField::Percentages, OutputField::DateCreated,
                                         OutputField::DateModified},
                                        {OutputField::DateAccessed, OutputField::Owner, OutputField::ComputerName,
                                         OutputField::SequenceNo, OutputField::CompressedSize,
                                         OutputField::CompressionRatio}}),
                       1, 0, 1, 2);
    options->addWidget(sortBox, 2, 0);
    auto* totalsBox = new QGroupBox(QStringLiteral("Totals"));
    auto* totalsColumn = new QVBoxLayout(totalsBox);
    ownerTotals_ = AddCheck(QStringLiteral("Owner totals"),
                            tr("Adds, after the directories, the number of files and the space of each owner, "
                               "largest first."));
    ownerTotals_->setChecked(o.OwnerTotals);
    totalsColumn->addWidget(ownerTotals_);
    totalsColumn->addStretch();
    options->addWidget(totalsBox, 2, 1);
    SetOptionsLayout(options);

    // Toggling either box re-checks the rule. Percentages is disabled and cleared as soon as
    // neither box is ticked; ticking one enables it again but does not re-tick it.
    for (OutputField field : {OutputField::FileCount, OutputField::Size}) {
        connect(OutputBox(field), &QCheckBox::toggled, this, &CDirectorySizeDlg::ApplyPercentagesRule);
    }
    Initialise();
    // Applied after Initialise so that the rule holds for whatever state the boxes are in once it
    // returns, even before any box is toggled.
    ApplyPercentagesRule();
}

// Percentages is cleared before it is disabled, so a disabled Percentages box is never left
// checked.
void CDirectorySizeDlg::ApplyPercentagesRule() {
    QCheckBox* percentages = OutputBox(OutputField::Percentages);
    const bool enabled = OutputBox(OutputField::FileCount)->isChecked() || OutputBox(OutputField::Size)->isChecked();
    if (!enabled) percentages->setChecked(false);
    percentages->setEnabled(enabled);
}

void CDirectorySizeDlg::StoreOptions(ReportOptions& into) {
    DirectorySizeOptions& o = into.DirectorySize;
    StoreCommonOptions(o);
    o.OwnerTotals = ownerTotals_->isChecked();
    // checkedId is -1 when no radio of the group is checked; the stored choice in into is then
    // left as it was.
    if (reportType_->checkedId() >= 0) o.ReportType = static_cast<DirectoryReportType>(reportType_->checkedId());
    if (SortByGroup()->checkedId() >= 0) o.SortBy = static_cast<DirectorySortKey>(SortByGroup()->checkedId());
}

}  // namespace quillory::ui

/*
 * Options dialog for the Growth report. It combines the base's format and output groups with three
 * groups of its own: which earlier scan to compare with, which directories to show, and the sort
 * key. Each group takes its starting state from Edited().Growth. CheckFurther validates the two
 * minimum-change fields and keeps the parsed results in checked_ and percentHundredths_.
 * StoreOptions then copies those results and the widget states into the options, so the stored
 * limits are the ones CheckFurther last parsed.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/clock.h"
#include "report/typed_values.h"
#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

CGrowthDlg::CGrowthDlg(ReportOptions& edited, QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::Growth, edited, profile, parent, QStringLiteral("Growth Report Options"),
                      QStringLiteral("Select a directory and other options for your report...")) {
    setObjectName(QStringLiteral("GrowthDlg"));
    // Made in this order, which the keyboard's letters follow.
    QGroupBox* compareBox = MakeCompareGroup();
    QGroupBox* showBox = MakeChangeGroup();
    QGroupBox* sortBox = MakeGrowthSortGroup();
    auto* options = new QGridLayout;
    options->addWidget(MakeFormatGroup(), 0, 0);
    options->addWidget(MakeOutputGroup({{OutputField::SequenceNo, OutputField::ComputerName}}), 0, 1);
    options->addWidget(compareBox, 1, 0, 1, 2);
    options->addWidget(showBox, 2, 0, 1, 2);
    options->addWidget(sortBox, 3, 0);
    // The empty stretching row keeps the groups at the top when the dialog grows taller.
    options->setRowStretch(4, 1);
    SetOptionsLayout(options);
    Initialise();
}

// The scan to compare with: the previous one, or the last before a time.
QGroupBox* CGrowthDlg::MakeCompareGroup() {
    const GrowthOptions& o = Edited().Growth;
    auto* compareBox = new QGroupBox(QStringLiteral("Compare With"));
    auto* compareGrid = new QGridLayout(compareBox);
    compareWith_ = new QButtonGroup(this);
    // Each radio's id is its GrowthCompare value, so StoreOptions can cast checkedId() straight
    // back to the enum.
    compareGrid->addWidget(AddRadio(compareWith_, static_cast<int>(GrowthCompare::PreviousScan),
                                    QStringLiteral("The previous scan of this directory"),
                                    tr("Compares with the scan of the same directory recorded last, by a Directory "
                                       "Size or Growth report.")),
                           0, 0, 1, 2);
    compareGrid->addWidget(AddRadio(compareWith_, static_cast<int>(GrowthCompare::LastScanBefore),
                                    QStringLiteral("The last scan before:"),
                                    tr("Compares with the last scan of the same directory recorded before the date "
                                       "and time you give, for example to see a week's growth.")),
                           1, 0);
    before_ = new QDateTimeEdit;
    before_->setObjectName(QStringLiteral("CompareBeforeEdit"));
    before_->setCalendarPopup(false);
    before_->setDisplayFormat(TimeRangePickerFormat(Edited().General.DateFormat));
    before_->setAlignment(Qt::AlignRight);
    before_->setWhatsThis(tr("The date and time, in local time, before which the earlier scan was recorded."));
    // Never set: a day ago, the usual nightly comparison.
    before_->setDateTime(QDateTime::fromSecsSinceEpoch(o.CompareBefore > 0 ? o.CompareBefore
                                                                            : CurrentTime() - 24 * 3600));
    compareGrid->addWidget(before_, 1, 1);
    CheckButton(compareWith_, static_cast<int>(o.CompareWith));
    // The picker is enabled only while "The last scan before" is checked. The rule runs on every
    // toggle and once right away for the starting state.
    auto applyCompareRule = [this] {
        before_->setEnabled(compareWith_->checkedId() == static_cast<int>(GrowthCompare::LastScanBefore));
    };
    connect(compareWith_, &QButtonGroup::idToggled, this, applyCompareRule);
    applyCompareRule();
    return compareBox;
}

// Which directories are listed, and the blocks after them.
QGroupBox* CGrowthDlg::MakeChangeGroup() {
    const GrowthOptions& o = Edited().Growth;
    auto* showBox = new QGroupBox(QStringLiteral("Show"));
    auto* showGrid = new QGridLayout(showBox);
    showGrid->addWidget(new QLabel(QStringLiteral("Directories whose total changed")), 0, 0, 1, 3);
    minChange_ = new QComboBox;
    minChange_->setObjectName(QStringLiteral("MinChangeCombo"));
    // The presets can be picked, but typed text is never inserted as a new item.
    minChange_->setEditable(true);
    minChange_->setInsertPolicy(QComboBox::NoInsert);
    minChange_->addItems({QStringLiteral("0"), QStringLiteral("100 MB"), QStringLiteral("1 GB"),
                          QStringLiteral("10 GB"), QStringLiteral("100 GB")});
    // An empty stored limit is shown as "0", which sets no limit.
    minChange_->setEditText(QString::fromStdString(o.MinChange.empty() ? std::string("0") : o.MinChange));
    minChange_->setWhatsThis(tr("Lists a directory when its total grew or shrank by at least this many bytes; 0 or "
                                "empty sets no limit. A unit may follow the digits: KB, MB, GB or TB (1024 bytes, "
                                "1024 KB...), as in 10 GB."));
    auto* byBytes = new QLabel(QStringLiteral("by at least:"));
    byBytes->setBuddy(minChange_);
    showGrid->addWidget(byBytes, 1, 0);
    showGrid->addWidget(minChange_, 1, 1);
    showGrid->addWidget(new QLabel(QStringLiteral("bytes")), 1, 2);
    minPercent_ = new QLineEdit(QString::fromStdString(PercentText(o.MinChangeHundredths)));
    minPercent_->setObjectName(QStringLiteral("MinPercentEdit"));
    minPercent_->setAlignment(Qt::AlignRight);
    minPercent_->setWhatsThis(tr("Also lists a directory when its total changed by at least this percentage of its "
                                 "earlier total, as in 12.5; 0 or empty sets no limit. With both limits set, either "
                                 "one is enough."));
    auto* byPercent = new QLabel(QStringLiteral("or by at least:"));
    byPercent->setBuddy(minPercent_);
    showGrid->addWidget(byPercent, 2, 0);
    showGrid->addWidget(minPercent_, 2, 1);
    showGrid->addWidget(new QLabel(QStringLiteral("percent")), 2, 2);
    largeFiles_ = AddCheck(QStringLiteral("New and vanished large files"),
                           tr("Adds the large files that are new, gone or grown since the earlier scan."));
    largeFiles_->setChecked(o.ShowLargeFiles);
    ownerTotals_ = AddCheck(QStringLiteral("Owner totals"),
                            tr("Adds, after the directories, the files and space of each owner and how much each "
                               "owner's space changed."));
    ownerTotals_->setChecked(o.OwnerTotals);
    directOnly_ = AddCheck(QStringLiteral("Only the files directly in each directory"),
                           tr("Compares each directory by the files directly in it, not by its whole subtree."));
    // The box stands for GrowthFigure::Direct; unchecked stores Subtree.
    directOnly_->setChecked(o.Figure == GrowthFigure::Direct);
    showGrid->addWidget(largeFiles_, 3, 0, 1, 3);
    showGrid->addWidget(ownerTotals_, 4, 0, 1, 3);
    showGrid->addWidget(directOnly_, 5, 0, 1, 3);
    showGrid->setColumnStretch(1, 1);
    return showBox;
}

// Sort By: change, path or size.
QGroupBox* CGrowthDlg::MakeGrowthSortGroup() {
    const GrowthOptions& o = Edited().Growth;
    auto* sortBox = new QGroupBox(QStringLiteral("Sort By"));
    auto* sortColumn = new QVBoxLayout(sortBox);
    sortByGroup_ = new QButtonGroup(this);
    // Each radio's id is its GrowthSortKey value, read back by StoreOptions.
    sortColumn->addWidget(AddRadio(sortByGroup_, static_cast<int>(GrowthSortKey::Change), QStringLiteral("Change"),
                                   tr("The directories that grew most first, those that shrank most last.")));
    sortColumn->addWidget(AddRadio(sortByGroup_, static_cast<int>(GrowthSortKey::Path), QStringLiteral("Path"),
                                   tr("Sorts the directories by path.")));
    sortColumn->addWidget(AddRadio(sortByGroup_, static_cast<int>(GrowthSortKey::Size), QStringLiteral("Size"),
                                   tr("The largest directories now first.")));
    sortColumn->addStretch();
    CheckButton(sortByGroup_, static_cast<int>(o.SortBy));
    return sortBox;
}

bool CGrowthDlg::CheckFurther() {
    // An empty box is checked as "0", the no-limit value.
    const QString typed = minChange_->currentText().trimmed();
    checked_ = CheckFileSizeText(typed.isEmpty() ? QStringLiteral("0") : typed, false);
    QString refusal = FileSizeRefusal(checked_, QStringLiteral("Minimum change"));
    const QString percent = minPercent_->text().trimmed();
    // An empty percent counts as 0. Otherwise ReadPercentText decides, and an empty optional means
    // the text could not be read.
    const std::optional<int64_t> hundredths = percent.isEmpty() ? 0 : ReadPercentText(percent.toStdString());
    // A refused size is reported first. The percent is looked at only when the size passed.
    if (refusal.isEmpty() && !hundredths)
        refusal = QString::fromStdString(ValueRefusal("Minimum change percent", percent.toStdString(), kPercentForms));
    if (refusal.isEmpty()) {
        // percentHundredths_ changes only when both fields pass; on refusal it keeps its earlier
        // value.
        percentHundredths_ = *hundredths;
        return true;
    }
    Refuse(refusal);
    return false;
}

void CGrowthDlg::StoreOptions(ReportOptions& into) {
    GrowthOptions& o = into.Growth;
    StoreCommonOptions(o);
    // checkedId() is -1 when no radio is checked, and CompareWith then keeps its earlier value.
    if (compareWith_->checkedId() >= 0) o.CompareWith = static_cast<GrowthCompare>(compareWith_->checkedId());
    // The picker shows minutes, as the settings file keeps them.
    if (o.CompareWith == GrowthCompare::LastScanBefore) {
        QDateTime chosen = before_->dateTime();
        // Seconds and milliseconds are dropped, so a picked 14:37:52 is stored as 14:37:00.
        chosen.setTime(QTime(chosen.time().hour(), chosen.time().minute()));
        // Written only for LastScanBefore. Otherwise CompareBefore keeps its earlier value, and
        // the picker shows it again next time.
        o.CompareBefore = chosen.toSecsSinceEpoch();
    }
    // Bytes and display text come from the same check in CheckFurther, so they always agree.
    o.MinChange = checked_.Text.toStdString();
    o.MinChangeBytes = checked_.Bytes;
    o.MinChangeHundredths = percentHundredths_;
    o.Figure = directOnly_->isChecked() ? GrowthFigure::Direct : GrowthFigure::Subtree;
    o.ShowLargeFiles = largeFiles_->isChecked();
    o.OwnerTotals = ownerTotals_->isChecked();
    // As with CompareWith, -1 leaves SortBy unchanged.
    if (sortByGroup_->checkedId() >= 0) o.SortBy = static_cast<GrowthSortKey>(sortByGroup_->checkedId());
}

}  // namespace quillory::ui

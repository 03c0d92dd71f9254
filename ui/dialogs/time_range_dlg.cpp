/*
 * Builds the Time Range report dialog on COptionsDlgBase: the shared file-report groups, plus a
 * box choosing which file date to test and two minute-resolution pickers for the range. The range
 * lives in dateFrom_ and dateTo_ as seconds since the epoch. TransferToPickers copies those values
 * into the pickers and TransferFromPickers reads them back, so every accessor, the Now button and
 * the OK check read the pickers first. CheckFurther refuses an end before the start, and
 * StoreOptions writes the date type and both bounds into the TimeRange options.
 */
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/clock.h"
#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

namespace {

// Converts seconds since the epoch to a QDateTime in local time, which is how the pickers show the
// range.
QDateTime LocalDateTime(int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

// The picker shows minutes; the seconds of the value it was given stay.
int64_t PickerValue(const QDateTimeEdit* picker, int64_t kept) {
    QDateTime shown = picker->dateTime();
    const QTime time = shown.time();
    // Puts the seconds of kept back into the shown minute. For example, kept at 10:15:42 with the
    // picker at 10:20 gives 10:20:42, so a bound nobody edited reads back exactly as it was
    // stored.
    shown.setTime(QTime(time.hour(), time.minute(), LocalDateTime(kept).time().second()));
    return shown.toSecsSinceEpoch();
}

}  // namespace

// Any date format other than YMD and DMY falls back to month first. The time part is always hours
// and minutes.
QString TimeRangePickerFormat(DateFormat format) {
    switch (format) {
    case DateFormat::YMD: return QStringLiteral("yyyy/MM/dd HH:mm");
    case DateFormat::DMY: return QStringLiteral("dd/MM/yyyy HH:mm");
    default: break;
    }
    return QStringLiteral("MM/dd/yyyy HH:mm");
}

// dateFrom_ and dateTo_ start as copies of the edited options and reach the options again only
// through StoreOptions.
CTimeRangeDlg::CTimeRangeDlg(ReportOptions& edited, QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::TimeRange, edited, profile, parent, QStringLiteral("Time Range Report Options"),
                      QStringLiteral("Select a directory and other options for your report...")),
      dateFrom_(Edited().TimeRange.DateFrom),
      dateTo_(Edited().TimeRange.DateTo) {
    setObjectName(QStringLiteral("TimeRangeDlg"));
    QGridLayout* options = MakeFileReportGroups(ShowBoxes::WithDirectories);

    auto* searchBox = new QGroupBox(QStringLiteral("Search For Files"));
    auto* grid = new QGridLayout(searchBox);
    dateType_ = new QButtonGroup(this);
    grid->addWidget(AddRadio(dateType_, static_cast<int>(DateType::Modified), QStringLiteral("Modified"),
                             tr("Lists the files last changed within the range.")),
                    0, 0);
    grid->addWidget(AddRadio(dateType_, static_cast<int>(DateType::Accessed), QStringLiteral("Accessed"),
                             tr("Lists the files last read within the range.")),
                    0, 1);
    grid->addWidget(AddRadio(dateType_, static_cast<int>(DateType::Created), QStringLiteral("Created"),
                             tr("Lists the files created within the range, where the file system records it.")),
                    0, 2);
    // Each radio's id is its DateType value cast to int, so the stored type selects its button
    // here and StoreOptions can cast the checked id back.
    CheckButton(dateType_, static_cast<int>(Edited().TimeRange.DateType));

    const QString format = TimeRangePickerFormat(Edited().General.DateFormat);
    from_ = new QDateTimeEdit;
    to_ = new QDateTimeEdit;
    for (QDateTimeEdit* picker : {from_, to_}) {
        picker->setCalendarPopup(false);
        picker->setDisplayFormat(format);
        picker->setAlignment(Qt::AlignRight);
    }
    from_->setWhatsThis(tr("The start of the range, in local time."));
    to_->setWhatsThis(tr("The end of the range, in local time; it may equal the start but not come before it."));
    now_ = new QPushButton(QStringLiteral("Now"));
    // Keeps Now from becoming the default button when it has focus.
    now_->setAutoDefault(false);
    now_->setWhatsThis(tr("Sets the end of the range to the current date and time."));
    connect(now_, &QPushButton::clicked, this, &CTimeRangeDlg::OnNow);
    auto* between = new QLabel(QStringLiteral("Between:"));
    between->setBuddy(from_);
    auto* andLabel = new QLabel(QStringLiteral("And:"));
    andLabel->setBuddy(to_);
    grid->addWidget(between, 1, 0);
    grid->addWidget(from_, 1, 1, 1, 2);
    grid->addWidget(andLabel, 2, 0);
    grid->addWidget(to_, 2, 1, 1, 2);
    grid->addWidget(now_, 2, 3);
    // Runs only after both pickers exist, so the dialog opens showing the stored range.
    TransferToPickers();

    SetOptionsLayout(options, searchBox);
    Initialise();
}

void CTimeRangeDlg::TransferFromPickers() {
    dateFrom_ = PickerValue(from_, dateFrom_);
    dateTo_ = PickerValue(to_, dateTo_);
}

void CTimeRangeDlg::TransferToPickers() {
    from_->setDateTime(LocalDateTime(dateFrom_));
    to_->setDateTime(LocalDateTime(dateTo_));
}

int64_t CTimeRangeDlg::DateFrom() {
    TransferFromPickers();
    return dateFrom_;
}

int64_t CTimeRangeDlg::DateTo() {
    TransferFromPickers();
    return dateTo_;
}

void CTimeRangeDlg::OnNow() {
    // Reads the pickers first so that an edited start survives the redisplay below; only the end
    // is replaced by the current time.
    TransferFromPickers();
    dateTo_ = CurrentTime();
    TransferToPickers();
}

bool CTimeRangeDlg::CheckFurther() {
    TransferFromPickers();
    // Equal bounds pass, so a range from 10:20:42 to 10:20:42 is accepted.
    if (dateTo_ >= dateFrom_) return true;
    Refuse(QStringLiteral("The first date cannot be greater than the second date."));
    return false;
}

void CTimeRangeDlg::StoreOptions(ReportOptions& into) {
    TimeRangeOptions& o = into.TimeRange;
    StoreCommonOptions(o);
    // checkedId is -1 while no radio is checked, and the stored date type is then left as it was.
    if (dateType_->checkedId() >= 0) o.DateType = static_cast<DateType>(dateType_->checkedId());
    o.DateFrom = dateFrom_;
    o.DateTo = dateTo_;
}

}  // namespace quillory::ui

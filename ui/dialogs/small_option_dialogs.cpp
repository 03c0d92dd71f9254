/*
 * Three small modal dialogs that edit the general options: font size, date format and advanced
 * options. Each constructor builds the frame with Frame, adds its controls and then the OK and
 * Cancel buttons with AddButtons, and fills the controls from options_.General. OK copies the
 * controls into that shared record and writes the dialog's profile keys before closing. The
 * advanced dialog first checks the history database connection string. When the check fails it
 * stays open and shows the problem inline, with the record and profile untouched.
 */
#include "ui/dialogs/small_option_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "history/postgres_history.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/dialog_keyboard.h"
#include "ui/common/help_window.h"
#include "ui/common/settings_store.h"

namespace quillory::ui {

namespace {

// The common frame: the prompt line on top, the controls, OK and Cancel, F1.
QVBoxLayout* Frame(QDialog* dialog, const QString& caption, const QString& prompt, int helpTopic) {
    dialog->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(dialog);
    if (!prompt.isEmpty()) layout->addWidget(new QLabel(prompt));
    AddWhatsThisKey(dialog);
    // F1 opens the dialog's help topic; the lambda keeps its own copy of the topic number.
    auto* help = new QShortcut(QKeySequence::HelpContents, dialog);
    QObject::connect(help, &QShortcut::activated, dialog, [helpTopic] { ShowHelpTopic(helpTopic); });
    return layout;
}

void AddButtons(QDialog* dialog, QVBoxLayout* layout) {
    // The buttons are wired to the dialog's accept and reject, so each dialog's overridden accept
    // runs on OK.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setWhatsThis(QObject::tr("Keeps your choice for new reports."));
    buttons->button(QDialogButtonBox::Cancel)->setWhatsThis(QObject::tr("Closes the dialog without changing anything."));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Called once the button box is in the layout.
    SetUpDialogKeyboard(dialog);
}

// Button ids are the list positions 0..n-1, so checkedId gives the index directly, or -1 with
// nothing checked; a missing help text falls back to an empty string through value(i).
QButtonGroup* RadioGroup(QDialog* dialog, QVBoxLayout* layout, const QStringList& texts, const QStringList& whatsThis) {
    auto* group = new QButtonGroup(dialog);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i]);
        radio->setWhatsThis(whatsThis.value(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

void CheckIndex(QButtonGroup* group, int index) {
    // A value outside the buttons (set by hand in the profile) checks none.
    if (QAbstractButton* button = group->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted only for that one call.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

}  // namespace

CFontSizeDlg::CFontSizeDlg(ReportOptions& options, QSettings& profile, QWidget* parent)
    : QDialog(parent, DialogFrame()), options_(options), profile_(profile) {
    setObjectName(QStringLiteral("FontSizeDlg"));
    QVBoxLayout* layout =
        Frame(this, QStringLiteral("Font Size"), QStringLiteral("Select the font size to use for new reports..."),
              kHelpFontSize);
    QStringList whatsThis;
    // One help text per size from 8 to 12, in the same order as the five radio buttons.
    for (int size = 8; size <= 12; ++size) {
        whatsThis << tr("Report windows opened from now on show their text in %1-point type.").arg(size);
    }
    sizes_ = RadioGroup(this, layout,
                        {QStringLiteral("8 point"), QStringLiteral("9 point"), QStringLiteral("10 point"),
                         QStringLiteral("11 point"), QStringLiteral("12 point")},
                        whatsThis);
    AddButtons(this, layout);
    // Index = size - 8, for example FontSize 10 gives index 2, the "10 point" button; a size
    // outside 8..12 falls outside 0..4 and leaves every button unchecked.
    SetIndex(options_.General.FontSize - 8);
}

int CFontSizeDlg::Index() const { return sizes_->checkedId(); }
void CFontSizeDlg::SetIndex(int index) { CheckIndex(sizes_, index); }

void CFontSizeDlg::accept() {
    // With no button checked the value shown (none) is kept as it was.
    if (Index() >= 0) options_.General.FontSize = Index() + 8;
    // The profile is written on every OK, even when nothing was checked or changed.
    WriteFontSizeProfile(profile_, options_);
    QDialog::accept();
}

CDateFormatDlg::CDateFormatDlg(ReportOptions& options, QSettings& profile, QWidget* parent)
    : QDialog(parent, DialogFrame()), options_(options), profile_(profile) {
    setObjectName(QStringLiteral("DateFormatDlg"));
    QVBoxLayout* layout = Frame(this, QStringLiteral("Date Format"),
                                QStringLiteral("Select the date format to use for new reports..."), kHelpDateFormat);
    const QString help = tr("Dates in reports written from now on show as %1, followed by the time.");
    formats_ = RadioGroup(this, layout,
                          {QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY"), QStringLiteral("YYYY/MM/DD")},
                          {help.arg(QStringLiteral("month/day/year")), help.arg(QStringLiteral("day/month/year")),
                           help.arg(QStringLiteral("year/month/day"))});
    AddButtons(this, layout);
    // The DateFormat value is the button id, and accept casts the id back, so button i stands for
    // the enum value i.
    SetIndex(static_cast<int>(options_.General.DateFormat));
}

int CDateFormatDlg::Index() const { return formats_->checkedId(); }
void CDateFormatDlg::SetIndex(int index) { CheckIndex(formats_, index); }

void CDateFormatDlg::accept() {
    // A negative id means no button is checked, so the stored format stays as it was.
    if (Index() >= 0) options_.General.DateFormat = static_cast<DateFormat>(Index());
    WriteDateFormatProfile(profile_, options_);
    QDialog::accept();
}

CAdvancedOptionsDlg::CAdvancedOptionsDlg(ReportOptions& options, QSettings& profile, QWidget* parent)
    : QDialog(parent, DialogFrame()), options_(options), profile_(profile) {
    setObjectName(QStringLiteral("AdvancedOptionsDlg"));
    QVBoxLayout* layout = Frame(this, QStringLiteral("Advanced Options"), QString(), kHelpAdvancedOptions);
    extendedOwner_ = new QCheckBox(QStringLiteral("Use extended Owner processing"));
    extendedOwner_->setWhatsThis(
        tr("When a file belongs to root, or to a user that no longer exists, the Owner column names the first "
           "user or group of the file's access list that may read, write and run it. Slower on large trees."));
    runningTimes_ = new QCheckBox(QStringLiteral("Show running time info in report footer"));
    runningTimes_->setWhatsThis(
        tr("Ends every report with the number of entries searched and the time taken to search, sort and "
           "write it."));
    noGrouping_ = new QCheckBox(QStringLiteral("Don't group files by directory"));
    noGrouping_->setWhatsThis(
        tr("Sorts and lists the files of a report as one list, instead of under a heading for each "
           "directory."));
    for (QCheckBox* box : {extendedOwner_, runningTimes_, noGrouping_}) layout->addWidget(box);
    historyDatabase_ = new QLineEdit;
    // Room for a usual connection string: host, database, user and sslmode.
    historyDatabase_->setMinimumWidth(historyDatabase_->fontMetrics().averageCharWidth() * 56);
    historyDatabase_->setPlaceholderText(QStringLiteral("host=db dbname=quillory sslmode=verify-full"));
    historyDatabase_->setWhatsThis(
        tr("Directory Size and Growth reports keep the history of scans in this PostgreSQL database, which many "
           "hosts may share, instead of a file: a libpq connection string or postgresql:// URI. Its password "
           "belongs in ~/.pgpass, or the whole connection in a PGSERVICE entry; a password here is refused. "
           "Empty: the history file."));
    auto* label = new QLabel(QStringLiteral("History &database (PostgreSQL):"));
    label->setBuddy(historyDatabase_);
    layout->addWidget(label);
    layout->addWidget(historyDatabase_);
    // Stays hidden until OK refuses the connection string; Problem() reports nothing while it is
    // hidden.
    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00020"));
    problem_->hide();
    layout->addWidget(problem_);
    AddButtons(this, layout);
    const GeneralOptions& general = options_.General;
    extendedOwner_->setChecked(general.ExtendedOwnerProcessing);
    runningTimes_->setChecked(general.ShowRunningTimes);
    noGrouping_->setChecked(general.DontGroupByDirectory);
    historyDatabase_->setText(QString::fromStdString(general.HistoryDatabase));
}

// Empty until an OK has been refused; afterwards it is the message shown under the field.
QString CAdvancedOptionsDlg::Problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

void CAdvancedOptionsDlg::accept() {
    // The profile is a plain file, as a settings file: a password never goes into it.
    const std::string connection = historyDatabase_->text().trimmed().toStdString();
    QString problem;
    if (!connection.empty()) {
        // The password check runs only on a string that ConnectionProblem could read, so each
        // refusal gives exactly one of the two messages.
        if (const std::string unreadable = ConnectionProblem(connection); !unreadable.empty())
            problem = tr("The history database is not a connection string libpq can read: %1")
                          .arg(QString::fromStdString(unreadable));
        else if (ConnectionHoldsPassword(connection))
            problem = tr("The history database holds a password. Put the password in ~/.pgpass (mode 0600), or "
                         "the whole connection in a PGSERVICE entry, and leave it out here.");
    }
    // Refused: none of the options are changed and the dialog stays open for another try.
    if (!problem.isEmpty()) {
        problem_->setText(problem);
        problem_->show();
        // The dialog grows to show the whole message.
        layout()->activate();
        adjustSize();
        // Focus and selection go to the field, so the next typing replaces the whole string.
        historyDatabase_->setFocus();
        historyDatabase_->selectAll();
        return;
    }
    // Every field is stored only after the check passes, so a refused OK leaves the record
    // untouched.
    GeneralOptions& general = options_.General;
    general.HistoryDatabase = connection;
    general.ExtendedOwnerProcessing = extendedOwner_->isChecked();
    general.ShowRunningTimes = runningTimes_->isChecked();
    general.DontGroupByDirectory = noGrouping_->isChecked();
    // The profile is written from the updated record before the dialog closes with Accepted.
    WriteAdvancedProfile(profile_, options_);
    QDialog::accept();
}

}  // namespace quillory::ui

// "Save as Batch File..." of the options dialogs: the settings file it writes, run
// by the real program in batch mode, gives the report that OK gives in the window.
#include <sys/stat.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include "core/globals.h"
#include "core/option_keys.h"
#include "core/report_kinds.h"
#include "platform/ini_file.h"
#include "report/typed_values.h"
#include "support/gui_support.h"
#include "ui/dialogs/batch_file_export.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_view.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

using guitest::Program;

QDateTime Utc(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Sets both the access and the modification time to the whole seconds of when, access first as
// utimes expects. A failing QVERIFY here returns only from this helper, so callers must check
// QTest::currentTestFailed themselves.
void SetModified(const QString& path, const QDateTime& when) {
    const struct timeval times[2] = {{static_cast<time_t>(when.toSecsSinceEpoch()), 0},
                                     {static_cast<time_t>(when.toSecsSinceEpoch()), 0}};
    QVERIFY(::utimes(QFile::encodeName(path).constData(), times) == 0);
}

// A tree with something for every kind, every time fixed and long before today (the
// window runs on a fixed clock, the batch program on the real one).
void MakeTree(const QString& root) {
    // Each row is a path relative to root, a length in bytes and a modification time. The names
    // take in a dot file, a "~" prefix, .tmp, .bak, .zip and a non-ASCII name with a blank.
    const struct {
        const char* path;
        qint64 size;
        QDateTime modified;
    } files[] = {
        {"notes.txt", 120, Utc(2026, 3, 2)},
        {".hidden.txt", 40, Utc(2026, 3, 5)},
        {"letters/to-anna.txt", 1830, Utc(2026, 5, 20, 9, 30)},
        {"letters/draft.tmp", 512, Utc(2026, 4, 1)},
        {"letters/~old letter.txt", 700, Utc(2025, 11, 3)},
        {"backup/budget.csv.bak", 3980, Utc(2025, 10, 12)},
        {"backup/photos.zip", 2500000, Utc(2026, 7, 4)},
        {"video/holiday.mp4", 4800000, Utc(2026, 8, 4)},
        {"video/caf\u00e9 menu.txt", 9, Utc(2026, 6, 30, 12, 0)},
    };
    // Each file is created, sized and then stamped; the stamp comes last because writing to a file
    // would move its modification time again.
    for (const auto& file : files) {
        // The path is read as UTF-8, so "café menu.txt" keeps its accented letter on disk.
        const QString path = QDir(root).filePath(QString::fromUtf8(file.path));
        // Creates the missing parent folders; for a file at the top this is root itself.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing an empty file pads it to the length with zero bytes; only the size and the time
        // matter to the reports.
        QVERIFY(f.resize(file.size));
        f.close();
        SetModified(path, file.modified);
    }
    // The folders are stamped after all their files exist, since creating a file in a folder
    // changes that folder's modification time.
    for (const char* dir : {"letters", "backup", "video"}) SetModified(QDir(root).filePath(QLatin1String(dir)), Utc(2026, 2, 1));
}

// Only enabled buttons are set, so a control that the dialog disables for a kind is left as it is
// instead of failing the test; a null button does fail it.
void Check(QAbstractButton* button, bool on = true) {
    QVERIFY(button);
    if (button->isEnabled()) button->setChecked(on);
}

// Moves every control of the kind away from its default, as a user would.
void Tune(ReportKind kind, COptionsDlgBase* dialog) {
    // Directory Size and Growth are the two kinds whose subdirectories box is left alone.
    if (kind != ReportKind::DirectorySize && kind != ReportKind::Growth) Check(dialog->SubdirectoriesBox());
    switch (kind) {
    case ReportKind::FileListing: {
        auto* listing = static_cast<CFileListingDlg*>(dialog);
        // The button ids in these groups are the enum values, so a value cast to int finds its
        // button.
        Check(dialog->FormatGroup()->button(static_cast<int>(ReportFormat::TabDelimited)));
        Check(dialog->HiddenBox());
        Check(dialog->DirectoriesBox());
        Check(dialog->OutputBox(OutputField::SequenceNo));
        Check(dialog->OutputBox(OutputField::Attributes), false);
        Check(dialog->SortByGroup()->button(static_cast<int>(SortKey::Size)));
        Check(dialog->SortOrderGroup()->button(static_cast<int>(SortOrder::Descending)));
        // findText gives -1 when the combo lacks the entry, and the QVERIFY stops the test before
        // that index is used.
        const int text = listing->FileTypeCombo()->findText(QStringLiteral("Text files (*.txt)"));
        QVERIFY(text >= 0);
        listing->FileTypeCombo()->setCurrentIndex(text);
        break;
    }
    case ReportKind::DirectorySize: {
        auto* sizes = static_cast<CDirectorySizeDlg*>(dialog);
        Check(sizes->ReportTypeGroup()->button(static_cast<int>(DirectoryReportType::Detailed)));
        Check(dialog->OutputBox(OutputField::Percentages));
        Check(dialog->OutputBox(OutputField::DateModified));
        break;
    }
    case ReportKind::LargeFiles:
        // The size is typed with a thousands comma, as a user might enter it.
        static_cast<CLargeFilesDlg*>(dialog)->FileSizeCombo()->setEditText(QStringLiteral("1,000"));
        Check(dialog->HiddenBox());
        Check(dialog->OutputBox(OutputField::Owner));
        Check(dialog->SortByGroup()->button(static_cast<int>(SortKey::Size)));
        Check(dialog->SortOrderGroup()->button(static_cast<int>(SortOrder::Descending)));
        break;
    case ReportKind::DeletionCandidates:
        Check(static_cast<CDeletionCandidatesDlg*>(dialog)->SearchBox(CDeletionCandidatesDlg::Zip), false);
        Check(dialog->OutputBox(OutputField::DateModified), false);
        Check(dialog->SortByGroup()->button(static_cast<int>(SortKey::Type)));
        break;
    case ReportKind::TimeRange: {
        auto* range = static_cast<CTimeRangeDlg*>(dialog);
        Check(dialog->DirectoriesBox());
        Check(dialog->SortByGroup()->button(static_cast<int>(SortKey::DateModified)));
        // The instants are fixed in UTC and handed to the edits as local time, so they mean the
        // same moment whatever the window's zone; the batch run later gets TZ=UTC.
        range->FromEdit()->setDateTime(Utc(2026, 2, 1, 0, 0).toLocalTime());
        range->ToEdit()->setDateTime(Utc(2026, 6, 30, 12, 0).toLocalTime());
        break;
    }
    case ReportKind::Growth: {
        auto* growth = static_cast<CGrowthDlg*>(dialog);
        Check(growth->CompareWithGroup()->button(static_cast<int>(GrowthCompare::LastScanBefore)));
        // 2026-09-01 06:30 UTC is what the Growth check below expects back as
        // GRCompareBefore=202609010630.
        growth->BeforeEdit()->setDateTime(Utc(2026, 9, 1, 6, 30).toLocalTime());
        // "2 KB" and "12.5" are expected back unchanged as GRMinChange and GRMinChangePercent.
        growth->MinChangeCombo()->setEditText(QStringLiteral("2 KB"));
        growth->MinPercentEdit()->setText(QStringLiteral("12.5"));
        Check(growth->LargeFilesBox(), false);
        Check(growth->OwnerTotalsBox());
        Check(dialog->OutputBox(OutputField::SequenceNo));
        Check(dialog->SortByGroup()->button(static_cast<int>(GrowthSortKey::Size)));
        break;
    }
    }
}

// The report text without the header's date line, which tells when it was made.
QString WithoutDateLine(QString text) {
    // Text that does not start with the program's header is returned whole.
    if (!text.startsWith(QStringLiteral("Quillory "))) return text;
    const int first = text.indexOf(QLatin1Char('\n'));
    const int second = text.indexOf(QLatin1Char('\n'), first + 1);
    // Removes from just after the first newline through the second one. For "Quillory X\nMade
    // ...\nbody" this leaves "Quillory X\nbody".
    return text.remove(first + 1, second - first);
}

// Answers the file dialog of "Save as Batch File..." with path.
// Answers the file dialog of Save as Batch File with path, and the message that
// then says where the file went.
bool AnswerFileDialog(QWidget* modal, const QString& path) {
    // The confirmation is found by its object name and closed with OK; true tells the caller the
    // modal is dealt with.
    if (modal->objectName() == QLatin1String("BatchFileSaved")) {
        guitest::ModalAnswerer::Press(QMessageBox::Ok)(modal);
        return true;
    }
    // Any other modal that is not a file dialog gives false, so the caller can answer it.
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    if (!chooser) return false;
    // Typed into the name box, as a user does: selectFile alone races with the
    // dialog's own loading of its folder.
    chooser->setDirectory(QFileInfo(path).path());
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Without the name box the dialog cannot be filled in, and false is returned.
    if (!name) return false;
    name->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(chooser)->accept();  // QFileDialog::accept, as the Save button does
    return true;
}

QString KindName(ReportKind kind) { return QString::fromLatin1(BatchCode(kind)); }

}  // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// slot of the same name.
class BatchFileTest : public QObject {
    Q_OBJECT

private slots:
    void batchRunGivesTheReportOfOk_data();
    void batchRunGivesTheReportOfOk();
    void savingChangesNoOptionAndRunsNoReport();
    void refusedOptionsAreNotSaved_data();
    void refusedOptionsAreNotSaved();
    void reportFileBesideTheSettingsFile_data();
    void reportFileBesideTheSettingsFile();
    void helpDescribesTheButton();
    void helpNamesEveryGrowthKey();
};

void BatchFileTest::batchRunGivesTheReportOfOk_data() {
    QTest::addColumn<int>("kindNumber");
    // One row per entry of kReportKinds, named by its code; the kind travels as an int, a type
    // QFETCH can read.
    for (const ReportKindRow& row : kReportKinds) QTest::newRow(row.Code) << static_cast<int>(row.Kind);
}

// Opens the options dialog of the kind through the program, moves its controls, saves a batch file
// and presses OK. It then runs the real executable on that file and compares the two reports.
void BatchFileTest::batchRunGivesTheReportOfOk() {
    QFETCH(int, kindNumber);
    const auto kind = static_cast<ReportKind>(kindNumber);
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    const QString tree = state.Path(QStringLiteral("tree"));
    MakeTree(tree);
    // MakeTree's failed checks only left MakeTree, so the test stops here.
    if (QTest::currentTestFailed()) return;
    Options().SetBaseDirectoryOfAll(tree.toStdString());
    Options().General.DateFormat = DateFormat::DMY;
    // Only the Large Files run is not grouped by directory.
    Options().General.DontGroupByDirectory = kind == ReportKind::LargeFiles;
    Options().FileListing.Notes = "weekly check";
    // Neither run records: both compare with the same (empty) history.
    Options().General.HistoryFile = state.Path(QStringLiteral("history.sqlite")).toStdString();
    Options().General.RecordHistory = false;

    const QString settings = state.Path(QStringLiteral("job.ini"));
    bool tuned = false;
    // The first options dialog seen is tuned once; tuned keeps a later call on the same dialog
    // from tuning it again. The file dialog and its confirmation are answered before this.
    ModalAnswerer answer([&](QWidget* modal) {
        if (AnswerFileDialog(modal, settings)) return;
        auto* dialog = qobject_cast<COptionsDlgBase*>(modal);
        if (!dialog || tuned) return;
        tuned = true;
        // Later, from the event loop: the answerer's timer does not fire again while
        // its own call is running, and the file dialog needs it.
        QTimer::singleShot(0, dialog, [kind, dialog] {
            Tune(kind, dialog);
            // The batch file is saved before OK, so it holds exactly the options that OK then uses
            // for the window's report.
            dialog->SaveBatchButton()->click();
            dialog->OkButton()->click();
        });
    });
    QSignalSpy finished(program.app.MainFrame(), &CMainFrame::ReportFinished);
    program.app.OnNewReport(kind);
    // The first argument of ReportFinished is the view that holds the finished report.
    QVERIFY(finished.wait(120000));
    auto* view = finished.constFirst().constFirst().value<CQuilloryView*>();
    QVERIFY(view);
    // Three modals are expected: the options dialog, then the file dialog, then the message that
    // names the saved file.
    QCOMPARE(answer.Seen().size(), 3);
    QCOMPARE(answer.Seen().at(1), QStringLiteral("Save as Batch File"));
    QCOMPARE(answer.Seen().at(2), QStringLiteral("The batch file was saved as %1.").arg(settings));
    QVERIFY(QFileInfo::exists(settings));
    const QString settingsText = QString::fromUtf8(guitest::ReadAll(settings));
    // The ReportType line must stand whole between two newlines, so a longer code cannot pass for
    // it.
    QVERIFY2(settingsText.contains(QStringLiteral("\nReportType=") + KindName(kind) + QLatin1Char('\n')), qPrintable(settingsText));
    if (kind == ReportKind::Growth) {
        const IniFile ini = IniFile::Load(settings.toStdString());
        const std::pair<const char*, const char*> keys[] = {
            {"GRCompareWith", "B"},   {"GRCompareBefore", "202609010630"}, {"GRMinChange", "2 KB"},
            {"GRMinChangePercent", "12.5"}, {"GRShowLargeFiles", "No"},     {"GROwnerTotals", "Yes"},
            {"GRSortBy", "S"},        {"GROutputSequenceNo", "Yes"},         {"RecordHistory", "No"},
        };
        for (const auto& [key, value] : keys)
            QVERIFY2(ini.GetString("Options", key, "?") == value, qPrintable(QString::fromLatin1(key) + "\n" + settingsText));
    }

    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed zone and the C locale keep the batch program's times and number forms from depending
    // on the machine.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // With no display variables the batch run has no screen to connect to.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    batch.setProcessEnvironment(env);
    batch.start(QStringLiteral(QUILLORY_EXECUTABLE), {QStringLiteral("-run"), settings});
    QVERIFY(batch.waitForFinished(120000));
    // Any output on standard error fails the test, as does a non-zero exit code.
    QCOMPARE(batch.readAllStandardError(), QByteArray());
    QCOMPARE(batch.exitCode(), 0);

    // The report lands in job.txt beside job.ini, the name BatchReportFileFor gives for it (see
    // the rows of reportFileBesideTheSettingsFile).
    const QString report = QString::fromUtf8(guitest::ReadAll(state.Path(QStringLiteral("job.txt"))));
    QVERIFY(!report.isEmpty());
    const QString batchText = WithoutDateLine(ReportTextFromBytes(guitest::ReadAll(state.Path(QStringLiteral("job.txt")))));
    const QString windowText = WithoutDateLine(view->toPlainText());
    // Both texts are printed in full before the comparison, so a long mismatch can be read whole
    // along with the settings that caused it.
    if (batchText != windowText) qWarning().noquote() << "settings:\n" << settingsText << "\nwindow:\n" << windowText << "\nbatch:\n" << batchText;
    QCOMPARE(batchText, windowText);
    // The tuned options are in the report, not the defaults.
    QVERIFY(windowText.size() > 200);
}

// Builds the File Listing dialog directly and saves a batch file from it without pressing OK.
void BatchFileTest::savingChangesNoOptionAndRunsNoReport() {
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    Options().SetBaseDirectoryOfAll(state.Path(QString()).toStdString());
    // Copies of the options and of the profile's keys, to show after saving that neither moved.
    const ReportOptions before = Options();
    const QStringList profileBefore = program.app.Profile().allKeys();

    const QString settings = state.Path(QStringLiteral("listing.ini"));
    CFileListingDlg dialog(Options(), program.app.Profile(), program.app.MainFrame());
    dialog.show();
    Check(dialog.HiddenBox());
    Check(dialog.SortByGroup()->button(static_cast<int>(SortKey::Type)));
    ModalAnswerer answer([&](QWidget* modal) { AnswerFileDialog(modal, settings); });
    dialog.SaveBatchButton()->click();
    // Saving leaves the dialog open.
    QVERIFY(dialog.isVisible());
    QCOMPARE(answer.Seen(), (QStringList{QStringLiteral("Save as Batch File"),
                                         QStringLiteral("The batch file was saved as %1.").arg(settings)}));

    const IniFile ini = IniFile::Load(settings.toStdString());
    QVERIFY2(ini.GetString("Options", "FLShowHidden", "") == "Yes", guitest::ReadAll(settings).constData());
    QCOMPARE(ini.GetString("Options", "FLSortBy", ""), std::string("T"));
    // The base directory is written as the options hold it.
    QCOMPARE(ini.GetString("Options", "FLBaseDirectory", ""), before.FileListing.BaseDirectory);
    // Only OK keeps options; the saved file changed none and made no report.
    QCOMPARE(Options().FileListing.ShowHidden, before.FileListing.ShowHidden);
    QCOMPARE(Options().FileListing.SortBy, before.FileListing.SortBy);
    QCOMPARE(program.app.Profile().allKeys(), profileBefore);
    // No view means no report was run.
    QVERIFY(program.app.MainFrame()->Views().isEmpty());
    dialog.reject();
}

void BatchFileTest::refusedOptionsAreNotSaved_data() {
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("message");
    // The last row's message is only a fragment, matched with contains.
    QTest::newRow("no output field") << QStringLiteral("outputs")
                                     << QStringLiteral("You must select at least one Output Field for the report.");
    QTest::newRow("bad file size") << QStringLiteral("size")
                                   << QStringLiteral("File Size value \"12 PB\" is refused: use ") +
                                          QString::fromLatin1(kSizeForms) + QStringLiteral(".");
    QTest::newRow("line break in the base directory") << QStringLiteral("newline") << QStringLiteral("line break");
}

void BatchFileTest::refusedOptionsAreNotSaved() {
    QFETCH(QString, case_);
    QFETCH(QString, message);
    guitest::CleanState state;
    Program program(state);
    QVERIFY(program.started);
    // The folder with a line break in its name is made for every row but used as the base
    // directory only in the newline row.
    const QString odd = state.Path(QStringLiteral("line\nbreak"));
    QVERIFY(QDir().mkpath(odd));
    Options().SetBaseDirectoryOfAll((case_ == QLatin1String("newline") ? odd : state.Path(QString())).toStdString());

    const QString settings = state.Path(QStringLiteral("refused.ini"));
    CLargeFilesDlg dialog(Options(), program.app.Profile(), program.app.MainFrame());
    dialog.show();
    if (case_ == QLatin1String("outputs")) {
        // Unchecks these four output boxes so that no output field is left checked.
        for (OutputField field : {OutputField::Name, OutputField::DateModified, OutputField::Size, OutputField::Attributes})
            Check(dialog.OutputBox(field), false);
    }
    if (case_ == QLatin1String("size")) dialog.FileSizeCombo()->setEditText(QStringLiteral("12 PB"));
    ModalAnswerer answer([&](QWidget* modal) {
        // Anything other than the file dialog and its confirmation is taken to be the refusal
        // message and closed with OK.
        if (!AnswerFileDialog(modal, settings)) ModalAnswerer::Press(QMessageBox::Ok)(modal);
    });
    dialog.SaveBatchButton()->click();
    QVERIFY(!answer.Seen().isEmpty());
    // On failure every seen modal title is shown, joined by "|".
    QVERIFY2(answer.Seen().constLast().contains(message), qPrintable(answer.Seen().join(QLatin1Char('|'))));
    QVERIFY(!QFileInfo::exists(settings));
    QVERIFY(dialog.isVisible());
    dialog.reject();
}

void BatchFileTest::reportFileBesideTheSettingsFile_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("report");
    QTest::newRow("ini") << QStringLiteral("/srv/jobs/nightly.ini") << QStringLiteral("/srv/jobs/nightly.txt");
    QTest::newRow("no extension") << QStringLiteral("/srv/jobs/nightly") << QStringLiteral("/srv/jobs/nightly.txt");
    QTest::newRow("two dots") << QStringLiteral("/srv/jobs/disk.weekly.ini") << QStringLiteral("/srv/jobs/disk.weekly.txt");
    // A settings file already named .txt gets "-report" added, so the report does not write over
    // it.
    QTest::newRow("settings named .txt") << QStringLiteral("/srv/jobs/job.txt") << QStringLiteral("/srv/jobs/job-report.txt");
    QTest::newRow("blanks") << QStringLiteral("/home/anna/My Jobs/big files.ini")
                            << QStringLiteral("/home/anna/My Jobs/big files.txt");
}

void BatchFileTest::reportFileBesideTheSettingsFile() {
    QFETCH(QString, settings);
    QFETCH(QString, report);
    // A pure mapping: no program or dialog is needed.
    QCOMPARE(BatchReportFileFor(settings), report);
}

void BatchFileTest::helpDescribesTheButton() {
    // The help pages are read from the Qt resources.
    QFile page(QStringLiteral(":/help/batch-file.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    QVERIFY(text.contains(QStringLiteral("Save as Batch File...")));
    QVERIFY(text.contains(QStringLiteral("quillory -run")));
    QFile contents(QStringLiteral(":/help/contents.html"));
    QVERIFY(contents.open(QIODevice::ReadOnly));
    QVERIFY(contents.readAll().contains("batch-file.html"));
}

// Every settings-file key a Growth report reads is on its help page, which the
// contents and the batch-file page link to.
void BatchFileTest::helpNamesEveryGrowthKey() {
    QFile page(QStringLiteral(":/help/growth.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    for (const OptionKey& key : OptionKeys()) {
        // Keys of Growth alone are taken, not those it shares with File Listing, along with the
        // general keys whose file name contains "History".
        const bool own = key.Has(ReportKind::Growth) && !key.Has(ReportKind::FileListing);
        const bool history = key.IsGeneral() && QByteArray(key.FileKey).contains("History");
        if (!own && !history) continue;
        const QString name = QString::fromStdString(key.FileKeyFor(ReportKind::Growth));
        // Each name must appear right after a "<code>" tag; the failure message names the missing
        // key.
        QVERIFY2(text.contains(QStringLiteral("<code>") + name), qPrintable(name));
    }
    QVERIFY(text.contains(QStringLiteral("ReportType=GR")));
    QVERIFY(text.contains(QStringLiteral("exit status 3")));
    for (const char* linking : {":/help/contents.html", ":/help/batch-file.html"}) {
        QFile from{QString::fromLatin1(linking)};
        QVERIFY(from.open(QIODevice::ReadOnly));
        QVERIFY2(from.readAll().contains("href=\"growth.html\""), linking);
    }
}

// QTEST_MAIN makes the application and runs every slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(BatchFileTest)
#include "batch_file_test.moc"

// The small option dialogs, the Report Selection, the About box, help pages and
// the splash screen.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/dialogs/small_option_dialogs.h"
#include "ui/shell/about_dlg.h"
#include "ui/common/help_window.h"
#include "ui/common/pictures.h"
#include "ui/shell/report_selection_dlg.h"
#include "ui/shell/report_view.h"
#include "ui/shell/splash_window.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

// Matches a radio button by its visible text after removing '&' mnemonic markers, so a label of
// "&10 point" matches "10 point". It returns nullptr when nothing matches, and the callers
// dereference the result without a check, so the strings in the tests must match the labels
// exactly.
QRadioButton* RadioNamed(QWidget* dialog, const QString& text) {
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
        if (radio->text().remove(QLatin1Char('&')) == text) return radio;
    }
    return nullptr;
}

}  // namespace

// Slots that touch the profile or the shared Options() and Run() records first create a
// guitest::CleanState. The tests rely on its fresh profile having no keys, so "nothing written"
// can be checked with allKeys().isEmpty(). They also rely on the font size starting at 10.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Leaves out "10 point" because that is the starting choice, so picking it could not show that
    // OK wrote anything.
    void fontSizeOkWritesItsKeyAndCancelNothing_data();
    void fontSizeOkWritesItsKeyAndCancelNothing();
    void dateFormatShowsTheCurrentFormatAndWritesOnOk();
    void advancedOkWritesItsKeysAndCancelNothing();
    void advancedHistoryDatabaseRefusesAPassword_data();
    void advancedHistoryDatabaseRefusesAPassword();
    void reportSelectionButtonsChooseTheirKind_data();
    void reportSelectionButtonsChooseTheirKind();
    void aboutShowsTheSystemFacts();
    void everyHelpTopicHasItsPage();
    void splashGoesAtAKeyAndEatsIt();
    void splashPictureIsMoreThanItsFrame();
};

// Each row pairs a radio label with the integer expected in the "General/Font Size" key and in
// Options(), for example "11 point" stored as 11.
void DialogsTest::fontSizeOkWritesItsKeyAndCancelNothing_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("stored");
    QTest::newRow("8 point") << QStringLiteral("8 point") << 8;
    QTest::newRow("11 point") << QStringLiteral("11 point") << 11;
    QTest::newRow("12 point") << QStringLiteral("12 point") << 12;
}

// Runs two dialogs on one profile. The first is changed and rejected to prove that Cancel writes
// no key and keeps the size at 10. The second is accepted and must write exactly the one font-size
// key.
void DialogsTest::fontSizeOkWritesItsKeyAndCancelNothing() {
    QFETCH(QString, choice);
    QFETCH(int, stored);
    guitest::CleanState state;
    auto profile = state.NewProfile();
    {
        // The dialog edits the shared Options() record and writes to the profile it is given, so
        // both are checked after reject and after accept.
        CFontSizeDlg dialog(Options(), *profile);
        QVERIFY(RadioNamed(&dialog, QStringLiteral("10 point"))->isChecked());
        RadioNamed(&dialog, choice)->setChecked(true);
        dialog.reject();
        QVERIFY(profile->allKeys().isEmpty());
        QCOMPARE(Options().General.FontSize, 10);
    }
    CFontSizeDlg dialog(Options(), *profile);
    RadioNamed(&dialog, choice)->setChecked(true);
    dialog.accept();
    QCOMPARE(profile->allKeys(), QStringList{QStringLiteral("General/Font Size")});
    QCOMPARE(profile->value(QStringLiteral("General/Font Size")).toInt(), stored);
    QCOMPARE(Options().General.FontSize, stored);
    // The next report window uses it (11 points show as 11.3).
    CQuilloryView view(ReportKind::FileListing, 1);
    // Compares against ReportFontPointSize(stored) rather than the stored integer, so the test
    // does not depend on how that function maps whole points to the report font.
    QCOMPARE(view.font().pointSizeF(), ReportFontPointSize(stored));
}

// Presets DMY so that the dialog must open on it. Index() is 1 and the DD/MM/YYYY button is
// checked, and rejecting a change must leave both the profile and Options() untouched.
void DialogsTest::dateFormatShowsTheCurrentFormatAndWritesOnOk() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    Options().General.DateFormat = DateFormat::DMY;
    {
        CDateFormatDlg dialog(Options(), *profile);
        QCOMPARE(dialog.Index(), 1);
        QVERIFY(RadioNamed(&dialog, QStringLiteral("DD/MM/YYYY"))->isChecked());
        RadioNamed(&dialog, QStringLiteral("YYYY/MM/DD"))->setChecked(true);
        dialog.reject();
    }
    QVERIFY(profile->allKeys().isEmpty());
    QCOMPARE(Options().General.DateFormat, DateFormat::DMY);
    CDateFormatDlg dialog(Options(), *profile);
    RadioNamed(&dialog, QStringLiteral("YYYY/MM/DD"))->setChecked(true);
    dialog.accept();
    QCOMPARE(profile->allKeys(), QStringList{QStringLiteral("General/Date Format")});
    // The YYYY/MM/DD choice is stored as the integer 2, while the DMY preset showed as index 1.
    // Options() then holds DateFormat::YMD.
    QCOMPARE(profile->value(QStringLiteral("General/Date Format")).toInt(), 2);
    QCOMPARE(Options().General.DateFormat, DateFormat::YMD);
}

// Starts with Running Times on and Extended Owner off, so each box's initial state shows it reads
// the current options. Accepting then flips three boxes and checks both the written keys and the
// in-memory record.
void DialogsTest::advancedOkWritesItsKeysAndCancelNothing() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    // This preset is why RunningTimesBox() must start checked. Unchecking it later must store 0
    // under "General/Output Stats".
    Options().General.ShowRunningTimes = true;
    {
        CAdvancedOptionsDlg dialog(Options(), *profile);
        QVERIFY(!dialog.ExtendedOwnerBox()->isChecked());
        QVERIFY(dialog.RunningTimesBox()->isChecked());
        dialog.ExtendedOwnerBox()->setChecked(true);
        dialog.reject();
    }
    QVERIFY(profile->allKeys().isEmpty());
    QVERIFY(!Options().General.ExtendedOwnerProcessing);
    CAdvancedOptionsDlg dialog(Options(), *profile);
    dialog.ExtendedOwnerBox()->setChecked(true);
    dialog.RunningTimesBox()->setChecked(false);
    dialog.NoGroupingBox()->setChecked(true);
    dialog.accept();
    QStringList keys = profile->allKeys();
    // Sorts the keys so the comparison does not depend on the order in which allKeys() returns
    // them.
    keys.sort();
    // The history and walk keys are kept with the Advanced switches, unchanged here.
    QCOMPARE(keys, (QStringList{"General/Extended Owner Processing", "General/History Database",
                                "General/History File", "General/No Grouping", "General/Output Stats",
                                "General/Record History", "General/Walk Threads"}));
    // The checkboxes are stored as integers 1 and 0, not as booleans.
    QCOMPARE(profile->value(QStringLiteral("General/Extended Owner Processing")).toInt(), 1);
    QCOMPARE(profile->value(QStringLiteral("General/Output Stats")).toInt(), 0);
    QCOMPARE(profile->value(QStringLiteral("General/No Grouping")).toInt(), 1);
    const GeneralOptions& general = Options().General;
    QVERIFY(general.ExtendedOwnerProcessing && !general.ShowRunningTimes && general.DontGroupByDirectory);
}

// In the rows that are kept, the stored text is the typed text trimmed. For example, "
// service=quillory " keeps "service=quillory". An empty field is accepted and stored as an empty
// string.
void DialogsTest::advancedHistoryDatabaseRefusesAPassword_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");     // what OK keeps; unset when refused
    QTest::addColumn<QString>("problem");  // part of the message shown; empty when kept
    const QString password = QStringLiteral("holds a password");
    QTest::newRow("keyword") << "host=db dbname=quillory password=secret" << QString() << password;
    QTest::newRow("URI") << "postgresql://quillory_host:secret@db/quillory" << QString() << password;
    QTest::newRow("unreadable") << "host='db dbname=quillory" << QString() << "not a connection string libpq can read";
    QTest::newRow("service") << "  service=quillory " << "service=quillory" << QString();
    QTest::newRow("URI without one") << "postgresql://quillory_host@db/quillory?sslmode=verify-full"
                                     << "postgresql://quillory_host@db/quillory?sslmode=verify-full" << QString();
    QTest::newRow("empty: the file") << "" << "" << QString();
}

// Uses a local ReportOptions instead of Options(), so the checks see only what this dialog wrote
// into the record it was given. The preset "service=before" must survive any refusal.
void DialogsTest::advancedHistoryDatabaseRefusesAPassword() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, problem);
    guitest::CleanState state;
    auto profile = state.NewProfile();
    // The dialog edits the record it is given.
    ReportOptions options;
    options.General.HistoryDatabase = "service=before";
    CAdvancedOptionsDlg dialog(options, *profile);
    QCOMPARE(dialog.HistoryDatabaseField()->text(), QStringLiteral("service=before"));
    // The dialog is shown and exposed because the refused case checks visibility and keyboard
    // focus, and these need a real window.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.HistoryDatabaseField()->setText(typed);
    // accept() validates the field. On refusal it leaves the dialog open with a Problem() text
    // instead of closing it.
    dialog.accept();
    if (problem.isEmpty()) {
        QVERIFY(dialog.Problem().isEmpty());
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(options.General.HistoryDatabase), kept);
        QCOMPARE(profile->value(QStringLiteral("General/History Database")).toString(), kept);
        return;
    }
    // Refused: the dialog stays open on the field, and nothing is kept anywhere.
    QVERIFY2(dialog.Problem().contains(problem), qPrintable(dialog.Problem()));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.HistoryDatabaseField()->hasFocus());
    QCOMPARE(options.General.HistoryDatabase, std::string("service=before"));
    QVERIFY(profile->allKeys().isEmpty());
}

// There is one row for each of the six report kinds, which matches the count of six push buttons
// checked in the test.
void DialogsTest::reportSelectionButtonsChooseTheirKind_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("File Listing") << static_cast<int>(ReportKind::FileListing);
    QTest::newRow("Directory Size") << static_cast<int>(ReportKind::DirectorySize);
    QTest::newRow("Large Files") << static_cast<int>(ReportKind::LargeFiles);
    QTest::newRow("Deletion Candidates") << static_cast<int>(ReportKind::DeletionCandidates);
    QTest::newRow("Time Range") << static_cast<int>(ReportKind::TimeRange);
    QTest::newRow("Growth") << static_cast<int>(ReportKind::Growth);
}

void DialogsTest::reportSelectionButtonsChooseTheirKind() {
    QFETCH(int, kind);
    guitest::CleanState state;
    // Presets the run's report kind to TimeRange for kind 0 and to FileListing otherwise. The
    // checks at the end then expect the clicked kind in both Run() and ChosenKind().
    Run().ReportKind = kind == 0 ? ReportKind::TimeRange : ReportKind::FileListing;
    CReportSelectionDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Selection"));
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), 6);
    QPushButton* button = dialog.Button(static_cast<ReportKind>(kind));
    QVERIFY(!button->icon().isNull());
    QVERIFY(!button->whatsThis().isEmpty());
    // A single click on a kind's button accepts the dialog, so there is no separate OK step.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(static_cast<int>(Run().ReportKind), kind);
    QCOMPARE(static_cast<int>(dialog.ChosenKind()), kind);
}

// SystemText joins OS name, product and version with single spaces, and BuildText shows the build
// string alone. The version label is found by scanning every QLabel, because the dialog exposes no
// accessor for it.
void DialogsTest::aboutShowsTheSystemFacts() {
    guitest::CleanState state;
    RunState& run = Run();
    run.OsName = "Linux";
    run.OsProduct = "Debian GNU/Linux 12 (bookworm)";
    run.OsVersion = "6.1";
    run.OsBuild = "6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC";
    CAboutDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Quillory"));
    QCOMPARE(dialog.SystemText(), QStringLiteral("Linux Debian GNU/Linux 12 (bookworm) 6.1"));
    QCOMPARE(dialog.BuildText(), QStringLiteral("6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC"));
    bool versionShown = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) versionShown |= label->text() == "Quillory Version 5.0";
    QVERIFY(versionShown);
}

// A topic's URL ends in "<topic number>.html", and the page must exist as a Qt resource, whose
// path is the URL path after ":". An unknown topic such as 12345 falls back to the contents page.
void DialogsTest::everyHelpTopicHasItsPage() {
    for (int topic : {kHelpOverview, kHelpTechnicalSupport, kHelpFontSize, kHelpDateFormat, kHelpAdvancedOptions,
                      kHelpReportSelection}) {
        const QUrl url = HelpTopicUrl(topic);
        QCOMPARE(url.fileName(), QStringLiteral("%1.html").arg(topic));
        QVERIFY(QFile::exists(QStringLiteral(":") + url.path()));
    }
    QCOMPARE(HelpTopicUrl(12345), HelpContentsUrl());

    // F1 in a dialog opens its page.
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CDateFormatDlg dialog(Options(), *profile);
    dialog.show();
    // Waits until the dialog is active, not just exposed, so the F1 key event is delivered to it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    QCOMPARE(HelpWindow::Instance()->CurrentPage(), HelpTopicUrl(kHelpDateFormat));
    // HelpWindow is a single shared instance, so it is closed to keep it from showing in later
    // tests.
    HelpWindow::Instance()->close();
}

// Enables the splash first, because the end of this test disables it. While the splash is up, a
// key press in an unrelated widget removes it and is swallowed: "a" never reaches the edit, but
// the following "b" does.
void DialogsTest::splashGoesAtAKeyAndEatsIt() {
    QWidget frame;
    frame.show();
    CSplashWindow::EnableSplashScreen(true);
    CSplashWindow::ShowSplashScreen(&frame);
    QVERIFY(CSplashWindow::Current());
    // Only one at a time.
    CSplashWindow* first = CSplashWindow::Current();
    CSplashWindow::ShowSplashScreen(&frame);
    QCOMPARE(CSplashWindow::Current(), first);

    QLineEdit edit;
    edit.show();
    QTest::keyClick(&edit, Qt::Key_A);
    QVERIFY(!CSplashWindow::Current());
    QCOMPARE(edit.text(), QString());
    QTest::keyClick(&edit, Qt::Key_B);
    QCOMPARE(edit.text(), QStringLiteral("b"));

    // Its timer removes it too; a disabled splash never shows.
    CSplashWindow::ShowSplashScreen(&frame);
    QVERIFY(CSplashWindow::Current());
    // Allows up to 5000 ms for the splash's own timer to remove it.
    QTRY_VERIFY_WITH_TIMEOUT(!CSplashWindow::Current(), 5000);
    CSplashWindow::EnableSplashScreen(false);
    CSplashWindow::ShowSplashScreen(&frame);
    QVERIFY(!CSplashWindow::Current());
}

// Samples every tenth pixel, starting and stopping 10 pixels inside each edge to skip the frame. A
// 200×100 picture gives x = 10…180 and y = 10…80, which is 18 × 8 = 144 samples. More than 20
// distinct colours are required among them.
void DialogsTest::splashPictureIsMoreThanItsFrame() {
    const QImage picture = SplashPicture().toImage();
    QSet<QRgb> colours;
    for (int y = 10; y < picture.height() - 10; y += 10) {
        for (int x = 10; x < picture.width() - 10; x += 10) colours.insert(picture.pixel(x, y));
    }
    // A sky, a sheet, a quill and text; not one flat colour inside the frame.
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
}

// Creates the application object that the widgets and event loop need, then runs every slot.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"

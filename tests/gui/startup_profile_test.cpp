// Start-up and the profile: what a first start writes, what every key reads back
// as, and the second start that hands over to the first.
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "core/globals.h"
#include "core/option_keys.h"
#include "core/report_kinds.h"
#include "tests/support/other_value.h"
#include "support/gui_support.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_view.h"
#include "ui/common/settings_store.h"
#include "ui/shell/single_instance.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

// Start options for in-process tests: no splash and no shown main window, so InitInstance runs
// without user interaction. ExecutableDir is the build folder, which is why the first-start test
// expects InstallPath to be that folder plus share/quillory, cleaned.
StartOptions QuietStart() {
    StartOptions options;
    options.SplashEnabled = false;
    options.ShowMainWindow = false;
    options.ExecutableDir = QStringLiteral(QUILLORY_BUILD_DIR);
    return options;
}

// Keys come back relative to the group and sorted, so they compare directly with the sorted
// expected lists. The matching endGroup leaves the profile with no group open for later calls.
QStringList KeysOfSection(QSettings& profile, const char* section) {
    profile.beginGroup(QString::fromLatin1(section));
    QStringList keys = profile.allKeys();
    profile.endGroup();
    keys.sort();
    return keys;
}

// Takes the list by value and sorts the copy, so the data rows can name their keys in any order.
QStringList Sorted(QStringList keys) {
    keys.sort();
    return keys;
}

}  // namespace

class StartupProfileTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartWritesOnlyTheDateFormat();
    void chosenDateFormatIsKept();
    void emptyProfileGivesEveryDefault();
    void kindKeysWrittenOnConfirmation_data();
    void kindKeysWrittenOnConfirmation();
    void confirmedOptionsComeBackOnTheNextStart();
    void everyTableKeyComesBackFromTheProfile();
    void exitDeletesTheWorkFileAndKeepsRecentFiles();
    void secondStartHandsOverAndExits();
};

void StartupProfileTest::firstStartWritesOnlyTheDateFormat() {
    // A first start on an empty profile must write exactly one key, the date format, and hold only
    // that key after exit.
    guitest::CleanState state;
    {
        // The app lives only inside this block, so the final check sees what is left once
        // ExitInstance has run and the app is destroyed.
        CQuilloryApp app(state.NewProfile());
        QVERIFY(app.InitInstance(QuietStart()));
        QCOMPARE(app.Profile().allKeys(), QStringList{QStringLiteral("General/Date Format")});
        // The C locale writes its dates month first.
        QCOMPARE(app.Profile().value(QStringLiteral("General/Date Format")).toInt(), 0);
        QCOMPARE(Options().General.DateFormat, DateFormat::MDY);
        QVERIFY(!Run().BatchMode);
        QVERIFY(Run().TabHeaderPending);
        // The work file is created at start, empty, and with no read right for group or others and
        // no write right for others.
        const QFileInfo workFile(QString::fromStdString(Run().ReportWorkFile));
        QVERIFY(workFile.exists());
        QCOMPARE(workFile.size(), 0);
        QCOMPARE(workFile.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(QString::fromStdString(Run().InstallPath),
                 QDir::cleanPath(QStringLiteral(QUILLORY_BUILD_DIR "/share/quillory")));
        app.ExitInstance();
    }
    // Read through a new profile object after the app is gone, so any key written on exit or
    // during destruction would show here.
    QCOMPARE(state.NewProfile()->allKeys(), QStringList{QStringLiteral("General/Date Format")});
}

void StartupProfileTest::chosenDateFormatIsKept() {
    guitest::CleanState state;
    // A format already chosen before start: 2 is read as YMD, and the start must leave the stored
    // profile byte for byte as it was.
    state.NewProfile()->setValue(QStringLiteral("General/Date Format"), 2);
    const QByteArray before = guitest::ReadAll(state.ProfilePath());
    CQuilloryApp app(state.NewProfile());
    QVERIFY(app.InitInstance(QuietStart()));
    QCOMPARE(Options().General.DateFormat, DateFormat::YMD);
    // Flushes anything the app still holds, so a rewrite by the start would change the bytes
    // compared.
    app.Profile().sync();
    QCOMPARE(guitest::ReadAll(state.ProfilePath()), before);
    app.ExitInstance();
}

void StartupProfileTest::emptyProfileGivesEveryDefault() {
    guitest::CleanState state;
    // Options() is process-wide; this leftover value proves LoadProfile resets fields rather than
    // keeping what an earlier run set.
    Options().FileListing.Notes = "from an earlier batch run";
    LoadProfile(*state.NewProfile());
    // A default-built ReportOptions supplies the expected file type list, so the test does not
    // repeat it.
    const ReportOptions defaults;
    const ReportOptions& o = Options();
    QCOMPARE(o.General.FontSize, 10);
    // An empty profile leaves the date format unchosen; only a real start picks one from the
    // locale.
    QCOMPARE(o.General.DateFormat, DateFormat::NotChosen);
    QCOMPARE(o.General.LeftMargin, 720);
    QCOMPARE(o.General.BottomMargin, 720);
    QCOMPARE(o.FileListing.BaseDirectory, std::string("/"));
    QCOMPARE(o.FileListing.FileType, std::string("All files (*.*)"));
    QCOMPARE(o.FileListing.Filetypes, defaults.FileListing.Filetypes);
    QVERIFY(o.FileListing.Notes.empty());
    QVERIFY(o.FileListing.OutputName && o.FileListing.OutputDateModified && o.FileListing.OutputAttributes);
    QVERIFY(!o.FileListing.IncludeSubdirectories && !o.FileListing.OutputOwner);
    QVERIFY(!o.DirectorySize.OutputDateModified);
    QVERIFY(o.DirectorySize.OutputFileCount);
    QCOMPARE(o.LargeFiles.FileSize, std::string("5,000,000"));
    QVERIFY(o.DeletionCandidates.Tmp && o.DeletionCandidates.Zip);
    // Dates never chosen give the last hour.
    QCOMPARE(o.TimeRange.DateFrom, guitest::FixedNow() - 3600);
    QCOMPARE(o.TimeRange.DateTo, guitest::FixedNow());
}

void StartupProfileTest::kindKeysWrittenOnConfirmation_data() {
    // Keys shared by the first five kinds; fileKeys adds four more for the file-based kinds.
    // Growth builds its own list and shares only some of these.
    const QStringList common = {"Report Format", "Output Name", "Output Size", "Output Created", "Output Accessed",
                                "Output CompSize", "Output CompRatio", "Output Owner", "Output Computer",
                                "Output Seq Number", "Sort By", "Current Directory"};
    const QStringList fileKeys = common + QStringList{"Include Subfolders", "Output Date", "Output Attrib", "Sort Order"};
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("File Listing") << static_cast<int>(ReportKind::FileListing)
                                  << Sorted(fileKeys + QStringList{"Show Hidden", "Show System", "Show Directories",
                                                                   "Filetype Selected"});
    QTest::newRow("Directory Size") << static_cast<int>(ReportKind::DirectorySize)
                                    << Sorted(common + QStringList{"Output FileCount", "Output Updated",
                                                                   "Output Percentages", "Report Type",
                                                                   "Owner Totals"});
    QTest::newRow("Large Files") << static_cast<int>(ReportKind::LargeFiles)
                                 << Sorted(fileKeys + QStringList{"Show Hidden", "Show System", "File Size"});
    QTest::newRow("Deletion Candidates")
        << static_cast<int>(ReportKind::DeletionCandidates)
        << Sorted(fileKeys + QStringList{"Check Tmp", "Check Tilde", "Check Gid", "Check Fts", "Check Bak", "Check Zip"});
    QTest::newRow("Time Range") << static_cast<int>(ReportKind::TimeRange)
                                << Sorted(fileKeys + QStringList{"Show Hidden", "Show System", "Show Directories",
                                                                 "Date Type", "Date From", "Date To"});
    QTest::newRow("Growth") << static_cast<int>(ReportKind::Growth)
                            << Sorted({"Report Format", "Output Computer", "Output Seq Number", "Sort By",
                                       "Current Directory", "Owner Totals", "Compare With", "Compare Before",
                                       "Min Change", "Min Change Percent", "Show Large Files", "Fail Above",
                                       "Directory Size"});
}

// Writes one kind's section from the current options and checks both the exact key set and that no
// other group was touched.
void StartupProfileTest::kindKeysWrittenOnConfirmation() {
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    guitest::CleanState state;
    auto profile = state.NewProfile();
    WriteKindProfile(*profile, Options(), static_cast<ReportKind>(kind));
    QCOMPARE(KeysOfSection(*profile, ProfileSection(static_cast<ReportKind>(kind))), keys);
    // Nothing outside the kind's own section.
    QCOMPARE(profile->childGroups(), QStringList{QString::fromLatin1(ProfileSection(static_cast<ReportKind>(kind)))});
}

void StartupProfileTest::confirmedOptionsComeBackOnTheNextStart() {
    guitest::CleanState state;
    // Every value here differs from its default, so a key that failed to round-trip would show as
    // its default after the reload.
    ReportOptions& o = Options();
    o.FileListing.BaseDirectory = "/home/anna/Fotos grün";
    o.FileListing.ShowHidden = true;
    o.FileListing.SortBy = SortKey::Size;
    o.FileListing.SortOrder = SortOrder::Descending;
    o.FileListing.FileType = "Text files (*.txt)";
    o.DirectorySize.OutputDateModified = true;
    o.DirectorySize.ReportType = DirectoryReportType::Detailed;
    o.DirectorySize.SortBy = DirectorySortKey::NotSorted;
    o.LargeFiles.FileSize = "75,000,000";
    o.DeletionCandidates.Gid = false;
    o.TimeRange.DateType = DateType::Created;
    o.TimeRange.DateFrom = 1700000000;
    // A negative timestamp, checked below to be stored as the text -86400 and read back unchanged.
    o.TimeRange.DateTo = -86400;
    o.TimeRange.ReportFormat = ReportFormat::TabDelimited;
    o.General.FontSize = 12;
    o.General.ShowRunningTimes = true;
    o.General.RightMargin = 1440;
    {
        // The writing profile object goes out of scope before ResetProcessState and the reload, so
        // the load sees only what was written.
        auto profile = state.NewProfile();
        for (ReportKind kind : {ReportKind::FileListing, ReportKind::DirectorySize, ReportKind::LargeFiles,
                                ReportKind::DeletionCandidates, ReportKind::TimeRange})
            WriteKindProfile(*profile, Options(), kind);
        WriteFontSizeProfile(*profile, Options());
        WriteAdvancedProfile(*profile, Options());
        WriteMarginsProfile(*profile);
        // A value set by hand outside its range is read as it is.
        profile->setValue(QStringLiteral("Large Files/Sort By"), 12);
        QCOMPARE(profile->value(QStringLiteral("Time Range/Date To")).toString(), QStringLiteral("-86400"));
    }
    // Clears the process-wide options, so every value checked next must have come from the
    // profile; o still names Options().
    ResetProcessState();
    LoadProfile(*state.NewProfile());
    QCOMPARE(o.FileListing.BaseDirectory, std::string("/home/anna/Fotos grün"));
    QVERIFY(o.FileListing.ShowHidden);
    QCOMPARE(o.FileListing.SortBy, SortKey::Size);
    QCOMPARE(o.FileListing.SortOrder, SortOrder::Descending);
    QCOMPARE(o.FileListing.FileType, std::string("Text files (*.txt)"));
    QVERIFY(o.DirectorySize.OutputDateModified);
    QCOMPARE(o.DirectorySize.ReportType, DirectoryReportType::Detailed);
    QCOMPARE(o.DirectorySize.SortBy, DirectorySortKey::NotSorted);
    QCOMPARE(o.LargeFiles.FileSize, std::string("75,000,000"));
    QCOMPARE(static_cast<int>(o.LargeFiles.SortBy), 12);
    QVERIFY(!o.DeletionCandidates.Gid);
    QCOMPARE(o.TimeRange.DateType, DateType::Created);
    QCOMPARE(o.TimeRange.DateFrom, int64_t{1700000000});
    QCOMPARE(o.TimeRange.DateTo, int64_t{-86400});
    QCOMPARE(o.TimeRange.ReportFormat, ReportFormat::TabDelimited);
    QCOMPARE(o.General.FontSize, 12);
    QVERIFY(o.General.ShowRunningTimes);
    QCOMPARE(o.General.RightMargin, 1440);
}

// Each row of the option table the profile keeps, set away from its default alone,
// is written by the write that owns it and read back by the next start.
void StartupProfileTest::everyTableKeyComesBackFromTheProfile() {
    guitest::CleanState state;
    RunState run;  // the profile keeps no run state; only to name the fields
    for (const OptionKey& key : OptionKeys()) {
        // Keys with no profile name are not stored, so they have nothing to round-trip.
        if (!key.ProfileKey) continue;
        for (const ReportKindRow& row : kReportKinds) {
            // General keys are not per kind, so they are tested once, on the File Listing row;
            // other keys only on the kinds that have them.
            if (key.IsGeneral() ? row.Kind != ReportKind::FileListing : !key.Has(row.Kind)) continue;
            const QString label =
                QString::fromLatin1(row.Name) + QLatin1Char('/') + QString::fromLatin1(key.ProfileKey);
            // Empty profile, reset state, then a load: base is the all-default state each pass, so
            // one key differs from the defaults at a time.
            state.NewProfile()->clear();
            ResetProcessState();
            LoadProfile(*state.NewProfile());
            ReportOptions base = Options();
            ReportOptions& o = Options();
            const FieldRef field = key.Field.Of(o, run, row.Kind);
            // Moves only this key's field to a value other than its default; written keeps the
            // full state that is then saved.
            quillory::testing::SetOtherValue(key, field, key.Field.Of(base, run, row.Kind));
            ReportOptions written = o;
            {
                auto profile = state.NewProfile();
                // Picks the writes that own the key: all general writes for general keys, the file
                // type writer for TypesEditor keys, otherwise the kind's own section.
                if (key.IsGeneral()) {
                    WriteFontSizeProfile(*profile, Options());
                    WriteMarginsProfile(*profile);
                    WriteDateFormatProfile(*profile, Options());
                    WriteAdvancedProfile(*profile, Options());
                    WriteWalkProfile(*profile, Options());
                } else if (key.Place == ProfilePlace::TypesEditor) {
                    WriteFiletypesProfile(*profile);
                } else {
                    WriteKindProfile(*profile, Options(), row.Kind);
                }
            }
            ResetProcessState();
            LoadProfile(*state.NewProfile());
            const FieldRef back = key.Field.Of(o, run, row.Kind);
            const FieldRef expected = key.Field.Of(written, run, row.Kind);
            // A file size keeps its text; its bytes come from the dialog's check.
            const bool same = back.IsText() ? back.Text() == expected.Text() : back.Number() == expected.Number();
            QVERIFY2(same, qPrintable(label));
            // Also fails if the value read back equals the default, so a key that loads nothing
            // cannot pass by matching unchanged defaults.
            QVERIFY2(!(back.IsText() ? back.Text() == key.Field.Of(base, run, row.Kind).Text()
                                     : back.Number() == key.Field.Of(base, run, row.Kind).Number()),
                     qPrintable(label + QStringLiteral(" kept its default")));
        }
    }
}

// One start opens a saved file; on exit its work file must be gone while the file stays in the
// recent list for the next start.
void StartupProfileTest::exitDeletesTheWorkFileAndKeepsRecentFiles() {
    guitest::CleanState state;
    const QString file = state.Path(QStringLiteral("saved.txt"));
    guitest::MakeFiles(state.Path(QString()), {{QStringLiteral("saved.txt"), "text\r\n"}});
    QString workFile;
    {
        CQuilloryApp app(state.NewProfile());
        StartOptions options = QuietStart();
        options.FileToOpen = file;
        QVERIFY(app.InitInstance(options));
        workFile = QString::fromStdString(Run().ReportWorkFile);
        QCOMPARE(app.MainFrame()->Views().size(), 1);
        app.ExitInstance();
    }
    QVERIFY(!QFileInfo::exists(workFile));
    CQuilloryApp again(state.NewProfile());
    QVERIFY(again.InitInstance(QuietStart()));
    // The recent list keeps the absolute path, here the one state.Path gave.
    QCOMPARE(again.Recent().Entries(), QStringList{QFileInfo(file).absoluteFilePath()});
    again.ExitInstance();
}

void StartupProfileTest::secondStartHandsOverAndExits() {
    guitest::CleanState state;
    CQuilloryApp app(state.NewProfile());
    QVERIFY(app.InitInstance(QuietStart()));
    app.MainFrame()->show();
    // The running instance listens where a second start of the real program looks.
    QTemporaryDir runtime;
    // Set before the SingleInstance is made and before the second process starts; QProcess passes
    // this environment on to the child by default.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstance instance;
    QVERIFY(instance.Listen());
    // Connected before the spy, so the app opens the handed-over file when the signal is counted.
    connect(&instance, &SingleInstance::ArgumentsReceived, &app, &CQuilloryApp::OnInstanceArguments);
    QSignalSpy received(&instance, &SingleInstance::ArgumentsReceived);

    const QString file = state.Path(QStringLiteral("handed over.txt"));
    guitest::MakeFiles(state.Path(QString()), {{QStringLiteral("handed over.txt"), "from the second start\r\n"}});
    QProcess second;
    second.setWorkingDirectory(state.Path(QString()));
    // The file is named relative to the child's working folder; the signal below must carry the
    // absolute path, so the second start resolves it before handing over.
    second.start(QStringLiteral(QUILLORY_EXECUTABLE), {QStringLiteral("handed over.txt")});
    QVERIFY(second.waitForStarted());
    // The first instance must answer while the second waits, so the loop runs here.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.constFirst().constFirst().toStringList(), QStringList{QFileInfo(file).absoluteFilePath()});
    CQuilloryView* view = app.MainFrame()->ActiveView();
    QVERIFY(view);
    // The file was written with CRLF; the view shows a single LF.
    QCOMPARE(view->toPlainText(), QStringLiteral("from the second start\n"));
    // Removed again so later tests in this process do not find the temporary runtime folder.
    qunsetenv("XDG_RUNTIME_DIR");
    app.ExitInstance();
}

QTEST_MAIN(StartupProfileTest)
#include "startup_profile_test.moc"

// The six report options dialogs: their controls, the shared rules (base
// directory at once, Owner, sort radios, output fields, profile keys on OK only),
// each dialog's own checks, and the new-report commands that run them.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <memory>

#include "core/globals.h"
#include "report/typed_values.h"
#include "support/gui_support.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/edit_file_types_dlg.h"
#include "ui/dialogs/file_types.h"
#include "ui/dialogs/network_connect.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/quillory_app.h"
#include "ui/shell/report_view.h"
#include "ui/common/settings_store.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

// Drives the six report options dialogs with clicks and edits to check their controls, the rules
// that tie output boxes to sort buttons and to each other, the checks run on OK, and what OK
// writes to the options record and the profile. Fixture builds a clean state with a small tree,
// lets the directory tree list only its root, points every base directory at root/alpha and opens
// dialogs through MakeOptionsDialog with a fresh profile. PressOk clicks OK under a ModalAnswerer
// that closes each message box with OK and returns the boxes' texts, so an empty list means no
// message was raised. kExpectedBoxes states each output box's label, flag and keys apart from the
// program, and the slots set Options() and Run() directly before opening a dialog.
constexpr ReportKind kKinds[] = {ReportKind::FileListing,        ReportKind::DirectorySize, ReportKind::LargeFiles,
                                 ReportKind::DeletionCandidates, ReportKind::TimeRange,     ReportKind::Growth};
// The kinds whose output boxes choose the columns (Growth's only add to fixed ones).
constexpr ReportKind kColumnKinds[] = {ReportKind::FileListing, ReportKind::DirectorySize, ReportKind::LargeFiles,
                                       ReportKind::DeletionCandidates, ReportKind::TimeRange};
// These four kinds list files, and each has the eight-button sort group that sortRadioRule drives.
constexpr ReportKind kFileKinds[] = {ReportKind::FileListing, ReportKind::LargeFiles, ReportKind::DeletionCandidates,
                                     ReportKind::TimeRange};

// Row names use the kind's profile section name, such as "File Listing".
const char* KindName(ReportKind kind) { return ProfileSection(kind); }

// Converts to std::string, the form in which the options record keeps paths and texts.
std::string Std(const QString& text) { return text.toStdString(); }

// A clean state whose dialogs list only a small fixture tree, with every base
// directory inside it.
struct Fixture {
    // Creates alpha/inner, beta and one long nested path under root. mkpath makes every missing
    // parent, so one call per leaf is enough. The long path gives pathBoxShowsACompactedPath
    // something to shorten.
    Fixture() {
        root = state.Path(QStringLiteral("tree"));
        for (const char* dir : {"alpha/inner", "beta", "a very long directory name/deeper still/and deeper/last"})
            QDir(root).mkpath(QLatin1String(dir));
        CDirectoryTreeCtrl::VolumeSource source;
        // Captures this, so root is read on each call. The destructor clears the source before the
        // fixture is gone.
        source.TopLevel = [this] { return std::vector<TopLevelVolume>{{Std(root), VolumeKind::Fixed}}; };
        CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
        Options().SetBaseDirectoryOfAll(Std(root + "/alpha"));
        Run().OsFamily = 6;
        ParseFileTypes(Options().FileListing.Filetypes, FileTypes());
        profile = state.NewProfile();
    }
    // Clears both hooks: the volume source and the profile write observer that
    // profileKeysInOrderOnOkAndNoneOnCancel installs. A lambda that captured a finished slot's
    // locals is then not called again.
    ~Fixture() {
        CDirectoryTreeCtrl::SetDefaultVolumeSource({});
        SetProfileWriteObserver({});
    }
    // MakeOptionsDialog picks the dialog class from the kind and gives it the shared Options()
    // record and this profile.
    std::unique_ptr<COptionsDlgBase> Open(ReportKind kind) { return MakeOptionsDialog(kind, Options(), *profile); }

    // Declared first, so it is destroyed last, after the profile made from it.
    guitest::CleanState state;
    QString root;
    std::unique_ptr<QSettings> profile;
};

// Presses OK and returns the messages it raised.
QStringList PressOk(COptionsDlgBase& dialog) {
    // The answerer is built before the click, so it answers the boxes that the click raises; each
    // is closed with OK.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    dialog.OkButton()->click();
    return answerer.Seen();
}

// Tries every OutputField value up to CompressionRatio and keeps the boxes the dialog has.
// OutputBox gives null for a field the dialog lacks.
QList<QCheckBox*> OutputBoxes(const COptionsDlgBase& dialog) {
    QList<QCheckBox*> boxes;
    for (int f = 0; f <= static_cast<int>(OutputField::CompressionRatio); ++f) {
        if (QCheckBox* box = dialog.OutputBox(static_cast<OutputField>(f))) boxes << box;
    }
    return boxes;
}

// Every output box as a user knows it, written out apart from the program's table:
// its label in the file reports' dialogs (null: they have none), in Directory
// Size's, whether Growth's dialog has it, the flag it sets and its profile keys.
struct ExpectedBox {
    OutputField Field;
    const char* Label;
    const char* DirectoryLabel;
    // Whether Growth's dialog has this box. When it does, Growth uses the file kinds' Label.
    bool InGrowth;
    // Returns a reference to the flag in the given record, so one entry can read a record before
    // OK and another after it.
    bool& (*Flag)(ReportOptions&, ReportKind);
    const char* ProfileKey;
    // The key under Directory Size's section; null where that dialog lacks the box.
    const char* DirectoryProfileKey;
};

// Reaches the member through Common(kind), so one entry serves every kind, Directory Size
// included.
template <bool CommonReportOptions::* Member>
bool& CommonFlag(ReportOptions& options, ReportKind kind) {
    return options.Common(kind).*Member;
}
// Ignores the kind and reaches Directory Size's own record, for the fields only that dialog has.
template <bool DirectorySizeOptions::* Member>
bool& DirectoryFlag(ReportOptions& options, ReportKind) {
    return options.DirectorySize.*Member;
}

using CO = CommonReportOptions;
// Where the two families differ, the entry holds both. For example, Date (Modified) is written as
// "Output Date" by the file kinds and as "Output Updated" by Directory Size. Size is labelled
// "Total Size" only in Directory Size's dialog, and the compressed size is labelled "Size" in
// both.
const ExpectedBox kExpectedBoxes[] = {
    {OutputField::Name, "Name", "Name", false, CommonFlag<&CO::OutputName>, "Output Name", "Output Name"},
    {OutputField::FileCount, nullptr, "File Count", false, DirectoryFlag<&DirectorySizeOptions::OutputFileCount>,
     nullptr, "Output FileCount"},
    {OutputField::DateModified, "Date (Modified)", "Date (Modified)", false, CommonFlag<&CO::OutputDateModified>,
     "Output Date", "Output Updated"},
    {OutputField::Size, "Size", "Total Size", false, CommonFlag<&CO::OutputSize>, "Output Size", "Output Size"},
    {OutputField::Percentages, nullptr, "Percentages", false, DirectoryFlag<&DirectorySizeOptions::OutputPercentages>,
     nullptr, "Output Percentages"},
    {OutputField::Attributes, "Attributes", nullptr, false, CommonFlag<&CO::OutputAttributes>, "Output Attrib",
     nullptr},
    {OutputField::DateCreated, "Date (Created)", "Date (Created)", false, CommonFlag<&CO::OutputDateCreated>,
     "Output Created", "Output Created"},
    {OutputField::DateAccessed, "Date (Accessed)", "Date (Accessed)", false, CommonFlag<&CO::OutputDateAccessed>,
     "Output Accessed", "Output Accessed"},
    {OutputField::Owner, "Owner", "Owner", false, CommonFlag<&CO::OutputOwner>, "Output Owner", "Output Owner"},
    {OutputField::ComputerName, "Computer Name", "Computer Name", true, CommonFlag<&CO::OutputComputerName>,
     "Output Computer", "Output Computer"},
    {OutputField::SequenceNo, "Sequence No.", "Sequence No.", true, CommonFlag<&CO::OutputSequenceNo>,
     "Output Seq Number", "Output Seq Number"},
    {OutputField::CompressedSize, "Size", "Size", false, CommonFlag<&CO::OutputCompressedSize>, "Output CompSize",
     "Output CompSize"},
    {OutputField::CompressionRatio, "Ratio", "Ratio", false, CommonFlag<&CO::OutputCompressionRatio>,
     "Output CompRatio", "Output CompRatio"},
};

// The box's label in a kind's dialog; null where the kind has none.
const char* LabelIn(const ExpectedBox& box, ReportKind kind) {
    // Growth shows only the InGrowth boxes, under the file kinds' labels. For example,
    // ComputerName gives "Computer Name" there, while Name gives null.
    if (kind == ReportKind::Growth) return box.InGrowth ? box.Label : nullptr;
    return kind == ReportKind::DirectorySize ? box.DirectoryLabel : box.Label;
}

// The kind's profile section as it stands.
QMap<QString, QVariant> ProfileSectionValues(QSettings& profile, ReportKind kind) {
    QMap<QString, QVariant> values;
    // Reads inside the kind's group, so allKeys returns keys without the section prefix, such as
    // "Output Name".
    profile.beginGroup(QString::fromLatin1(ProfileSection(kind)));
    for (const QString& key : profile.allKeys()) values[key] = profile.value(key);
    // Ends the group so that later reads of the profile use full keys again.
    profile.endGroup();
    return values;
}

QString SelectedTreePath(const COptionsDlgBase& dialog) {
    const QList<QTreeWidgetItem*> selected = dialog.Tree()->selectedItems();
    // An empty QString when nothing is selected; otherwise the tree's path for the first selected
    // item.
    return selected.isEmpty() ? QString() : QString::fromStdString(dialog.Tree()->GetTreeItemPath(selected.constFirst()));
}

}  // namespace

class OptionsDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void everyDialogHasItsControls_data();
    void everyDialogHasItsControls();
    void openingSelectsTheBaseDirectory_data();
    void openingSelectsTheBaseDirectory();
    void treeChoiceIsTheBaseDirectoryAtOnce_data();
    void treeChoiceIsTheBaseDirectoryAtOnce();
    void pathBoxShowsACompactedPath();
    void compactPath_data();
    void compactPath();
    void sortRadioRule_data();
    void sortRadioRule();
    void uncheckedColumnAtOpeningGivesNotSorted_data();
    void uncheckedColumnAtOpeningGivesNotSorted();
    void ownerRule_data();
    void ownerRule();
    void percentagesRule_data();
    void percentagesRule();
    void outputFieldCheck_data();
    void outputFieldCheck();
    void profileKeysInOrderOnOkAndNoneOnCancel_data();
    void profileKeysInOrderOnOkAndNoneOnCancel();
    void okStoresWhatTheControlsShow();
    void eachOutputBoxSetsItsOwnFlagAndKey_data();
    void eachOutputBoxSetsItsOwnFlagAndKey();
    void formatsForProgramsOfEachKind_data();
    void formatsForProgramsOfEachKind();
    void walkChoicesAreGeneralInEveryDialog();
    void fileTypeComboFollowsFileType();
    void fileTypeChoiceIsFileTypeAtOnce();
    void customizeRefillsTheFileTypes();
    void fileSizeText_data();
    void fileSizeText();
    void largeFilesSizeMessages_data();
    void largeFilesSizeMessages();
    void searchForCheckComesAfterTheOutputCheck();
    void growthOptionsGoThroughTheProfile();
    void growthMinChangeMessages_data();
    void growthMinChangeMessages();
    void growthPercentMessages_data();
    void growthPercentMessages();
    void timeRangePickerFormat_data();
    void timeRangePickerFormat();
    void timeRangeDateOrder_data();
    void timeRangeDateOrder();
    void nowMovesOnlyTheSecondDate();
    void firstOpeningShowsTheLastHour();
    void newReportCommandRunsTheDialogFirst();
    void networkRefillsTheTopLevel();
    void helpKeyExplainsTheFocusedControl();
};

void OptionsDialogsTest::everyDialogHasItsControls_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("sortButtons");
    QTest::addColumn<QStringList>("shown");  // check boxes besides the output fields
    // Five of the six dialogs share this prompt; File Listing has its own.
    const QString report = QStringLiteral("Select a directory and other options for your report...");
    QTest::newRow("File Listing") << 0 << "File Listing Options"
                                  << "Select a directory and other options for your file listing..." << 11 << 8
                                  << QStringList{"Hidden Files", "System Files", "Directories", "Include"};
    // Directory Size has twelve output boxes: it adds File Count and Percentages to the common
    // ones and has no Attributes box, so it has one more than the file kinds' eleven.
    QTest::newRow("Directory Size") << 1 << "Directory Size Report Options" << report << 12 << 2
                                    << QStringList{"Owner totals"};
    QTest::newRow("Large Files") << 2 << "Large Files Report Options" << report << 11 << 8
                                 << QStringList{"Hidden Files", "System Files", "Include"};
    QTest::newRow("Deletion Candidates")
        << 3 << "Deletion Candidates Report Options" << report << 11 << 8
        << QStringList{"Include", "*.TMP files", "~*.* files", "*.GID files", "*.FTS files", "*.BAK files",
                       "*.ZIP files"};
    QTest::newRow("Time Range") << 4 << "Time Range Report Options" << report << 11 << 8
                                << QStringList{"Hidden Files", "System Files", "Directories", "Include"};
    // Growth's two output boxes are Computer Name and Sequence No., the InGrowth entries of
    // kExpectedBoxes, and it has three sort buttons.
    QTest::newRow("Growth") << 5 << "Growth Report Options" << report << 2 << 3
                            << QStringList{"New and vanished large files", "Owner totals",
                                           "Only the files directly in each directory"};
}

void OptionsDialogsTest::everyDialogHasItsControls() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    QFETCH(int, outputs);
    QFETCH(int, sortButtons);
    QFETCH(QStringList, shown);
    Fixture fixture;
    auto dialog = fixture.Open(static_cast<ReportKind>(kind));
    QCOMPARE(dialog->windowTitle(), caption);
    bool promptShown = false;
    for (QLabel* label : dialog->findChildren<QLabel*>()) promptShown |= label->text() == prompt;
    QVERIFY(promptShown);
    QCOMPARE(OutputBoxes(*dialog).size(), outputs);
    QCOMPARE(dialog->SortByGroup()->buttons().size(), sortButtons);
    // Only the dialogs with eight sort-by buttons have a sort order group; the others return null.
    QCOMPARE(dialog->SortOrderGroup() != nullptr, sortButtons == 8);
    // The texts as shown, without their mnemonic marks.
    QCOMPARE(dialog->FormatGroup()->button(0)->text().remove(QLatin1Char('&')), QStringLiteral("Regular"));
    QCOMPARE(dialog->FormatGroup()->button(1)->text().remove(QLatin1Char('&')), QStringLiteral("Tab-Delimited"));
    QCOMPARE(dialog->NetworkButton()->text().remove(QLatin1Char('&')), QStringLiteral("Network..."));
    QVERIFY(dialog->OkButton()->isDefault());
    QVERIFY(!dialog->PathBox()->isReadOnly());
    QStringList others;
    const QList<QCheckBox*> outputBoxes = OutputBoxes(*dialog);
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        // Collects every check box that is not an output box, with its mnemonic marks removed.
        if (!outputBoxes.contains(box)) others << box->text().remove(QLatin1Char('&'));
    }
    // Every dialog has the walk's two general choices.
    shown << "Stay on this file system" << "Count hard links once";
    // Both lists are sorted, so only the set of texts is compared, not their order on screen.
    others.sort();
    shown.sort();
    QCOMPARE(others, shown);
    // Every control says what it does (F1 or What's This).
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // Buttons, combo boxes, line edits, trees and spin boxes count as controls, and date
        // pickers are spin boxes.
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QTreeWidget*>(widget) ||
                        qobject_cast<QAbstractSpinBox*>(widget);
        QWidget* parent = widget->parentWidget();
        // The line edits inside combo boxes and pickers belong to those.
        if (!control || qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
        QVERIFY2(!widget->whatsThis().isEmpty(), qPrintable(widget->metaObject()->className() + QString(" ") +
                                                            widget->property("text").toString()));
    }
}

void OptionsDialogsTest::openingSelectsTheBaseDirectory_data() {
    QTest::addColumn<int>("kind");
    for (ReportKind kind : kKinds) QTest::newRow(KindName(kind)) << static_cast<int>(kind);
}

void OptionsDialogsTest::openingSelectsTheBaseDirectory() {
    QFETCH(int, kind);
    Fixture fixture;
    {
        auto dialog = fixture.Open(static_cast<ReportKind>(kind));
        // On opening, the tree selects the base directory, and the path box's tooltip gives the
        // full path.
        QCOMPARE(SelectedTreePath(*dialog), fixture.root + "/alpha");
        QCOMPARE(dialog->PathBox()->toolTip(), fixture.root + "/alpha");
    }
    // Not found: nothing selected, the path box empty, the base directory kept.
    const std::string missing = Std(fixture.root + "/gone/away");
    Options().Common(static_cast<ReportKind>(kind)).BaseDirectory = missing;
    auto dialog = fixture.Open(static_cast<ReportKind>(kind));
    QVERIFY(dialog->Tree()->selectedItems().isEmpty());
    QVERIFY(dialog->PathBox()->text().isEmpty());
    // The missing directory stays in the record; opening the dialog does not replace it.
    QCOMPARE(Options().Common(static_cast<ReportKind>(kind)).BaseDirectory, missing);
}

void OptionsDialogsTest::treeChoiceIsTheBaseDirectoryAtOnce_data() { openingSelectsTheBaseDirectory_data(); }

void OptionsDialogsTest::treeChoiceIsTheBaseDirectoryAtOnce() {
    QFETCH(int, kind);
    Fixture fixture;
    const ReportKind k = static_cast<ReportKind>(kind);
    {
        auto dialog = fixture.Open(k);
        // The selection alone changes the kind's base directory, before any OK.
        QVERIFY(dialog->Tree()->SelectPath(Std(fixture.root + "/beta"), true));
        QCOMPARE(Options().Common(k).BaseDirectory, Std(fixture.root + "/beta"));
        QCOMPARE(dialog->PathBox()->toolTip(), fixture.root + "/beta");
        // Another kind keeps its own.
        const ReportKind other = k == ReportKind::TimeRange ? ReportKind::FileListing : ReportKind::TimeRange;
        QCOMPARE(Options().Common(other).BaseDirectory, Std(fixture.root + "/alpha"));
        dialog->CancelButton()->click();
        QCOMPARE(dialog->result(), static_cast<int>(QDialog::Rejected));
    }
    // Cancel keeps the choice in memory for the next opening, not in the profile.
    QCOMPARE(Options().Common(k).BaseDirectory, Std(fixture.root + "/beta"));
    // Nothing reached the profile, since only OK writes to it.
    QVERIFY(fixture.profile->allKeys().isEmpty());
    auto again = fixture.Open(k);
    // A new dialog of the same kind reopens on beta, the choice kept in memory.
    QCOMPARE(SelectedTreePath(*again), fixture.root + "/beta");
}

void OptionsDialogsTest::pathBoxShowsACompactedPath() {
    Fixture fixture;
    const QString deep = fixture.root + "/a very long directory name/deeper still/and deeper/last";
    Options().FileListing.BaseDirectory = Std(deep);
    CFileListingDlg dialog(Options(), *fixture.profile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Narrows the box to about twelve M widths, so the deep path cannot fit and must be shortened.
    dialog.PathBox()->setFixedWidth(dialog.PathBox()->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 12);
    // QTRY waits because the box reacts to the resize through events, not within setFixedWidth.
    QTRY_VERIFY(dialog.PathBox()->text().contains(QStringLiteral("/...")));
    // The last part of the path is kept after the ellipsis, while the tooltip keeps the whole
    // path.
    QVERIFY(dialog.PathBox()->text().endsWith(QStringLiteral("/last")));
    QCOMPARE(dialog.PathBox()->toolTip(), deep);
    // Wide enough again: the whole path.
    dialog.PathBox()->setFixedWidth(dialog.PathBox()->fontMetrics().horizontalAdvance(deep) + 40);
    QTRY_COMPARE(dialog.PathBox()->text(), deep);
}

void OptionsDialogsTest::compactPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");  // in characters
    QTest::addColumn<QString>("shown");
    const QString photos = QStringLiteral("/home/anna/Fotos/2024");
    QTest::newRow("fits") << photos << 21 << photos;
    // The 21-character path fits at 21. At 20 the part just before the last gives way to "...",
    // leaving 19 characters. At 15 the next part to its left goes as well, leaving 14.
    QTest::newRow("one part dropped") << photos << 20 << "/home/anna/.../2024";
    QTest::newRow("two parts dropped") << photos << 15 << "/home/.../2024";
    // When no leading part can stay, the form is a blank, "/..." and the last part: 10 characters
    // here, which fits in 11.
    QTest::newRow("nothing left: a blank") << photos << 11 << " /.../2024";
    // Even when the shortest form does not fit, it is still returned, never anything shorter.
    QTest::newRow("too narrow for anything") << photos << 2 << " /.../2024";
    QTest::newRow("in the root") << "/x" << 1 << " /.../x";
    // A path with no / is returned whole, fitting or not.
    QTest::newRow("no / at all") << "relative" << 2 << "relative";
    // This 37-character path loses only System at width 34, giving exactly 34 characters.
    QTest::newRow("narrow box, long path") << "/usr/share/Common Files/System/ole db" << 34
                                            << "/usr/share/Common Files/.../ole db";
}

void OptionsDialogsTest::compactPath() {
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(QString, shown);
    // The predicate decides fit by character count, so the widths in the rows are in characters
    // and not pixels.
    QCOMPARE(CompactPath(path, [width](const QString& text) { return text.size() <= width; }), shown);
}

void OptionsDialogsTest::sortRadioRule_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<QList<int>>("keys");
    // Sort-by ids per column: Name owns buttons 0 and 1, and every other column owns one button.
    const QList<QPair<OutputField, QList<int>>> pairs = {
        {OutputField::Name, {0, 1}},         {OutputField::DateModified, {2}}, {OutputField::Size, {3}},
        {OutputField::DateCreated, {4}},     {OutputField::DateAccessed, {5}}, {OutputField::Owner, {6}}};
    for (ReportKind kind : kFileKinds) {
        for (const auto& [field, keys] : pairs) {
            for (int selected : keys) {
                // keys holds the chosen id first, then every id of the column. For example, Name
                // sorted by 1 gives {1, 0, 1}.
                QTest::addRow("%s: column %d, sorted by %d", KindName(kind), static_cast<int>(field), selected)
                    << static_cast<int>(kind) << static_cast<int>(field) << QList<int>{selected} + keys;
            }
        }
    }
}

void OptionsDialogsTest::sortRadioRule() {
    QFETCH(int, kind);
    QFETCH(int, field);
    QFETCH(QList<int>, keys);  // the sort selection, then every button of the column
    Fixture fixture;
    CommonReportOptions& o = Options().Common(static_cast<ReportKind>(kind));
    o.SortBy = static_cast<SortKey>(keys.first());
    // These three columns are turned on so that every tested column starts checked; the click
    // below must then turn it off.
    o.OutputDateCreated = o.OutputDateAccessed = o.OutputOwner = true;
    auto dialog = fixture.Open(static_cast<ReportKind>(kind));
    QButtonGroup* sortBy = dialog->SortByGroup();
    QCheckBox* column = dialog->OutputBox(static_cast<OutputField>(field));
    QCOMPARE(sortBy->checkedId(), keys.first());
    column->click();
    QVERIFY(!column->isChecked());
    // Unchecking the column that holds the chosen sort falls back to Not Sorted and disables all
    // of that column's buttons.
    QCOMPARE(sortBy->checkedId(), static_cast<int>(SortKey::NotSorted));
    for (int key : keys.mid(1)) QVERIFY(!sortBy->button(key)->isEnabled());
    QVERIFY(sortBy->button(static_cast<int>(SortKey::NotSorted))->isEnabled());
    // Other columns' buttons stay as they were.
    const int otherKey = field == static_cast<int>(OutputField::Size) ? 2 : 3;
    QVERIFY(sortBy->button(otherKey)->isEnabled());
    // Checking the column again enables its buttons but leaves the sort at Not Sorted.
    column->click();
    for (int key : keys.mid(1)) QVERIFY(sortBy->button(key)->isEnabled());
    QCOMPARE(sortBy->checkedId(), static_cast<int>(SortKey::NotSorted));
}

// Uses ownerRule's rows: the five column kinds, Directory Size included.
void OptionsDialogsTest::uncheckedColumnAtOpeningGivesNotSorted_data() { ownerRule_data(); }

void OptionsDialogsTest::uncheckedColumnAtOpeningGivesNotSorted() {
    QFETCH(int, kind);
    if (kind == static_cast<int>(ReportKind::DirectorySize)) {
        // No sort-radio rule there: unchecking Name leaves both buttons alone.
        Fixture fixture;
        Options().DirectorySize.OutputName = false;
        auto dialog = fixture.Open(ReportKind::DirectorySize);
        // Sort id 0 stays checked although Name is off, because Directory Size has no such rule.
        QCOMPARE(dialog->SortByGroup()->checkedId(), 0);
        dialog->OutputBox(OutputField::Name)->click();
        // Two clicks turn Name on and then off again.
        dialog->OutputBox(OutputField::Name)->click();
        for (QAbstractButton* button : dialog->SortByGroup()->buttons()) QVERIFY(button->isEnabled());
        QCOMPARE(dialog->SortByGroup()->checkedId(), 0);
        return;
    }
    Fixture fixture;
    CommonReportOptions& o = Options().Common(static_cast<ReportKind>(kind));
    o.OutputName = false;
    o.SortBy = SortKey::Type;
    auto dialog = fixture.Open(static_cast<ReportKind>(kind));
    // Name unchecked at opening overrides the stored SortBy with Not Sorted and disables Name's
    // buttons 0 and 1.
    QCOMPARE(dialog->SortByGroup()->checkedId(), static_cast<int>(SortKey::NotSorted));
    QVERIFY(!dialog->SortByGroup()->button(0)->isEnabled());
    QVERIFY(!dialog->SortByGroup()->button(1)->isEnabled());
    // A value set by hand outside the buttons checks none and is kept on OK.
    o.OutputName = true;
    o.SortBy = static_cast<SortKey>(12);
    auto odd = fixture.Open(static_cast<ReportKind>(kind));
    // No button has the id 12, so none is checked and checkedId gives -1.
    QCOMPARE(odd->SortByGroup()->checkedId(), -1);
    // Large Files also checks its size text on OK, so a valid size is entered for that kind only.
    if (auto* large = qobject_cast<CLargeFilesDlg*>(odd.get())) large->FileSizeCombo()->setEditText("1");
    QVERIFY(PressOk(*odd).isEmpty());
    // OK keeps the unmatched value rather than replacing it with a button's id.
    QCOMPARE(static_cast<int>(o.SortBy), 12);
}

void OptionsDialogsTest::ownerRule_data() {
    QTest::addColumn<int>("kind");
    for (ReportKind kind : kColumnKinds) QTest::addRow("%s", KindName(kind)) << static_cast<int>(kind);
}

// Linux file systems keep owners: the Owner column is always offered.
void OptionsDialogsTest::ownerRule() {
    QFETCH(int, kind);
    // A constant true, so every check below expects the Owner box to be checked and enabled.
    const bool available = true;
    Fixture fixture;
    Options().Common(static_cast<ReportKind>(kind)).OutputOwner = true;
    auto dialog = fixture.Open(static_cast<ReportKind>(kind));
    QCheckBox* owner = dialog->OutputBox(OutputField::Owner);
    QCOMPARE(owner->isChecked(), available);
    QCOMPARE(owner->isEnabled(), available);
    // Only dialogs with the eight-button sort group have an Owner sort button to check.
    if (dialog->SortByGroup()->buttons().size() == 8) {
        QCOMPARE(dialog->SortByGroup()->button(static_cast<int>(SortKey::Owner))->isEnabled(), available);
    }
    // Every other box stays usable, the compression boxes included.
    for (QCheckBox* box : OutputBoxes(*dialog)) {
        // Percentages is left out, because its own rule may disable it.
        if (box != owner && box != dialog->OutputBox(OutputField::Percentages)) QVERIFY(box->isEnabled());
    }
}

void OptionsDialogsTest::percentagesRule_data() {
    QTest::addColumn<bool>("fileCount");
    QTest::addColumn<bool>("totalSize");
    QTest::addColumn<bool>("percentages");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    // Rows give the stored File Count, Total Size and Percentages flags, then the Percentages
    // box's expected state. It is enabled while either of the first two is on, and checked only
    // when it is enabled and stored on.
    QTest::newRow("count only") << true << false << true << true << true;
    QTest::newRow("size only") << false << true << true << true << true;
    QTest::newRow("both off: cleared and disabled") << false << false << true << false << false;
    QTest::newRow("both on, percentages off") << true << true << false << true << false;
}

void OptionsDialogsTest::percentagesRule() {
    QFETCH(bool, fileCount);
    QFETCH(bool, totalSize);
    QFETCH(bool, percentages);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    Fixture fixture;
    // The dialog shows and stores the record it is given, whatever the process's holds.
    ReportOptions edited;
    DirectorySizeOptions& o = edited.DirectorySize;
    o.OutputFileCount = fileCount;
    o.OutputSize = totalSize;
    o.OutputPercentages = percentages;
    DirectorySizeOptions& process = Options().DirectorySize;
    // The process's record gets the opposite values, so reading or writing that record instead of
    // edited would show in the checks below.
    process.OutputFileCount = !fileCount;
    process.OutputPercentages = !percentages;
    CDirectorySizeDlg dialog(edited, *fixture.profile);
    QCheckBox* percent = dialog.OutputBox(OutputField::Percentages);
    QCOMPARE(percent->isEnabled(), enabled);
    QCOMPARE(percent->isChecked(), checked);

    // Clicking both off clears it; one back on enables it, still unchecked.
    percent->setChecked(enabled);
    // Unchecks whichever of File Count and Size is on, leaving both off.
    for (OutputField field : {OutputField::FileCount, OutputField::Size}) {
        if (dialog.OutputBox(field)->isChecked()) dialog.OutputBox(field)->click();
    }
    QVERIFY(!percent->isEnabled() && !percent->isChecked());
    dialog.OutputBox(OutputField::Size)->click();
    QVERIFY(percent->isEnabled() && !percent->isChecked());
    // Size goes off again, so OK stores all three flags as off in edited.
    dialog.OutputBox(OutputField::Size)->click();
    QVERIFY(PressOk(dialog).isEmpty());
    QVERIFY(!o.OutputPercentages && !o.OutputFileCount && !o.OutputSize);
    // The process's own record must still hold the opposite values set above.
    QCOMPARE(process.OutputFileCount, !fileCount);
    QCOMPARE(process.OutputPercentages, !percentages);
}

void OptionsDialogsTest::outputFieldCheck_data() { ownerRule_data(); }

void OptionsDialogsTest::formatsForProgramsOfEachKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("formats");
    const QString j = QStringLiteral("JSON Lines"), p = QStringLiteral("Prometheus metrics"),
                  n = QStringLiteral("ncdu export"), h = QStringLiteral("HTML");
    QTest::newRow("File Listing") << 0 << QStringList{j, h};
    QTest::newRow("Directory Size") << 1 << QStringList{j, p, n, h};
    QTest::newRow("Large Files") << 2 << QStringList{j, p, h};
    QTest::newRow("Deletion Candidates") << 3 << QStringList{j, h};
    QTest::newRow("Time Range") << 4 << QStringList{j, h};
    QTest::newRow("Growth") << 5 << QStringList{j, p, h};
}

// The Output Format group offers the forms the kind can be written in, and OK keeps
// the one chosen.
void OptionsDialogsTest::formatsForProgramsOfEachKind() {
    QFETCH(int, kind);
    QFETCH(QStringList, formats);
    Fixture fixture;
    const ReportKind k = static_cast<ReportKind>(kind);
    auto dialog = fixture.Open(k);
    QStringList shown;
    // Only ids past TabDelimited are collected, which leaves out Regular and Tab-Delimited,
    // present in every dialog.
    for (QAbstractButton* button : dialog->FormatGroup()->buttons())
        if (dialog->FormatGroup()->id(button) > static_cast<int>(ReportFormat::TabDelimited))
            shown << button->text().remove(QLatin1Char('&'));
    QCOMPARE(shown, formats);
    dialog->FormatGroup()->button(static_cast<int>(ReportFormat::JsonLines))->setChecked(true);
    QVERIFY(PressOk(*dialog).isEmpty());
    // JSON Lines is present for every kind, so every row can choose it and expect it stored.
    QCOMPARE(Options().Common(k).ReportFormat, ReportFormat::JsonLines);
}

void OptionsDialogsTest::outputFieldCheck() {
    QFETCH(int, kind);
    Fixture fixture;
    const ReportKind k = static_cast<ReportKind>(kind);
    auto dialog = fixture.Open(k);
    // With every box off, OK must refuse. The Tab-Delimited choice made next must not be stored
    // either.
    for (QCheckBox* box : OutputBoxes(*dialog)) box->setChecked(false);
    dialog->FormatGroup()->button(1)->setChecked(true);
    QCOMPARE(PressOk(*dialog), QStringList{QStringLiteral("You must select at least one Output Field for the report.")});
    // A refusal stores nothing: no profile key, the format still Regular and Name still on in the
    // record.
    QVERIFY(dialog->result() != QDialog::Accepted);
    QVERIFY(fixture.profile->allKeys().isEmpty());
    QCOMPARE(Options().Common(k).ReportFormat, ReportFormat::Regular);
    QVERIFY(Options().Common(k).OutputName);
    // One box is enough, whichever it is.
    dialog->OutputBox(OutputField::SequenceNo)->setChecked(true);
    QVERIFY(PressOk(*dialog).isEmpty());
    QCOMPARE(dialog->result(), static_cast<int>(QDialog::Accepted));
    QVERIFY(!Options().Common(k).OutputName && Options().Common(k).OutputSequenceNo);
    QCOMPARE(Options().Common(k).ReportFormat, ReportFormat::TabDelimited);
}

void OptionsDialogsTest::profileKeysInOrderOnOkAndNoneOnCancel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    // The eleven output keys the file kinds write, in the order OK writes them.
    const QStringList outputs = {"Output Name",     "Output Date",      "Output Size",  "Output Attrib",
                                 "Output Created",  "Output Accessed",  "Output CompSize", "Output CompRatio",
                                 "Output Owner",    "Output Computer",  "Output Seq Number"};
    QTest::newRow("File Listing") << 0
                                  << QStringList{"Report Format", "Include Subfolders", "Show Hidden", "Show System",
                                                 "Show Directories"} +
                                         outputs +
                                         QStringList{"Sort By", "Sort Order", "Current Directory", "Filetype Selected"};
    QTest::newRow("Directory Size")
        << 1
        << QStringList{"Report Format",   "Output Name",     "Output FileCount", "Output Updated",
                       "Output Size",     "Output Created",  "Output Accessed",  "Output CompSize",
                       "Output CompRatio", "Output Owner",   "Output Computer",  "Output Percentages",
                       "Output Seq Number", "Sort By",       "Report Type",      "Owner Totals",
                       "Current Directory"};
    QTest::newRow("Large Files") << 2
                                 << QStringList{"Report Format", "Include Subfolders", "Show Hidden", "Show System"} +
                                        outputs + QStringList{"Sort By", "Sort Order", "File Size", "Current Directory"};
    QTest::newRow("Deletion Candidates")
        << 3
        << QStringList{"Report Format", "Include Subfolders"} + outputs +
               QStringList{"Sort By",   "Sort Order", "Check Tmp", "Check Tilde", "Check Gid",
                           "Check Fts", "Check Bak",  "Check Zip", "Current Directory"};
    QTest::newRow("Time Range") << 4
                                << QStringList{"Report Format", "Include Subfolders", "Show Hidden", "Show System",
                                               "Show Directories"} +
                                       outputs +
                                       QStringList{"Sort By", "Sort Order", "Date Type", "Date From", "Date To",
                                                   "Current Directory"};
    // Growth writes only its two output keys, Output Computer and Output Seq Number, among its own
    // options.
    QTest::newRow("Growth") << 5
                            << QStringList{"Report Format",  "Output Computer",    "Output Seq Number",
                                           "Sort By",        "Owner Totals",       "Compare With",
                                           "Compare Before", "Min Change",         "Min Change Percent",
                                           "Show Large Files", "Fail Above",       "Directory Size",
                                           "Current Directory"};
}

void OptionsDialogsTest::profileKeysInOrderOnOkAndNoneOnCancel() {
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    Fixture fixture;
    const ReportKind k = static_cast<ReportKind>(kind);
    QStringList written;
    // Records every key written, in order, until the fixture's destructor clears the observer.
    SetProfileWriteObserver([&](const QString& key) { written << key; });
    {
        auto dialog = fixture.Open(k);
        dialog->FormatGroup()->button(1)->setChecked(true);
        // reject acts as Cancel: nothing may be written, and the Tab-Delimited choice must not
        // reach the record.
        dialog->reject();
    }
    QVERIFY(written.isEmpty());
    QVERIFY(fixture.profile->allKeys().isEmpty());
    QCOMPARE(Options().Common(k).ReportFormat, ReportFormat::Regular);

    auto dialog = fixture.Open(k);
    QVERIFY(PressOk(*dialog).isEmpty());
    const QString section = QString::fromLatin1(ProfileSection(k)) + QLatin1Char('/');
    QStringList expected;
    for (const QString& key : keys) expected << section + key;
    // After the kind's own keys come the two General keys of the walk choices, the same for every
    // kind.
    expected << "General/Count Hard Links" << "General/Stay On File System";
    QCOMPARE(written, expected);
    // Current Directory is written from the base directory, root/alpha here.
    QCOMPARE(fixture.profile->value(section + "Current Directory").toString(), fixture.root + "/alpha");
    // Pressed again, the same keys again, changed or not.
    written.clear();
    auto again = fixture.Open(k);
    QVERIFY(PressOk(*again).isEmpty());
    // The same full list again shows that OK writes every key, not only the ones that changed.
    QCOMPARE(written, expected);
}

// One file system and hard links once: general choices that every kind's dialog
// shows as they stand and stores on OK, for every kind alike.
void OptionsDialogsTest::walkChoicesAreGeneralInEveryDialog() {
    Fixture fixture;
    GeneralOptions& general = Options().General;
    // Starts from the defaults: the walk does not stay on one file system, and hard links are
    // counted once.
    QVERIFY(!general.StayOnFileSystem && general.CountHardLinks == HardLinkCount::Once);
    // stay flips on every kind, so each dialog must show what the previous kind's OK stored in the
    // shared general record.
    bool stay = false;
    for (ReportKind kind : kKinds) {
        auto dialog = fixture.Open(kind);
        QCOMPARE(dialog->StayOnFileSystemBox()->isChecked(), stay);
        QCOMPARE(dialog->HardLinksOnceBox()->isChecked(), !stay);
        stay = !stay;
        dialog->StayOnFileSystemBox()->setChecked(stay);
        // The hard-link box is set opposite to stay, and an unchecked box means each link is
        // counted.
        dialog->HardLinksOnceBox()->setChecked(!stay);
        QVERIFY(PressOk(*dialog).isEmpty());
        QCOMPARE(general.StayOnFileSystem, stay);
        QCOMPARE(general.CountHardLinks, stay ? HardLinkCount::Each : HardLinkCount::Once);
    }
    // Six flips from false end at false. This extra OK leaves stay true, so the reload below
    // checks a value that differs from the defaults.
    if (!stay) {
        auto dialog = fixture.Open(ReportKind::LargeFiles);
        dialog->StayOnFileSystemBox()->setChecked(true);
        dialog->HardLinksOnceBox()->setChecked(false);
        QVERIFY(PressOk(*dialog).isEmpty());
        stay = true;
    }
    // Cancel keeps them; the profile brings them back.
    auto cancelled = fixture.Open(ReportKind::DirectorySize);
    cancelled->StayOnFileSystemBox()->setChecked(!stay);
    cancelled->reject();
    QCOMPARE(general.StayOnFileSystem, stay);
    // The general record is reset before LoadProfile, so only the profile can give the stored
    // choices back.
    general = GeneralOptions{};
    LoadProfile(*fixture.profile);
    QCOMPARE(general.StayOnFileSystem, stay);
    QCOMPARE(general.CountHardLinks, stay ? HardLinkCount::Each : HardLinkCount::Once);
}

// A box bound to another field's flag or key shows here: each box of each kind's
// dialog, toggled, changes exactly its own flag of the record and its own key of
// the profile (the sort may follow an unchecked column).
void OptionsDialogsTest::eachOutputBoxSetsItsOwnFlagAndKey_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("box");
    for (ReportKind kind : kKinds) {
        for (size_t b = 0; b < std::size(kExpectedBoxes); ++b) {
            if (!LabelIn(kExpectedBoxes[b], kind)) continue;
            const QString name = QString::fromLatin1(KindName(kind)) + QLatin1Char('/') +
                                 QString::number(static_cast<int>(kExpectedBoxes[b].Field)) + QLatin1Char(' ') +
                                 QString::fromLatin1(LabelIn(kExpectedBoxes[b], kind));
            QTest::newRow(qPrintable(name)) << static_cast<int>(kind) << static_cast<int>(b);
        }
    }
}

void OptionsDialogsTest::eachOutputBoxSetsItsOwnFlagAndKey() {
    QFETCH(int, kind);
    QFETCH(int, box);
    const ReportKind k = static_cast<ReportKind>(kind);
    const ExpectedBox& expected = kExpectedBoxes[box];
    const bool directories = k == ReportKind::DirectorySize;
    // Directory Size reads its directory key; every other kind reads the common key.
    const QString key = QString::fromLatin1(directories ? expected.DirectoryProfileKey : expected.ProfileKey);
    Fixture fixture;
    {
        auto dialog = fixture.Open(k);
        // The kind has exactly the boxes expected of it.
        for (const ExpectedBox& other : kExpectedBoxes)
            QCOMPARE(dialog->OutputBox(other.Field) != nullptr, LabelIn(other, k) != nullptr);
        // A first OK writes every key, so keptBefore holds this box's key before the toggle.
        QVERIFY(PressOk(*dialog).isEmpty());
    }
    // Copied whole, so the flags before the toggle can be compared with those after it.
    const ReportOptions before = Options();
    const QMap<QString, QVariant> keptBefore = ProfileSectionValues(*fixture.profile, k);
    QVERIFY(keptBefore.contains(key));

    auto dialog = fixture.Open(k);
    QCheckBox* check = dialog->OutputBox(expected.Field);
    QCOMPARE(check->text().remove(QLatin1Char('&')), QString::fromLatin1(LabelIn(expected, k)));
    QVERIFY(check->isEnabled());
    check->click();
    QVERIFY(PressOk(*dialog).isEmpty());

    ReportOptions after = Options();
    ReportOptions unchanged = before;
    for (const ExpectedBox& other : kExpectedBoxes) {
        if (!LabelIn(other, k)) continue;
        // Flag needs a non-const record, which is why the non-const copy unchanged is read here
        // instead of before.
        const bool was = other.Flag(unchanged, k);
        // Only the toggled box's own flag may flip, and comparing the entries' addresses picks it
        // out.
        QCOMPARE(other.Flag(after, k), &other == &expected ? !was : was);
    }
    QMap<QString, QVariant> keptAfter = ProfileSectionValues(*fixture.profile, k);
    QStringList changed;
    for (auto it = keptAfter.cbegin(); it != keptAfter.cend(); ++it) {
        // Sort By is left out, because the sort may fall back to Not Sorted when a column is
        // cleared.
        if (keptBefore.value(it.key()) != it.value() && it.key() != QLatin1String("Sort By")) changed << it.key();
    }
    QCOMPARE(changed, QStringList{key});
    // The key is stored as 1 or 0, following the flag after OK.
    QCOMPARE(keptAfter.value(key).toInt(), expected.Flag(after, k) ? 1 : 0);
}

void OptionsDialogsTest::okStoresWhatTheControlsShow() {
    Fixture fixture;
    CFileListingDlg dialog(Options(), *fixture.profile);
    dialog.FormatGroup()->button(1)->setChecked(true);
    dialog.HiddenBox()->setChecked(true);
    dialog.DirectoriesBox()->setChecked(true);
    dialog.SubdirectoriesBox()->setChecked(true);
    dialog.OutputBox(OutputField::Attributes)->setChecked(false);
    dialog.OutputBox(OutputField::CompressionRatio)->setChecked(true);
    // SortKey::Size is id 3 in the group, which matches the stored Sort By value 3 below.
    dialog.SortByGroup()->button(static_cast<int>(SortKey::Size))->setChecked(true);
    // Sort order button 1 is stored as Descending and written as 1.
    dialog.SortOrderGroup()->button(1)->setChecked(true);
    QVERIFY(PressOk(dialog).isEmpty());
    const FileListingOptions& o = Options().FileListing;
    QCOMPARE(o.ReportFormat, ReportFormat::TabDelimited);
    QVERIFY(o.ShowHidden && !o.ShowSystem && o.ShowDirectories && o.IncludeSubdirectories);
    // Name was not touched and stays on.
    QVERIFY(!o.OutputAttributes && o.OutputCompressionRatio && o.OutputName);
    QCOMPARE(o.SortBy, SortKey::Size);
    QCOMPARE(o.SortOrder, SortOrder::Descending);
    QSettings& p = *fixture.profile;
    QCOMPARE(p.value("File Listing/Report Format").toInt(), 1);
    QCOMPARE(p.value("File Listing/Sort By").toInt(), 3);
    QCOMPARE(p.value("File Listing/Sort Order").toInt(), 1);
    QCOMPARE(p.value("File Listing/Output Attrib").toInt(), 0);
    QCOMPARE(p.value("File Listing/Filetype Selected").toString(), QStringLiteral("All files (*.*)"));

    CDirectorySizeDlg sizes(Options(), *fixture.profile);
    // In Directory Size's dialog, report type button 1 gives Detailed and sort button 1 gives Not
    // Sorted.
    sizes.ReportTypeGroup()->button(1)->setChecked(true);
    sizes.SortByGroup()->button(1)->setChecked(true);
    sizes.OutputBox(OutputField::DateModified)->setChecked(true);
    QVERIFY(PressOk(sizes).isEmpty());
    QCOMPARE(Options().DirectorySize.ReportType, DirectoryReportType::Detailed);
    QCOMPARE(Options().DirectorySize.SortBy, DirectorySortKey::NotSorted);
    QCOMPARE(p.value("Directory Size/Output Updated").toInt(), 1);
    // Directory Size writes its modified-date column under its own key, Output Updated, not Output
    // Date.
    QVERIFY(!p.contains("Directory Size/Output Date"));

    CDeletionCandidatesDlg candidates(Options(), *fixture.profile);
    candidates.SearchBox(CDeletionCandidatesDlg::Gid)->setChecked(false);
    QVERIFY(PressOk(candidates).isEmpty());
    QVERIFY(!Options().DeletionCandidates.Gid && Options().DeletionCandidates.Zip);
    QCOMPARE(p.value("Deletion Candidates/Check Gid").toInt(), 0);
    // Deletion Candidates has no hidden-files box, so no Show Hidden key is written.
    QVERIFY(!p.contains("Deletion Candidates/Show Hidden"));
}

void OptionsDialogsTest::fileTypeComboFollowsFileType() {
    Fixture fixture;
    Options().FileListing.FileType = "text files";
    {
        CFileListingDlg dialog(Options(), *fixture.profile);
        QComboBox* combo = dialog.FileTypeCombo();
        // Fourteen entries from the parsed list: All files first and Text files last.
        QCOMPARE(combo->count(), 14);
        QCOMPARE(combo->itemText(0), QStringLiteral("All files (*.*)"));
        QCOMPARE(combo->itemText(13), QStringLiteral("Text files (*.txt)"));
        // The first entry that begins with FileType, without regard to case.
        QCOMPARE(combo->currentText(), QStringLiteral("Text files (*.txt)"));
    }
    // A type that matches no entry selects nothing, giving current index -1.
    Options().FileListing.FileType = "Video (*.mkv)";
    CFileListingDlg dialog(Options(), *fixture.profile);
    QCOMPARE(dialog.FileTypeCombo()->currentIndex(), -1);
}

void OptionsDialogsTest::fileTypeChoiceIsFileTypeAtOnce() {
    Fixture fixture;
    {
        CFileListingDlg dialog(Options(), *fixture.profile);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QComboBox* combo = dialog.FileTypeCombo();
        QCOMPARE(combo->currentText(), QStringLiteral("All files (*.*)"));
        combo->setFocus();
        // Down moves to the next entry, and the choice reaches FileType at once, before any OK.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Batch files (*.bat)"));
        QCOMPARE(Options().FileListing.FileType, std::string("Batch files (*.bat)"));
        dialog.reject();
    }
    // reject wrote nothing to the profile, but the record kept the choice for the next opening.
    QVERIFY(fixture.profile->allKeys().isEmpty());
    CFileListingDlg dialog(Options(), *fixture.profile);
    QCOMPARE(dialog.FileTypeCombo()->currentText(), QStringLiteral("Batch files (*.bat)"));
    QVERIFY(PressOk(dialog).isEmpty());
    QCOMPARE(fixture.profile->value("File Listing/Filetype Selected").toString(), QStringLiteral("Batch files (*.bat)"));
}

void OptionsDialogsTest::customizeRefillsTheFileTypes() {
    Fixture fixture;
    CFileListingDlg dialog(Options(), *fixture.profile);
    {
        // Cancelled: the list is the same, FileType the editor's last line.
        ModalAnswerer answerer([](QWidget* modal) {
            if (auto* editor = qobject_cast<CEditFileTypesDlg*>(modal)) editor->CancelButton()->click();
        });
        dialog.CustomizeButton()->click();
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Edit File Types")});
    }
    QCOMPARE(dialog.FileTypeCombo()->count(), 14);
    // After cancel, FileType follows the editor's last line (Excel files here), while the list is
    // unchanged.
    QCOMPARE(dialog.FileTypeCombo()->currentText(), QStringLiteral("Excel files (*.xls)"));
    {
        ModalAnswerer answerer([](QWidget* modal) {
            if (auto* editor = qobject_cast<CEditFileTypesDlg*>(modal)) {
                // Adds a type named Web pages with two extensions, then confirms the editor with
                // OK.
                editor->TypeBox()->setText(QStringLiteral("Web pages"));
                editor->ExtensionsBox()->setText(QStringLiteral("htm html"));
                editor->AddButton()->click();
                editor->OkButton()->click();
            }
        });
        dialog.CustomizeButton()->click();
    }
    QCOMPARE(dialog.FileTypeCombo()->count(), 15);
    // The extensions appear as *.htm;*.html in the new entry, which is appended at the end and
    // chosen.
    QCOMPARE(dialog.FileTypeCombo()->currentText(), QStringLiteral("Web pages (*.htm;*.html)"));
    QCOMPARE(dialog.FileTypeCombo()->itemText(14), QStringLiteral("Web pages (*.htm;*.html)"));
}

void OptionsDialogsTest::fileSizeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("result");
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("shown");
    const int ok = FileSizeCheck::Accepted;
    // One reader for the dialog and the settings file: what it cannot read exactly
    // is refused, in the same words.
    const int range = FileSizeCheck::Refused;
    const int invalid = FileSizeCheck::Refused;
    // Columns: the typed text, the run's thousands separator, the result, the bytes read and the
    // text shown back.
    QTest::newRow("grouped") << "5,000,000" << "," << ok << qulonglong(5000000) << "5,000,000";
    QTest::newRow("blanks") << "5 000 000" << "," << ok << qulonglong(5000000) << "5,000,000";
    // Digits and separators alone are read as the Large Files size always was.
    QTest::newRow("full stops with a comma locale") << "5.000.000" << "," << ok << qulonglong(5000000) << "5,000,000";
    QTest::newRow("full stops with a full-stop locale") << "5.000.000" << "." << ok << qulonglong(5000000) << "5.000.000";
    QTest::newRow("zero") << "0" << "," << ok << qulonglong(0) << "0";
    QTest::newRow("zeros") << "000" << "," << ok << qulonglong(0) << "0";
    QTest::newRow("leading zeros") << "0075" << "," << ok << qulonglong(75) << "75";
    QTest::newRow("ten digits") << "1000000000" << "," << ok << qulonglong(1000000000) << "1,000,000,000";
    QTest::newRow("ten digits after the zeros") << "0001000000000" << "," << ok << qulonglong(1000000000)
                                                << "1,000,000,000";
    // The largest unsigned 64-bit value is accepted, and one more is refused.
    QTest::newRow("largest") << "18,446,744,073,709,551,615" << "," << ok << qulonglong(18446744073709551615ULL)
                             << "18,446,744,073,709,551,615";
    QTest::newRow("beyond 64 bits") << "18446744073709551616" << "," << range << qulonglong(0) << "";
    // Units are powers of 1024: 4 GB is 4 << 30 bytes, and the unit stays in the shown text.
    QTest::newRow("gigabytes") << "4 GB" << "," << ok << qulonglong(4ULL << 30) << "4 GB";
    QTest::newRow("unit in small letters, no blank") << "1,536kb" << "," << ok << qulonglong(1536ULL << 10)
                                                     << "1,536 KB";
    QTest::newRow("megabytes") << "10 MB" << "," << ok << qulonglong(10ULL << 20) << "10 MB";
    QTest::newRow("terabytes") << "2TB" << "," << ok << qulonglong(2ULL << 40) << "2 TB";
    QTest::newRow("unit alone") << "GB" << "," << range << qulonglong(0) << "";
    // 16777216 is 2^24, and 2^24 TB is 2^64 bytes, one past the largest value.
    QTest::newRow("unit beyond 64 bits") << "16777216 TB" << "," << range << qulonglong(0) << "";
    QTest::newRow("unknown unit") << "5 PB" << "," << invalid << qulonglong(0) << "";
    QTest::newRow("empty") << "" << "," << range << qulonglong(0) << "";
    QTest::newRow("blanks and separators only") << " ,, , " << "," << range << qulonglong(0) << "";
    // 1.5 GB is 1.5 × 2^30 = 1610612736 bytes.
    QTest::newRow("decimals before a unit") << "1.5 GB" << "," << ok << qulonglong(1610612736) << "1.5 GB";
    // GiB is read as GB and shown as GB.
    QTest::newRow("binary unit") << "10 GiB" << "," << ok << qulonglong(10ULL << 30) << "10 GB";
    QTest::newRow("one letter") << "512k" << "," << ok << qulonglong(512ULL << 10) << "512 KB";
    QTest::newRow("minus") << "-5" << "," << invalid << qulonglong(0) << "";
    QTest::newRow("tab") << "\t5" << "," << ok << qulonglong(5) << "5";  // blanks around are trimmed
    QTest::newRow("exponent") << "5e6" << "," << invalid << qulonglong(0) << "";
    QTest::newRow("list item") << "75000000" << "," << ok << qulonglong(75000000) << "75,000,000";
    // Shown text groups with the run's separator, here a typographic apostrophe.
    QTest::newRow("apostrophe locale") << "1\u2019000" << "\u2019" << ok << qulonglong(1000) << "1\u2019000";
}

void OptionsDialogsTest::fileSizeText() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, result);
    QFETCH(qulonglong, bytes);
    QFETCH(QString, shown);
    guitest::CleanState state;
    // The run's thousands separator decides how an accepted value is shown back.
    Run().ThousandsSeparator = Std(separator);
    const FileSizeCheck check = CheckFileSizeText(text);
    QCOMPARE(static_cast<int>(check.Result), result);
    QCOMPARE(qulonglong(check.Bytes), bytes);
    QCOMPARE(check.Text, shown);
}

void OptionsDialogsTest::largeFilesSizeMessages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString forms = QString::fromLatin1(kSizeForms);
    QTest::newRow("letters") << "abc" << "File Size value \"abc\" is refused: use " + forms + ".";
    QTest::newRow("empty") << "" << "File Size value \"\" is refused: use " + forms + ".";
    QTest::newRow("exponent") << "1e9" << "File Size value \"1e9\" is refused: use " + forms + ".";
}

void OptionsDialogsTest::largeFilesSizeMessages() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    Fixture fixture;
    CLargeFilesDlg dialog(Options(), *fixture.profile);
    // 5,000,000 is the size shown by default in the fixture.
    QCOMPARE(dialog.FileSizeCombo()->currentText(), QStringLiteral("5,000,000"));
    dialog.FileSizeCombo()->setEditText(text);
    dialog.FormatGroup()->button(1)->setChecked(true);
    QCOMPARE(PressOk(dialog), QStringList{message});
    // A refusal keeps the typed text and stores nothing: no profile key, and the size and format
    // unchanged.
    QCOMPARE(dialog.FileSizeCombo()->currentText(), text);
    QVERIFY(fixture.profile->allKeys().isEmpty());
    QCOMPARE(Options().LargeFiles.FileSize, std::string("5,000,000"));
    QCOMPARE(Options().LargeFiles.ReportFormat, ReportFormat::Regular);
    // A list item is stored in bytes and as grouped text.
    dialog.FileSizeCombo()->setCurrentIndex(dialog.FileSizeCombo()->findText(QStringLiteral("75000000")));
    QVERIFY(PressOk(dialog).isEmpty());
    QCOMPARE(Options().LargeFiles.FileSizeBytes, 75000000u);
    QCOMPARE(Options().LargeFiles.FileSize, std::string("75,000,000"));
    QCOMPARE(fixture.profile->value("Large Files/File Size").toString(), QStringLiteral("75,000,000"));
}

void OptionsDialogsTest::growthOptionsGoThroughTheProfile() {
    Fixture fixture;
    // A local time, compared below with the epoch seconds stored in the record.
    const QDateTime before(QDate(2026, 11, 30), QTime(22, 45, 0));
    {
        CGrowthDlg dialog(Options(), *fixture.profile);
        // Defaults: the previous scan, no limits, large files shown, sorted by change.
        QCOMPARE(dialog.CompareWithGroup()->checkedId(), static_cast<int>(GrowthCompare::PreviousScan));
        // The before-date picker is disabled while the comparison is with the previous scan.
        QVERIFY(!dialog.BeforeEdit()->isEnabled());
        QCOMPARE(dialog.MinChangeCombo()->currentText(), QStringLiteral("0"));
        QCOMPARE(dialog.MinPercentEdit()->text(), QStringLiteral("0"));
        QVERIFY(!dialog.DirectOnlyBox()->isChecked());
        QVERIFY(dialog.LargeFilesBox()->isChecked() && !dialog.OwnerTotalsBox()->isChecked());
        QCOMPARE(dialog.SortByGroup()->checkedId(), static_cast<int>(GrowthSortKey::Change));
        dialog.CompareWithGroup()->button(static_cast<int>(GrowthCompare::LastScanBefore))->click();
        QVERIFY(dialog.BeforeEdit()->isEnabled());
        dialog.BeforeEdit()->setDateTime(before);
        // "10gb" is stored as "10 GB" and 10 << 30 bytes.
        dialog.MinChangeCombo()->setEditText(QStringLiteral("10gb"));
        // "12.5%" is stored as 1250 hundredths.
        dialog.MinPercentEdit()->setText(QStringLiteral("12.5%"));
        dialog.DirectOnlyBox()->setChecked(true);
        dialog.LargeFilesBox()->setChecked(false);
        dialog.OwnerTotalsBox()->setChecked(true);
        dialog.SortByGroup()->button(static_cast<int>(GrowthSortKey::Path))->setChecked(true);
        dialog.FormatGroup()->button(1)->setChecked(true);
        // The columns are fixed: no output box is needed.
        for (QCheckBox* box : OutputBoxes(dialog)) box->setChecked(false);
        // Computer Name turned on must reach OutputComputerName although no box is required.
        dialog.OutputBox(OutputField::ComputerName)->setChecked(true);
        QVERIFY(PressOk(dialog).isEmpty());
    }
    const GrowthOptions expected = Options().Growth;
    QCOMPARE(expected.CompareWith, GrowthCompare::LastScanBefore);
    QCOMPARE(expected.CompareBefore, before.toSecsSinceEpoch());
    QCOMPARE(expected.MinChange, std::string("10 GB"));
    QCOMPARE(expected.MinChangeBytes, 10ULL << 30);
    QCOMPARE(expected.MinChangeHundredths, 1250);
    // The direct-only box sets Figure to Direct.
    QCOMPARE(expected.Figure, GrowthFigure::Direct);
    QVERIFY(!expected.ShowLargeFiles && expected.OwnerTotals && expected.OutputComputerName);
    QCOMPARE(expected.SortBy, GrowthSortKey::Path);
    QCOMPARE(expected.ReportFormat, ReportFormat::TabDelimited);

    // Read back from the profile into fresh options, the dialog shows the same.
    Options().Growth = GrowthOptions{};
    LoadProfile(*fixture.profile);
    const GrowthOptions& loaded = Options().Growth;
    QCOMPARE(loaded.CompareWith, expected.CompareWith);
    QCOMPARE(loaded.CompareBefore, expected.CompareBefore);
    QCOMPARE(loaded.MinChange, expected.MinChange);
    QCOMPARE(loaded.MinChangeBytes, expected.MinChangeBytes);
    QCOMPARE(loaded.MinChangeHundredths, expected.MinChangeHundredths);
    QCOMPARE(loaded.Figure, expected.Figure);
    QCOMPARE(loaded.ShowLargeFiles, expected.ShowLargeFiles);
    QCOMPARE(loaded.OwnerTotals, expected.OwnerTotals);
    QCOMPARE(loaded.SortBy, expected.SortBy);
    QCOMPARE(loaded.ReportFormat, expected.ReportFormat);
    QCOMPARE(loaded.BaseDirectory, Std(fixture.root + "/alpha"));
    CGrowthDlg again(Options(), *fixture.profile);
    QCOMPARE(again.CompareWithGroup()->checkedId(), static_cast<int>(GrowthCompare::LastScanBefore));
    QCOMPARE(again.BeforeEdit()->dateTime(), before);
    QCOMPARE(again.MinChangeCombo()->currentText(), QStringLiteral("10 GB"));
    // The percent sign is not shown again.
    QCOMPARE(again.MinPercentEdit()->text(), QStringLiteral("12.5"));
    QVERIFY(again.DirectOnlyBox()->isChecked());
    QVERIFY(!again.LargeFilesBox()->isChecked() && again.OwnerTotalsBox()->isChecked());
    QCOMPARE(again.SortByGroup()->checkedId(), static_cast<int>(GrowthSortKey::Path));
    QCOMPARE(SelectedTreePath(again), fixture.root + "/alpha");

    // Back to the previous scan: the chosen date stays for the next time.
    again.CompareWithGroup()->button(static_cast<int>(GrowthCompare::PreviousScan))->click();
    QVERIFY(!again.BeforeEdit()->isEnabled());
    // An empty minimum change means no limit, stored as "0" and 0 bytes.
    again.MinChangeCombo()->setEditText(QString());
    QVERIFY(PressOk(again).isEmpty());
    QCOMPARE(Options().Growth.CompareWith, GrowthCompare::PreviousScan);
    // The before date is kept although the comparison no longer uses it.
    QCOMPARE(Options().Growth.CompareBefore, before.toSecsSinceEpoch());
    QCOMPARE(Options().Growth.MinChangeBytes, 0u);
    QCOMPARE(Options().Growth.MinChange, std::string("0"));

    // Directory Size keeps its own owner totals.
    QVERIFY(!Options().DirectorySize.OwnerTotals);
    CDirectorySizeDlg sizes(Options(), *fixture.profile);
    QVERIFY(!sizes.OwnerTotalsBox()->isChecked());
    sizes.OwnerTotalsBox()->setChecked(true);
    QVERIFY(PressOk(sizes).isEmpty());
    QVERIFY(Options().DirectorySize.OwnerTotals);
    Options().DirectorySize.OwnerTotals = false;
    LoadProfile(*fixture.profile);
    // Directory Size's owner totals come back from its own profile section.
    QVERIFY(Options().DirectorySize.OwnerTotals);
}

void OptionsDialogsTest::growthMinChangeMessages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString forms = QString::fromLatin1(kSizeForms);
    QTest::newRow("letters") << "ten" << "Minimum change value \"ten\" is refused: use " + forms + ".";
    QTest::newRow("negative") << "-5" << "Minimum change value \"-5\" is refused: use " + forms + ".";
    QTest::newRow("too large") << "16777216 TB" << "Minimum change value \"16777216 TB\" is refused: use " + forms + ".";
    // Half a byte is refused, while 0.5 MB is a whole number of bytes and passes.
    QTest::newRow("half a byte") << "0.5" << "Minimum change value \"0.5\" is refused: use " + forms + ".";
    QTest::newRow("decimals before a unit") << "0.5 MB" << "";
    QTest::newRow("blanks: no limit") << "  " << "";
    QTest::newRow("grouped") << "1,500,000" << "";
}

void OptionsDialogsTest::growthMinChangeMessages() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    Fixture fixture;
    // A comma separator makes "1,500,000" read as grouped digits.
    Run().ThousandsSeparator = ",";
    CGrowthDlg dialog(Options(), *fixture.profile);
    dialog.MinChangeCombo()->setEditText(text);
    QCOMPARE(PressOk(dialog), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
    // The profile has keys only when OK was accepted.
    QCOMPARE(fixture.profile->allKeys().isEmpty(), !message.isEmpty());
}

void OptionsDialogsTest::growthPercentMessages_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString forms = QString::fromLatin1(kPercentForms);
    QTest::newRow("decimals") << "12.5" << "";
    QTest::newRow("with %") << "50 %" << "";
    QTest::newRow("empty: no limit") << "" << "";
    // At most two decimals are accepted, matching the hundredths the record keeps, and a comma is
    // not read as the decimal point.
    QTest::newRow("three decimals") << "12.345" << "Minimum change percent value \"12.345\" is refused: use " + forms + ".";
    QTest::newRow("comma") << "12,5" << "Minimum change percent value \"12,5\" is refused: use " + forms + ".";
}

void OptionsDialogsTest::growthPercentMessages() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    Fixture fixture;
    CGrowthDlg dialog(Options(), *fixture.profile);
    dialog.MinPercentEdit()->setText(text);
    QCOMPARE(PressOk(dialog), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
}

void OptionsDialogsTest::searchForCheckComesAfterTheOutputCheck() {
    Fixture fixture;
    CDeletionCandidatesDlg dialog(Options(), *fixture.profile);
    for (int i = 0; i < CDeletionCandidatesDlg::SearchForCount; ++i)
        dialog.SearchBox(static_cast<CDeletionCandidatesDlg::SearchFor>(i))->setChecked(false);
    // With only the search boxes cleared, their message is the one raised.
    QCOMPARE(PressOk(dialog), QStringList{QStringLiteral("You must select at least one file type to search for.")});
    for (QCheckBox* box : OutputBoxes(dialog)) box->setChecked(false);
    // With both sets cleared, the output message is raised instead, so the output check runs
    // first.
    QCOMPARE(PressOk(dialog), QStringList{QStringLiteral("You must select at least one Output Field for the report.")});
    // Neither refusal stored anything: the profile is empty and Tmp is still on.
    QVERIFY(fixture.profile->allKeys().isEmpty());
    QVERIFY(Options().DeletionCandidates.Tmp);
    dialog.OutputBox(OutputField::Name)->setChecked(true);
    dialog.SearchBox(CDeletionCandidatesDlg::Zip)->setChecked(true);
    QVERIFY(PressOk(dialog).isEmpty());
    const DeletionCandidatesOptions& o = Options().DeletionCandidates;
    QVERIFY(!o.Tmp && !o.Tilde && !o.Gid && !o.Fts && !o.Bak && o.Zip);
}

void OptionsDialogsTest::timeRangePickerFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shown");
    // format is a DateFormat value. 9 matches none and gives the same month-first form as 0.
    QTest::newRow("DMY") << 1 << "31/12/2000 23:59";
    QTest::newRow("YMD") << 2 << "2000/12/31 23:59";
    QTest::newRow("MDY") << 0 << "12/31/2000 23:59";
    QTest::newRow("not chosen") << 9 << "12/31/2000 23:59";
}

void OptionsDialogsTest::timeRangePickerFormat() {
    QFETCH(int, format);
    QFETCH(QString, shown);
    Fixture fixture;
    Options().General.DateFormat = static_cast<DateFormat>(format);
    // DateFrom lies exactly one day (86400 seconds) before DateTo's minute.
    Options().TimeRange.DateFrom = 978307140 - 86400;  // 30 December 2000 23:59 UTC
    Options().TimeRange.DateTo = 978307140 + 30;       // 31 December 2000 23:59:30 UTC
    CTimeRangeDlg dialog(Options(), *fixture.profile);
    // The picker shows minutes only, while DateTo holds 30 more seconds.
    QCOMPARE(dialog.ToEdit()->text(), shown);
    QVERIFY(!dialog.ToEdit()->calendarPopup());
    QVERIFY(dialog.ToEdit()->alignment() & Qt::AlignRight);
    // The seconds stay, hidden, and the minutes follow the picker.
    QCOMPARE(dialog.DateTo(), int64_t{978307170});
    dialog.FromEdit()->setDateTime(dialog.FromEdit()->dateTime().addSecs(60));
    // Moving the picker one minute adds 60 to the stored seconds and keeps the hidden ones.
    QCOMPARE(dialog.DateFrom(), int64_t{978307140 - 86400 + 60});
}

void OptionsDialogsTest::timeRangeDateOrder_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<bool>("accepted");
    const qint64 ten = 1797242400;  // 14 December 2026 10:00 UTC
    QTest::newRow("equal") << ten << ten << true;
    QTest::newRow("a minute apart") << ten << ten + 60 << true;
    QTest::newRow("first a minute later") << ten + 60 << ten << false;
    // Both show the same minute, yet the first is 20 seconds later, so the hidden seconds make OK
    // refuse.
    QTest::newRow("hidden seconds decide") << ten + 30 << ten + 10 << false;
    QTest::newRow("years apart") << qint64{0} << ten << true;
    // Negative epoch values are accepted like any other.
    QTest::newRow("before 1970") << qint64{-86400} << qint64{-60} << true;
}

void OptionsDialogsTest::timeRangeDateOrder() {
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(bool, accepted);
    Fixture fixture;
    Options().TimeRange.DateFrom = from;
    Options().TimeRange.DateTo = to;
    CTimeRangeDlg dialog(Options(), *fixture.profile);
    const QStringList messages = PressOk(dialog);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    if (accepted) {
        QVERIFY(messages.isEmpty());
        // The profile keeps each date as its epoch seconds in text form.
        QCOMPARE(fixture.profile->value("Time Range/Date From").toString(), QString::number(from));
        QCOMPARE(fixture.profile->value("Time Range/Date To").toString(), QString::number(to));
        QCOMPARE(Options().TimeRange.DateTo, to);
    } else {
        QCOMPARE(messages, QStringList{QStringLiteral("The first date cannot be greater than the second date.")});
        QVERIFY(fixture.profile->allKeys().isEmpty());
    }
}

void OptionsDialogsTest::nowMovesOnlyTheSecondDate() {
    Fixture fixture;
    Options().TimeRange.DateFrom = 1000000000;
    Options().TimeRange.DateTo = 1000003600;
    CTimeRangeDlg dialog(Options(), *fixture.profile);
    // Now sets only the second date, to guitest::FixedNow, in the dialog; the record keeps its old
    // value until OK.
    dialog.NowButton()->click();
    QCOMPARE(dialog.DateTo(), guitest::FixedNow());
    QCOMPARE(dialog.DateFrom(), int64_t{1000000000});
    // Compared by minute, because the picker shows no seconds.
    QCOMPARE(dialog.ToEdit()->dateTime().toSecsSinceEpoch() / 60, guitest::FixedNow() / 60);
    QCOMPARE(Options().TimeRange.DateTo, int64_t{1000003600});
}

void OptionsDialogsTest::firstOpeningShowsTheLastHour() {
    Fixture fixture;
    // Loading a fresh profile leaves no stored dates, so the dialog opens on the hour before
    // FixedNow, with Modified as the date type.
    LoadProfile(*fixture.state.NewProfile());
    Options().TimeRange.BaseDirectory = Std(fixture.root);
    CTimeRangeDlg dialog(Options(), *fixture.profile);
    QCOMPARE(dialog.DateFrom(), guitest::FixedNow() - 3600);
    QCOMPARE(dialog.DateTo(), guitest::FixedNow());
    QCOMPARE(dialog.DateTypeGroup()->checkedId(), static_cast<int>(DateType::Modified));
}

void OptionsDialogsTest::newReportCommandRunsTheDialogFirst() {
    Fixture fixture;
    // A whole app with a profile of its own; the splash and main window are kept off during start.
    CQuilloryApp app(fixture.state.NewProfile());
    StartOptions options;
    options.SplashEnabled = false;
    options.ShowMainWindow = false;
    options.ExecutableDir = QStringLiteral(QUILLORY_BUILD_DIR);
    QVERIFY(app.InitInstance(options));
    CDirectoryTreeCtrl::VolumeSource source;
    const QString root = fixture.root;
    // Captures root by value, so the lambda does not depend on the fixture object.
    source.TopLevel = [root] { return std::vector<TopLevelVolume>{{Std(root), VolumeKind::Fixed}}; };
    CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
    Options().SetBaseDirectoryOfAll(Std(root + "/alpha"));
    app.MainFrame()->show();
    // Counts ReportFinished, so the test can wait for the run that the second OK starts.
    QSignalSpy finished(app.MainFrame(), &CMainFrame::ReportFinished);
    {
        // Cancel: no report, nothing written.
        ModalAnswerer answerer([](QWidget* modal) {
            if (auto* dialog = qobject_cast<COptionsDlgBase*>(modal)) dialog->CancelButton()->click();
        });
        app.OnNewReport(ReportKind::LargeFiles);
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Large Files Report Options")});
    }
    QVERIFY(app.MainFrame()->Views().isEmpty());
    QVERIFY(!app.MainFrame()->ReportRunning());
    // Cancel leaves no Large Files group in the app's profile.
    QVERIFY(!app.Profile().childGroups().contains(QStringLiteral("Large Files")));
    {
        ModalAnswerer answerer([](QWidget* modal) {
            if (auto* dialog = qobject_cast<CLargeFilesDlg*>(modal)) {
                // 0 is valid size text, so OK is accepted and the report runs.
                dialog->FileSizeCombo()->setEditText(QStringLiteral("0"));
                dialog->OkButton()->click();
            }
        });
        app.OnNewReport(ReportKind::LargeFiles);
        // Waits up to 60 seconds for the report to finish.
        QVERIFY(finished.wait(60000));
    }
    QCOMPARE(Run().ReportKind, ReportKind::LargeFiles);
    QCOMPARE(Options().LargeFiles.FileSizeBytes, 0u);
    QCOMPARE(app.Profile().value("Large Files/File Size").toString(), QStringLiteral("0"));
    CQuilloryView* view = app.MainFrame()->ActiveView();
    QVERIFY(view);
    QVERIFY(view->toPlainText().contains(QStringLiteral("Large Files")));
    // Marked unmodified, so ExitInstance raises no save question for this view.
    view->document()->setModified(false);
    app.ExitInstance();
}

void OptionsDialogsTest::networkRefillsTheTopLevel() {
    Fixture fixture;
    bool mounted = false;
    const QString share = fixture.root + "/beta";
    CDirectoryTreeCtrl::VolumeSource source;
    // Captures mounted by reference, so the top level gains the share once the connect dialog sets
    // it.
    source.TopLevel = [&] {
        std::vector<TopLevelVolume> volumes{{Std(fixture.root), VolumeKind::Fixed}};
        if (mounted) volumes.push_back({Std(share), VolumeKind::Network});
        return volumes;
    };
    CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
    const QString gio = fixture.state.Path(QStringLiteral("gio"));
    // Writes a script that only exits with status 0, makes it executable and sets it as the gio
    // program the connect step runs.
    guitest::MakeFiles(fixture.state.Path(QString()), {{QStringLiteral("gio"), "#!/bin/sh\nexit 0\n"}});
    QFile::setPermissions(gio, QFile::ReadOwner | QFile::ExeOwner);
    SetGioProgram(gio);
    CTimeRangeDlg dialog(Options(), *fixture.profile);
    QCOMPARE(dialog.Tree()->topLevelItemCount(), 1);
    QVERIFY(dialog.Tree()->topLevelItem(0)->isExpanded());
    ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* connect = qobject_cast<CNetworkConnectDlg*>(modal)) {
            connect->AddressBox()->setText(QStringLiteral("smb://nas/share"));
            // mounted is set before accept, so the refill that follows the dialog lists the share.
            mounted = true;
            connect->accept();
        }
    });
    dialog.NetworkButton()->click();
    // Clears the gio program so it does not reach later slots.
    SetGioProgram({});
    QCOMPARE(dialog.Tree()->topLevelItemCount(), 2);
    QCOMPARE(dialog.Tree()->topLevelItem(1)->text(0), share);
    // The refill collapses the first volume and clears both the selection and the path box.
    QVERIFY(!dialog.Tree()->topLevelItem(0)->isExpanded());
    QVERIFY(dialog.Tree()->selectedItems().isEmpty());
    QVERIFY(dialog.PathBox()->text().isEmpty());
    // The base directory stays what it was until the user picks another.
    QCOMPARE(Options().TimeRange.BaseDirectory, Std(fixture.root + "/alpha"));
}

void OptionsDialogsTest::helpKeyExplainsTheFocusedControl() {
    Fixture fixture;
    CDirectorySizeDlg dialog(Options(), *fixture.profile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCheckBox* percentages = dialog.OutputBox(OutputField::Percentages);
    // F1 with Percentages focused must open What's This text, found as a visible QWhatsThat
    // window.
    percentages->setFocus();
    QTest::keyClick(&dialog, Qt::Key_F1);
    QWidget* popup = nullptr;
    // The lambda scans the top-level windows on every QTRY retry and returns null until the popup
    // shows.
    QTRY_VERIFY((popup = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "QWhatsThat") return widget;
        }
        return static_cast<QWidget*>(nullptr);
    }()));
    // Closed here because this class has no cleanup slot to hide it.
    popup->close();
}

QTEST_MAIN(OptionsDialogsTest)
#include "options_dialogs_test.moc"

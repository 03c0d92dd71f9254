// The file types list: its text, its parser (hostile texts included), and the
// Edit File Types dialog.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "core/globals.h"
#include "scan/file_listing_scan.h"
#include "support/gui_support.h"
#include "ui/dialogs/edit_file_types_dlg.h"
#include "ui/dialogs/file_types.h"
#include "ui/common/settings_store.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

using Entries = QList<QPair<QString, QString>>;

// Converts the parsed list into Qt string pairs so that QCOMPARE can compare it with the data rows
// and print it. The order and any duplicate entries are kept exactly as they are in the list.
Entries EntriesOf(const FileTypeList& list) {
    Entries entries;
    for (const FileTypeEntry& entry : list)
        entries << qMakePair(QString::fromStdString(entry.TypeName), QString::fromStdString(entry.Extensions));
    return entries;
}

// Collects the text of every row in display order. This is the sorted order the dialog shows,
// which differs from the order of entries in the list text.
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Returns the first row whose text matches exactly, or nullptr when no row does. When lines are
// duplicated, only the first one is found.
QListWidgetItem* LineNamed(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) return list->item(i);
    }
    return nullptr;
}

// Clicks a button and returns the texts of the message boxes it raised.
QStringList ClickAndAnswer(QPushButton* button) {
    // The answerer has to exist before the click, because a message box raised by the click is
    // modal and click() does not return until the box is answered.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    button->click();
    return answerer.Seen();
}

}  // namespace

// Registers the Entries alias as a metatype so that it can serve as a QTest data column in
// parseFileTypes_data.
Q_DECLARE_METATYPE(Entries)

class FileTypesTest : public QObject {
    Q_OBJECT

private slots:
    void parseFileTypes_data();
    void parseFileTypes();
    void defaultListGivesFourteenComboTexts();
    void comboTexts_data();
    void comboTexts();
    void listTextRoundTrips();
    void openingShowsTheListAndMovesFileTypeToTheLastLine();
    void addTrimsAndAllowsDuplicates();
    void fieldMessages_data();
    void fieldMessages();
    void updateReplacesTheEntryInPlace();
    void removeSelectsTheLineAtTheSameIndex();
    void buttonsWithoutSelectionSaySo();
    void resetThenCancelLeavesTheSavedListAlone();
    void okSavesTheListAndRebuildsFileTypes();
    void enterCancels();
};

// The rows pin down the parse rules. Each entry must end with ';'. The name is the text before the
// first comma, and the extensions are the rest. An entry with no comma gets an empty name. The
// first empty entry stops the parse and drops everything after it. Blanks, quotes and duplicates
// are kept as they are.
void FileTypesTest::parseFileTypes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Entries>("entries");
    const auto e = [](const char* name, const char* extensions) {
        return qMakePair(QString::fromUtf8(name), QString::fromUtf8(extensions));
    };
    QTest::newRow("two entries") << QByteArray("A,a;B,b c;") << Entries{e("A", "a"), e("B", "b c")};
    // "B,b" has no closing ';', so only "A,a" counts as a complete entry.
    QTest::newRow("text after the last ; ignored") << QByteArray("A,a;B,b") << Entries{e("A", "a")};
    QTest::newRow("empty entry ends the parse") << QByteArray("A,a;;B,b;") << Entries{e("A", "a")};
    QTest::newRow("leading ; gives none") << QByteArray(";A,a;") << Entries{};
    QTest::newRow("empty text") << QByteArray("") << Entries{};
    QTest::newRow("no ; at all") << QByteArray("All files,*") << Entries{};
    QTest::newRow("no comma: all extensions") << QByteArray("txt;") << Entries{e("", "txt")};
    QTest::newRow("split at the first comma") << QByteArray("A,b,c;") << Entries{e("A", "b,c")};
    QTest::newRow("only a comma") << QByteArray(",;") << Entries{e("", "")};
    QTest::newRow("blanks kept") << QByteArray(" A , a ;") << Entries{e(" A ", " a ")};
    QTest::newRow("duplicates kept") << QByteArray("A,a;A,a;") << Entries{e("A", "a"), e("A", "a")};
    QTest::newRow("UTF-8 names") << QByteArray("Fotos grün,jpg;") << Entries{e("Fotos grün", "jpg")};
    QTest::newRow("parentheses and quotes") << QByteArray("W (x),\"a\";") << Entries{e("W (x)", "\"a\"")};
    // The explicit length 12 keeps the embedded NUL bytes, since a plain const char* would stop at
    // the first NUL. Once names are cut at the NUL, "A\0B" reads as "A" and "c\0" reads as "c".
    QTest::newRow("NUL bytes") << QByteArray("A\0B,a;C,c\0;", 12) << Entries{e("A", "a"), e("C", "c")};
    QTest::newRow("only semicolons") << QByteArray(";;;;") << Entries{};
    // Tab, CR, LF and byte 0x01 pass through untouched, because only ';' and the first ',' have
    // any meaning to the parser.
    QTest::newRow("control characters") << QByteArray("\t\r\n,\x01;") << Entries{e("\t\r\n", "\x01")};
}

void FileTypesTest::parseFileTypes() {
    QFETCH(QByteArray, text);
    QFETCH(Entries, entries);
    // The list starts with a stale entry, so every row also checks that ParseFileTypes clears its
    // output before filling it. Rows that expect no entries would fail if "left over" were still
    // there.
    FileTypeList list{{"left over", "x"}};
    ParseFileTypes(text.toStdString(), list);
    // The NUL row compares names cut at the NUL, as Qt shows them.
    Entries parsed = EntriesOf(list);
    // section(QChar(0), 0, 0) keeps the text before the first NUL, so "A\0B" becomes "A". Strings
    // without a NUL come back unchanged.
    for (auto& [name, extensions] : parsed) {
        name = name.section(QChar(0), 0, 0);
        extensions = extensions.section(QChar(0), 0, 0);
    }
    QCOMPARE(parsed, entries);
}

void FileTypesTest::defaultListGivesFourteenComboTexts() {
    FileTypeList list;
    // kDefaultFiletypes is the built-in list text. It parses to 14 entries, running from "All
    // files" to "Excel files".
    ParseFileTypes(kDefaultFiletypes, list);
    QCOMPARE(list.size(), size_t{14});
    QCOMPARE(FileTypeComboText(list.front()), std::string("All files (*.*)"));
    QCOMPARE(FileTypeComboText(list.back()), std::string("Excel files (*.xls)"));
    // A large or odd text parses without harm, however long.
    std::string big;
    // Entry i is named "T<i>" and has i % 7 'x' characters as its extensions, so extension lengths
    // cycle from 0 to 6 and some entries have empty extensions. Every entry ends with ';', so
    // exactly 20000 replace the 14 defaults.
    for (int i = 0; i < 20000; ++i) big += "T" + std::to_string(i) + "," + std::string(i % 7, 'x') + ";";
    ParseFileTypes(big, list);
    QCOMPARE(list.size(), size_t{20000});
    // 100000 commas with no ';' never form a complete entry, so the list ends up empty. This also
    // shows that the 20000 earlier entries are cleared.
    ParseFileTypes(std::string(100000, ','), list);
    QVERIFY(list.empty());
}

// Each row gives an entry, its expected combo text, and the patterns the File Listing reads back
// from it. The extensions are split on blanks, each becomes "*.ext", and they are joined with ';'
// inside parentheses. The extension "*" shows as "(*.*)" but yields no pattern. No words at all
// gives "()".
void FileTypesTest::comboTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("all files") << "All files" << "*" << "All files (*.*)" << QStringList{};
    QTest::newRow("one") << "Text files" << "txt" << "Text files (*.txt)" << QStringList{"txt"};
    // Two blanks between the words still give exactly two patterns, with no empty one between
    // them.
    QTest::newRow("two, blanks between") << "Web pages" << "htm  html" << "Web pages (*.htm;*.html)"
                                         << QStringList{"htm", "html"};
    QTest::newRow("blanks around") << "Logs" << " log " << "Logs (*.log)" << QStringList{"log"};
    QTest::newRow("no word") << "Nothing" << "" << "Nothing ()" << QStringList{};
    QTest::newRow("blanks only") << "Nothing" << "   " << "Nothing ()" << QStringList{};
}

void FileTypesTest::comboTexts() {
    QFETCH(QString, name);
    QFETCH(QString, extensions);
    QFETCH(QString, combo);
    QFETCH(QStringList, patterns);
    const std::string text = FileTypeComboText({name.toStdString(), extensions.toStdString()});
    QCOMPARE(QString::fromStdString(text), combo);
    // The File Listing takes its patterns back out of that text.
    QStringList taken;
    // Passing the combo text back through the scan checks that the two sides agree. Any change to
    // the combo format has to stay readable by PatternsOf.
    for (const std::string& pattern : FileListingScan::PatternsOf(text)) taken << QString::fromStdString(pattern);
    QCOMPARE(taken, patterns);
}

void FileTypesTest::listTextRoundTrips() {
    FileTypeList list;
    ParseFileTypes(kDefaultFiletypes, list);
    // Parsing and then writing back reproduces the text exactly. Each entry is written as name,
    // comma, extensions and semicolon, with nothing between entries.
    QCOMPARE(FileTypesText(list), std::string(kDefaultFiletypes));
    QCOMPARE(FileTypesText({}), std::string());
    // Inner blanks in the extensions are written verbatim. Only the combo text collapses them.
    QCOMPARE(FileTypesText({{"Web pages", "htm  html"}}), std::string("Web pages,htm  html;"));
}

void FileTypesTest::openingShowsTheListAndMovesFileTypeToTheLastLine() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    const QStringList lines = Lines(dialog.List());
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines.first(), QStringLiteral("All files (*.*)"));
    // The display is sorted, so "Text files" comes last even though "Excel files" is the last
    // entry in list order.
    QCOMPARE(lines.last(), QStringLiteral("Text files (*.txt)"));
    // Sorted without regard to case: "Data files" before "DLL files".
    QVERIFY(lines.indexOf(QStringLiteral("Data files (*.dat)")) < lines.indexOf(QStringLiteral("DLL files (*.dll)")));
    QVERIFY(dialog.List()->selectedItems().isEmpty());
    QVERIFY(dialog.TypeBox()->text().isEmpty() && dialog.ExtensionsBox()->text().isEmpty());
    // Opening the dialog sets the chosen file type to the combo text of the last entry in list
    // order, not the last line on screen.
    QCOMPARE(Options().FileListing.FileType, std::string("Excel files (*.xls)"));
    // Cancel keeps that, and nothing is written.
    dialog.reject();
    QCOMPARE(Options().FileListing.FileType, std::string("Excel files (*.xls)"));
    QVERIFY(profile->allKeys().isEmpty());
}

void FileTypesTest::addTrimsAndAllowsDuplicates() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    // The blanks around the type are trimmed before the entry is stored, so the stored name is
    // "Logs".
    dialog.TypeBox()->setText(QStringLiteral(" Logs "));
    dialog.ExtensionsBox()->setText(QStringLiteral("log"));
    QVERIFY(ClickAndAnswer(dialog.AddButton()).isEmpty());
    QCOMPARE(dialog.WorkingList().back().TypeName, std::string("Logs"));
    // Adding an entry makes it the chosen file type and selects its line.
    QCOMPARE(Options().FileListing.FileType, std::string("Logs (*.log)"));
    QCOMPARE(dialog.List()->selectedItems().value(0)->text(), QStringLiteral("Logs (*.log)"));

    dialog.TypeBox()->setText(QStringLiteral("Web pages"));
    dialog.ExtensionsBox()->setText(QStringLiteral("htm  html"));
    QVERIFY(ClickAndAnswer(dialog.AddButton()).isEmpty());
    // The same entry added twice raises no message and shows two identical lines. That makes 14
    // defaults plus Logs plus two Web pages, or 17.
    QVERIFY(ClickAndAnswer(dialog.AddButton()).isEmpty());
    QCOMPARE(Lines(dialog.List()).count(QStringLiteral("Web pages (*.htm;*.html)")), 2);
    QCOMPARE(dialog.WorkingList().size(), size_t{17});
    // New entries go to the end of the list text, whatever the sorted display.
    QVERIFY(QString::fromStdString(FileTypesText(dialog.WorkingList()))
                .endsWith(QStringLiteral("Logs,log;Web pages,htm  html;Web pages,htm  html;")));
}

// Each row gives the inputs, the single expected message, and which box should get focus
// afterwards. A box fails when it is blank after trimming or contains any of . , ; " ( ). The type
// is checked first, so the last row reports only the type even though the extension is also blank.
void FileTypesTest::fieldMessages_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("typeFocused");
    QTest::newRow("blank type") << "   " << "txt" << "Type: cannot be blank." << true;
    QTest::newRow("type with parentheses") << "Web (pages)" << "htm" << "Type: cannot contain . , ; \" ( or )" << true;
    QTest::newRow("type with a quote") << "Say \"hi\"" << "txt" << "Type: cannot contain . , ; \" ( or )" << true;
    QTest::newRow("blank extension") << "Text" << "" << "Extension: cannot be blank." << false;
    QTest::newRow("extension with a dot") << "Text" << ".txt" << "Extension: cannot contain . , ; \" ( or )" << false;
    QTest::newRow("extension with ;") << "Text" << "a;b" << "Extension: cannot contain . , ; \" ( or )" << false;
    QTest::newRow("both wrong: type first") << "a,b" << "" << "Type: cannot contain . , ; \" ( or )" << true;
}

void FileTypesTest::fieldMessages() {
    QFETCH(QString, type);
    QFETCH(QString, extensions);
    QFETCH(QString, message);
    QFETCH(bool, typeFocused);
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    // The dialog is shown and activated so that focusWidget reflects where the dialog sends focus
    // after the message.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.TypeBox()->setText(type);
    dialog.ExtensionsBox()->setText(extensions);
    QCOMPARE(ClickAndAnswer(dialog.AddButton()), QStringList{message});
    // Rejected input leaves the working list at its 14 entries.
    QCOMPARE(dialog.WorkingList().size(), size_t{14});
    QCOMPARE(dialog.focusWidget(), typeFocused ? dialog.TypeBox() : dialog.ExtensionsBox());
    // The same check guards Update (choosing the line first fills the boxes).
    dialog.List()->setCurrentRow(0);
    dialog.TypeBox()->setText(type);
    dialog.ExtensionsBox()->setText(extensions);
    QCOMPARE(ClickAndAnswer(dialog.UpdateButton()), QStringList{message});
    // Row 0 still reads "All files (*.*)", which shows that the rejected Update changed nothing.
    QCOMPARE(Lines(dialog.List()).first(), QStringLiteral("All files (*.*)"));
}

void FileTypesTest::updateReplacesTheEntryInPlace() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    // The line is chosen by text, because the sorted display does not match list order.
    dialog.List()->setCurrentItem(LineNamed(dialog.List(), QStringLiteral("Batch files (*.bat)")));
    // Choosing a line shows its entry.
    QCOMPARE(dialog.TypeBox()->text(), QStringLiteral("Batch files"));
    QCOMPARE(dialog.ExtensionsBox()->text(), QStringLiteral("bat"));
    dialog.TypeBox()->setText(QStringLiteral("Shell scripts"));
    dialog.ExtensionsBox()->setText(QStringLiteral("sh bash"));
    QVERIFY(ClickAndAnswer(dialog.UpdateButton()).isEmpty());
    QVERIFY(!LineNamed(dialog.List(), QStringLiteral("Batch files (*.bat)")));
    QCOMPARE(dialog.List()->selectedItems().value(0)->text(), QStringLiteral("Shell scripts (*.sh;*.bash)"));
    QCOMPARE(Options().FileListing.FileType, std::string("Shell scripts (*.sh;*.bash)"));
    // Second in list order still.
    QCOMPARE(dialog.WorkingList()[1].TypeName, std::string("Shell scripts"));
    QCOMPARE(dialog.WorkingList().size(), size_t{14});
}

void FileTypesTest::removeSelectsTheLineAtTheSameIndex() {
    guitest::CleanState state;
    // The list text is set before the dialog reads it. With three entries A, B and C, the sorted
    // display matches list order.
    Options().FileListing.Filetypes = "A,a;B,b;C,c;";
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    // Removing row 1 ("B") moves C to index 1. C is then selected and its entry is loaded into the
    // boxes.
    dialog.List()->setCurrentRow(1);
    QVERIFY(ClickAndAnswer(dialog.RemoveButton()).isEmpty());
    QCOMPARE(Lines(dialog.List()), (QStringList{"A (*.a)", "C (*.c)"}));
    QCOMPARE(dialog.List()->selectedItems().value(0)->text(), QStringLiteral("C (*.c)"));
    QCOMPARE(dialog.TypeBox()->text(), QStringLiteral("C"));
    // The last line removed: the new last one is selected.
    QVERIFY(ClickAndAnswer(dialog.RemoveButton()).isEmpty());
    QCOMPARE(dialog.List()->selectedItems().value(0)->text(), QStringLiteral("A (*.a)"));
    // Removing the only remaining line leaves nothing to select, so both boxes are cleared and the
    // working list is empty.
    QVERIFY(ClickAndAnswer(dialog.RemoveButton()).isEmpty());
    QCOMPARE(dialog.List()->count(), 0);
    QVERIFY(dialog.TypeBox()->text().isEmpty() && dialog.ExtensionsBox()->text().isEmpty());
    QVERIFY(dialog.WorkingList().empty());
}

void FileTypesTest::buttonsWithoutSelectionSaySo() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    // The boxes hold valid text, so the only messages come from the missing selection.
    dialog.TypeBox()->setText(QStringLiteral("T"));
    dialog.ExtensionsBox()->setText(QStringLiteral("t"));
    QCOMPARE(ClickAndAnswer(dialog.UpdateButton()),
             QStringList{QStringLiteral("You must select an item before you can update it.")});
    QCOMPARE(ClickAndAnswer(dialog.RemoveButton()),
             QStringList{QStringLiteral("You must select an item before you can remove it.")});
    QCOMPARE(dialog.WorkingList().size(), size_t{14});
    // The user can take the selection away (Ctrl+click): the list box says so.
    dialog.List()->setCurrentRow(0);
    // The answerer exists before clearSelection, because the list answers the loss of its
    // selection with a message box.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    dialog.List()->clearSelection();
    QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("No item selected in the list box.")});
}

void FileTypesTest::resetThenCancelLeavesTheSavedListAlone() {
    guitest::CleanState state;
    // Both the option text and the global FileTypes() are set to a single entry, giving a saved
    // list that differs from the defaults.
    Options().FileListing.Filetypes = "Mine,abc;";
    ParseFileTypes(Options().FileListing.Filetypes, FileTypes());
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    QCOMPARE(Options().FileListing.FileType, std::string("Mine (*.abc)"));
    // Reset loads the 14 defaults into the dialog and sets the chosen file type to the last
    // default entry before anything is saved.
    dialog.ResetButton()->click();
    QCOMPARE(Lines(dialog.List()).size(), 14);
    QCOMPARE(Options().FileListing.FileType, std::string("Excel files (*.xls)"));
    // Cancel after Reset leaves the saved text, the global FileTypes() and the profile untouched.
    // Reset changed only the dialog's working copy.
    dialog.CancelButton()->click();
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
    QCOMPARE(Options().FileListing.Filetypes, std::string("Mine,abc;"));
    QCOMPARE(EntriesOf(FileTypes()), (Entries{qMakePair(QStringLiteral("Mine"), QStringLiteral("abc"))}));
    QVERIFY(profile->allKeys().isEmpty());
}

void FileTypesTest::okSavesTheListAndRebuildsFileTypes() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    QStringList written;
    // The observer records each profile key that is written, so the test can check that OK writes
    // exactly one key. It is removed before `written` goes out of scope.
    SetProfileWriteObserver([&](const QString& key) { written << key; });
    CEditFileTypesDlg dialog(*profile);
    dialog.TypeBox()->setText(QStringLiteral("Web pages"));
    dialog.ExtensionsBox()->setText(QStringLiteral("htm  html"));
    dialog.AddButton()->click();
    dialog.OkButton()->click();
    SetProfileWriteObserver({});
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    // The new entry is appended after the default text, not placed in its sorted position.
    const std::string expected = std::string(kDefaultFiletypes) + "Web pages,htm  html;";
    QCOMPARE(Options().FileListing.Filetypes, expected);
    QCOMPARE(written, QStringList{QStringLiteral("File Listing/Filetypes")});
    QCOMPARE(profile->value(QStringLiteral("File Listing/Filetypes")).toString().toStdString(), expected);
    // OK also reparses the saved text into the global FileTypes(). That gives 14 + 1 = 15 entries,
    // with the two blanks kept in the extensions.
    QCOMPARE(FileTypes().size(), size_t{15});
    QCOMPARE(FileTypes().back().Extensions, std::string("htm  html"));
}

void FileTypesTest::enterCancels() {
    guitest::CleanState state;
    auto profile = state.NewProfile();
    CEditFileTypesDlg dialog(*profile);
    // Cancel is the default button, and OK is neither default nor autoDefault. Return in a line
    // edit therefore cancels and throws away half-typed input.
    QVERIFY(dialog.CancelButton()->isDefault());
    QVERIFY(!dialog.OkButton()->isDefault() && !dialog.OkButton()->autoDefault());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.TypeBox()->setFocus();
    dialog.TypeBox()->setText(QStringLiteral("Half typed"));
    QTest::keyClick(dialog.TypeBox(), Qt::Key_Return);
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(profile->allKeys().isEmpty());
}

QTEST_MAIN(FileTypesTest)
#include "file_types_test.moc"

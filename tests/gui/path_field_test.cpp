// The base-directory path box of the options dialogs takes a typed path: completed
// from the file system, followed by the tree, refused on OK with a clear message
// when it is no existing directory.
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/file_types.h"
#include "ui/dialogs/report_options_dlgs.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

// Builds a tree under the temporary root with alpha/inner, beta/deep and "with space", plus the
// file plain.txt. It points the tree's volumes and every report's base directory at the root, and
// ends with root/alpha. Members are constructed before the body runs, so state is ready when the
// body uses it. The destructor body clears the volume source before the members are destroyed.
struct Fixture {
    Fixture() {
        root = state.Path(QStringLiteral("tree"));
        for (const char* dir : {"alpha/inner", "beta/deep", "with space"}) QDir(root).mkpath(QLatin1String(dir));
        guitest::MakeFiles(root, {{QStringLiteral("plain.txt"), "x"}});
        CDirectoryTreeCtrl::VolumeSource source;
        // The lambda keeps this Fixture's address, so the fixture must outlive the volume source;
        // the destructor clears the source for that reason.
        source.TopLevel = [this] { return std::vector<TopLevelVolume>{{root.toStdString(), VolumeKind::Fixed}}; };
        CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
        Options().SetBaseDirectoryOfAll((root + QStringLiteral("/alpha")).toStdString());
        ParseFileTypes(Options().FileListing.Filetypes, FileTypes());
        profile = state.NewProfile();
    }
    ~Fixture() { CDirectoryTreeCtrl::SetDefaultVolumeSource({}); }

    guitest::CleanState state;
    QString root;
    std::unique_ptr<QSettings> profile;
};

QString SelectedTreePath(CDirectoryTreeCtrl* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // Returns an empty string when nothing is selected; otherwise it returns the path of the first
    // selected item.
    return selected.isEmpty() ? QString() : QString::fromStdString(tree->GetTreeItemPath(selected.constFirst()));
}

// Types text over what the box holds, as a user does after clicking into it.
void TypeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    // keyClicks with an empty string would send nothing and leave the old text selected, so Delete
    // clears the box instead.
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        QTest::keyClicks(box, text);
    }
}

}  // namespace

class PathFieldTest : public QObject {
    Q_OBJECT

private slots:
    void typedPathOnReturn_data();
    void typedPathOnReturn();
    void treeFollowsWhenTheBoxIsLeft();
    void completesFromTheFileSystem();
};

// "@" stands for the fixture's root.
void PathFieldTest::typedPathOnReturn_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("baseDirectory");  // empty: refused
    QTest::addColumn<QString>("message");

    // With the root R, "@/beta" is both typed and expected as R/beta, and no message is expected.
    QTest::newRow("existing directory") << "@/beta" << "@/beta" << QString();
    // The dot part and the closing slash are removed before the path is stored.
    QTest::newRow("closing slash and dot parts") << "@/alpha/./inner/" << "@/alpha/inner" << QString();
    QTest::newRow("name with a space") << "@/with space" << "@/with space" << QString();
    QTest::newRow("missing") << "@/gone" << QString()
                             << "The directory \"@/gone\" does not exist.\n\nType the path of an existing "
                                "directory, or choose it in the tree.";
    QTest::newRow("a file") << "@/plain.txt" << QString()
                            << "\"@/plain.txt\" is not a directory.\n\nType the path of a directory, or choose it "
                               "in the tree.";
    // A path not starting at / is refused even though R/beta exists.
    QTest::newRow("not a full path") << "beta" << QString()
                                     << "\"beta\" is not a full path.\n\nType a path that starts with /, or "
                                        "choose the directory in the tree.";
    QTest::newRow("empty") << "" << QString()
                           << "Type the full path of the directory to report on, or choose it in the tree.";
}

void PathFieldTest::typedPathOnReturn() {
    QFETCH(QString, typed);
    QFETCH(QString, baseDirectory);
    QFETCH(QString, message);
    Fixture fixture;
    // The "@" is replaced in all three columns, so the expected message carries the same absolute
    // path that was typed.
    typed.replace(QLatin1Char('@'), fixture.root);
    baseDirectory.replace(QLatin1Char('@'), fixture.root);
    message.replace(QLatin1Char('@'), fixture.root);

    CLargeFilesDlg dialog(Options(), *fixture.profile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* box = dialog.PathBox();
    QVERIFY(!box->isReadOnly());
    TypeInto(box, typed);
    // The answerer is made before Return, because Return is what raises the message box. Seen()
    // later gives the texts it answered with OK.
    ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Ok));
    QTest::keyClick(box, Qt::Key_Return);

    // Refused case: exactly the expected message appears, the dialog stays open, the option keeps
    // root/alpha, and the focus returns to the box.
    if (baseDirectory.isEmpty()) {
        QCOMPARE(answerer.Seen(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QCOMPARE(Options().LargeFiles.BaseDirectory, (fixture.root + QStringLiteral("/alpha")).toStdString());
        // What was typed stays, ready to be put right.
        QCOMPARE(box->text(), typed);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(box));
        return;
    }
    // Accepted case: no message appears, and the option, the tree's selection and the profile all
    // hold the same tidied path.
    QVERIFY(answerer.Seen().isEmpty());
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(Options().LargeFiles.BaseDirectory, baseDirectory.toStdString());
    QCOMPARE(SelectedTreePath(dialog.Tree()), baseDirectory);
    // The profile keeps it for the next opening.
    fixture.profile->sync();
    QCOMPARE(fixture.profile->value(QStringLiteral("Large Files/Current Directory")).toString(), baseDirectory);
}

void PathFieldTest::treeFollowsWhenTheBoxIsLeft() {
    Fixture fixture;
    CFileListingDlg dialog(Options(), *fixture.profile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* box = dialog.PathBox();
    // Entering the box shows the whole path to edit.
    box->setFocus();
    // Focusing the box is enough for it to show the full path to edit, before anything is typed.
    QCOMPARE(box->text(), fixture.root + QStringLiteral("/alpha"));
    TypeInto(box, fixture.root + QStringLiteral("/beta/deep"));
    // Tab leaves the box; without OK being pressed, the tree's selection and the File Listing
    // option both move to the typed directory.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(SelectedTreePath(dialog.Tree()), fixture.root + QStringLiteral("/beta/deep"));
    QCOMPARE(Options().FileListing.BaseDirectory, (fixture.root + QStringLiteral("/beta/deep")).toStdString());
    // Choosing in the tree afterwards wins over what was typed.
    QVERIFY(dialog.Tree()->SelectPath((fixture.root + QStringLiteral("/alpha")).toStdString(), true));
    // The box's tooltip follows the tree's later choice rather than the typed text.
    QCOMPARE(box->toolTip(), fixture.root + QStringLiteral("/alpha"));
    dialog.CancelButton()->click();
}

void PathFieldTest::completesFromTheFileSystem() {
    Fixture fixture;
    CFileListingDlg dialog(Options(), *fixture.profile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCompleter* completer = dialog.PathBox()->completer();
    QVERIFY(completer);
    // Typing asks the file system for the names; they arrive a moment later.
    TypeInto(dialog.PathBox(), fixture.root + QStringLiteral("/be"));
    // The completer's names come from a file-system model, which loads a directory's entries in
    // the background.
    auto* names = qobject_cast<QFileSystemModel*>(completer->model());
    QVERIFY(names);
    // QTRY_VERIFY polls until the model has read root/beta, or gives up after its timeout.
    QTRY_VERIFY(names->index(fixture.root + QStringLiteral("/beta")).isValid());
    // Setting the prefix directly checks the completion itself, without depending on the popup.
    completer->setCompletionPrefix(fixture.root + QStringLiteral("/be"));
    QCOMPARE(completer->currentCompletion(), fixture.root + QStringLiteral("/beta"));
    // Only directories are offered.
    completer->setCompletionPrefix(fixture.root + QStringLiteral("/pl"));
    // Only plain.txt starts with "pl", and it is a file, so no completion is offered.
    QCOMPARE(completer->completionCount(), 0);
    dialog.CancelButton()->click();
}

QTEST_MAIN(PathFieldTest)
#include "path_field_test.moc"

// The directory tree: its top level, children read on expansion and dropped on
// collapse, paths of items, SelectPath, the media check, and "Network...".
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/network_connect.h"

using namespace quillory;
using namespace quillory::ui;
using quillory::guitest::ModalAnswerer;

namespace {

// Converts with toStdString, which is UTF-8, so test paths compare directly with the std::string
// paths the control returns.
std::string Std(const QString& text) { return text.toStdString(); }

// Returns the column-0 texts of the direct children in tree order, so comparisons against a list
// also check the sort order.
QStringList ChildTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

// Returns the first direct child whose text matches exactly, or nullptr. Most callers dereference
// the result directly.
QTreeWidgetItem* Child(const QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) return item->child(i);
    }
    return nullptr;
}

// A tree whose top level is the given volumes.
struct Tree {
    // The volume source's lambdas capture this, so a test can change volumes or serial later and
    // the control sees the new values on its next call. A Tree must therefore stay where it was
    // built; a copy would leave the lambdas pointing at the original. FillDrives comes after
    // SetVolumeSource so the top level is built from these volumes.
    explicit Tree(std::vector<TopLevelVolume> list) : volumes(std::move(list)) {
        CDirectoryTreeCtrl::VolumeSource source;
        source.TopLevel = [this] { return volumes; };
        source.Serial = [this](const std::string&) { return serial; };
        control.SetVolumeSource(source);
        control.FillDrives();
    }
    QTreeWidgetItem* Top(int i = 0) const { return control.topLevelItem(i); }
    // Gives an empty string when nothing is selected, otherwise the control's path for the first
    // selected item.
    std::string SelectedPath() const {
        const QList<QTreeWidgetItem*> selected = control.selectedItems();
        return selected.isEmpty() ? std::string() : control.GetTreeItemPath(selected.constFirst());
    }

    std::vector<TopLevelVolume> volumes;
    // The serial the source reports for every volume. The tests change it to simulate a different
    // medium and reset it to simulate an empty drive.
    std::optional<std::string> serial = "uuid:one";
    // Declared last, so it is destroyed first, before the volumes and serial its lambdas read.
    CDirectoryTreeCtrl control;
};

// alpha/inner, Beta, .hidden, gamma, zeta, a file and a link to a directory.
QString MakeFixture(const guitest::CleanState& state) {
    // Only alpha has a subdirectory, so among the five directories only alpha should show an
    // expand indicator. file.txt and the link to alpha check that files and symbolic links are
    // never listed.
    const QString root = state.Path(QStringLiteral("tree"));
    for (const char* dir : {"alpha/inner", "Beta", ".hidden", "gamma", "zeta"}) QDir(root).mkpath(QLatin1String(dir));
    guitest::MakeFiles(root, {{QStringLiteral("file.txt"), "x"}, {QStringLiteral("Beta/in beta.txt"), "y"}});
    QFile::link(QDir(root).filePath(QStringLiteral("alpha")), QDir(root).filePath(QStringLiteral("link")));
    return root;
}

QString WriteScript(const guitest::CleanState& state, const QString& name, const QByteArray& body) {
    const QString path = state.Path(name);
    guitest::MakeFiles(state.Path(QString()), {{name, "#!/bin/sh\n" + body}});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

using Volumes = QList<QPair<QString, int>>;
// Needed so a QTest data column can hold the list of (path, kind) pairs.
Q_DECLARE_METATYPE(Volumes)

class DirectoryTreeTest : public QObject {
    Q_OBJECT

private slots:
    void topLevelVolumes_data();
    void topLevelVolumes();
    void kindOfMountFromSysfs();
    void eachKindHasItsOwnIcon();
    void childrenAreReadOnExpansionAndDroppedOnCollapse();
    void vanishedDirectoryIsRemovedWhenExpanded();
    void vanishedDirectoryExpandedByTheUser();
    void directoryWhoseLastSubdirectoryWentStaysCollapsed();
    void collapseMovesTheSelectionUp();
    void itemPaths();
    void selectPath_data();
    void selectPath();
    void selectPathFromTheLongestTopLevel();
    void nameThatIsNotUtf8KeepsItsBytes();
    void mediumChangeCollapsesTheDrive();
    void opticalSerialIsReadWhenListed();
    void gioMountGetsTheAddressAsOneArgument();
    void gioQuestionsAreAnsweredOnce_data();
    void gioQuestionsAreAnsweredOnce();
    void networkConnectShowsErrorsAndNothingWhenCancelled();
};

// The rows list "/", then home, then the mounts, then the gvfs locations. The test sorts the mount
// part, so a row may list its mounts in any order, as the second row does. None of the rows expect
// /srv/nfs, /media/anna/disk2, /run/user/1000 or either proc mount.
void DirectoryTreeTest::topLevelVolumes_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("gvfs");
    QTest::addColumn<Volumes>("expected");
    const int fixed = static_cast<int>(VolumeKind::Fixed);
    const int removable = static_cast<int>(VolumeKind::Removable);
    const int optical = static_cast<int>(VolumeKind::Optical);
    const int network = static_cast<int>(VolumeKind::Network);
    const int ram = static_cast<int>(VolumeKind::RamDisk);
    QTest::newRow("desktop") << "/home/anna" << QStringList{"/run/user/1000/gvfs/smb-share:server=nas,share=music"}
                             << Volumes{{"/", fixed},
                                        {"/home/anna", fixed},
                                        {"/home/anna/scratch", ram},
                                        {"/media/anna/USB STICK", removable},
                                        {"/mnt", network},
                                        {"/mnt/over", ram},
                                        {"/run/media/anna/DVD", optical},
                                        {"/run/user/1000/gvfs/smb-share:server=nas,share=music", network}};
    QTest::newRow("home on the network") << "/net/home/anna" << QStringList{}
                                         << Volumes{{"/", fixed}, {"/net/home/anna", network}, {"/mnt", network},
                                                    {"/mnt/over", ram}, {"/media/anna/USB STICK", removable},
                                                    {"/run/media/anna/DVD", optical}};
    // With home at "/", the root appears only once, and the sorted part starts at index 1 instead
    // of 2.
    QTest::newRow("root's home is listed once") << "/" << QStringList{}
                                                << Volumes{{"/", fixed}, {"/media/anna/USB STICK", removable},
                                                           {"/mnt", network}, {"/mnt/over", ram},
                                                           {"/run/media/anna/DVD", optical}};
}

void DirectoryTreeTest::topLevelVolumes() {
    QFETCH(QString, home);
    QFETCH(QStringList, gvfs);
    QFETCH(Volumes, expected);
    // The lines follow the /proc/self/mountinfo format, where "\040" is the octal escape for a
    // space, hence "USB STICK". /mnt/over is mounted twice, nfs4 and then tmpfs. The expected
    // RamDisk kind shows that the later mount at a path decides its kind.
    const MountTable table = MountTable::Parse(
        "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "22 21 0:20 / /proc rw - proc proc rw\n"
        "23 21 0:21 / /media/anna/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
        "24 21 0:22 / /mnt rw - nfs4 nas:/export rw\n"
        "25 24 0:23 / /mnt/over rw - nfs4 nas:/other rw\n"
        "26 24 0:24 / /mnt/over rw - tmpfs tmpfs rw\n"
        "27 21 11:0 / /run/media/anna/DVD ro - iso9660 /dev/sr0 ro\n"
        "28 21 0:25 / /srv/nfs rw - nfs nas:/srv rw\n"
        "29 21 8:33 / /media/anna/disk2 rw - ext4 /dev/sdc1 rw\n"
        "30 21 0:26 / /home/anna/scratch rw - tmpfs tmpfs rw\n"
        "31 21 0:27 / /net/home/anna rw - nfs4 nas:/home/anna rw\n"
        "32 21 0:28 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "33 21 0:29 / /media/anna/proc rw - proc proc rw\n");
    // Removable by the device, as sysfs would say for sdb.
    const auto kindOf = [](const MountEntry& entry) {
        // Supplies Removable for /dev/sdb1 because no real sysfs is consulted. Every other entry
        // goes to KindOfMount with a sysfs root that does not exist.
        if (entry.Source == "/dev/sdb1") return VolumeKind::Removable;
        return KindOfMount(entry, "/nonexistent-sys");
    };
    std::vector<std::string> locations;
    for (const QString& location : gvfs) locations.push_back(Std(location));
    Volumes got;
    for (const TopLevelVolume& volume : TopLevelVolumes(table, Std(home), kindOf, locations))
        got << qMakePair(QString::fromStdString(volume.Path), static_cast<int>(volume.Kind));
    // Mounts come sorted by path after "/" and home.
    Volumes want = expected;
    // For the desktop row, with 8 entries and one gvfs location, this sorts indexes 2 to 6. "/"
    // and home stay in front, and the gvfs location stays last in its given order.
    std::sort(want.begin() + (home == "/" ? 1 : 2), want.end() - gvfs.size());
    QCOMPARE(got, want);
}

// Builds a small sysfs: dev/block/<major:minor> links point into block/, and removable files flag
// each disk. sdb1 has no removable file of its own, so the Removable answer for 8:17 must come
// from its parent disk sdb. 8:1 and 9:9 have no link at all.
void DirectoryTreeTest::kindOfMountFromSysfs() {
    guitest::CleanState state;
    const QString sys = state.Path(QStringLiteral("sys"));
    QDir(sys).mkpath(QStringLiteral("dev/block"));
    const QList<QPair<QString, QByteArray>> files = {{"block/sdb/removable", "1\n"}, {"block/sdb/sdb1/size", "8\n"},
                                                     {"block/sda/removable", "0\n"}, {"block/sr0/removable", "1\n"}};
    guitest::MakeFiles(sys, files);
    for (const auto& [number, target] : {qMakePair(QStringLiteral("8:17"), QStringLiteral("../../block/sdb/sdb1")),
                                         qMakePair(QStringLiteral("8:0"), QStringLiteral("../../block/sda")),
                                         qMakePair(QStringLiteral("11:0"), QStringLiteral("../../block/sr0"))}) {
        // The relative targets resolve from sys/dev/block to sys/block, so the links work wherever
        // the temporary folder lies.
        QVERIFY(::symlink(target.toUtf8().constData(), (sys + "/dev/block/" + number).toUtf8().constData()) == 0);
    }
    const auto kind = [&](unsigned maj, unsigned min, const char* type) {
        MountEntry entry;
        entry.Device = makedev(maj, min);
        entry.FsType = type;
        return KindOfMount(entry, Std(sys));
    };
    QCOMPARE(kind(8, 17, "vfat"), VolumeKind::Removable);  // a partition: its disk is removable
    QCOMPARE(kind(8, 0, "ext4"), VolumeKind::Fixed);
    QCOMPARE(kind(11, 0, "ext4"), VolumeKind::Optical);  // an sr device, whatever its file system
    QCOMPARE(kind(8, 1, "udf"), VolumeKind::Optical);
    QCOMPARE(kind(0, 40, "cifs"), VolumeKind::Network);
    QCOMPARE(kind(0, 41, "ramfs"), VolumeKind::RamDisk);
    QCOMPARE(kind(9, 9, "xfs"), VolumeKind::Fixed);  // no sysfs entry
}

// Collects seven images: one per volume kind plus the folder icon in normal and selected mode.
// Every one of the 21 pairs must differ, and a failure names the two indexes.
void DirectoryTreeTest::eachKindHasItsOwnIcon() {
    QList<QImage> images;
    for (VolumeKind kind : {VolumeKind::Fixed, VolumeKind::Removable, VolumeKind::Optical, VolumeKind::Network,
                            VolumeKind::RamDisk}) {
        images << CDirectoryTreeCtrl::VolumeIcon(kind).pixmap(16, 16).toImage();
    }
    const QIcon folder = CDirectoryTreeCtrl::DirectoryIcon();
    images << folder.pixmap(16, 16).toImage() << folder.pixmap(16, 16, QIcon::Selected).toImage();
    for (int i = 0; i < images.size(); ++i) {
        QVERIFY(!images[i].isNull());
        for (int j = i + 1; j < images.size(); ++j) QVERIFY2(images[i] != images[j], qPrintable(QString("%1 %2").arg(i).arg(j)));
    }
}

// The top level shows an indicator before any children are read, and the empty gamma volume shows
// none. Collapsing drops the children. Changing the disk before the next expansion proves the list
// is read again: delta appears and zeta is gone.
void DirectoryTreeTest::childrenAreReadOnExpansionAndDroppedOnCollapse() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Fixed}, {Std(state.Path("tree/gamma")), VolumeKind::Fixed}});
    QCOMPARE(tree.control.topLevelItemCount(), 2);
    QTreeWidgetItem* top = tree.Top();
    QCOMPARE(top->text(0), root);
    QCOMPARE(top->childCount(), 0);
    QVERIFY(CDirectoryTreeCtrl::ShowsExpandIndicator(top));
    // An empty volume offers nothing to expand.
    QVERIFY(!CDirectoryTreeCtrl::ShowsExpandIndicator(tree.Top(1)));

    top->setExpanded(true);
    QVERIFY(top->isExpanded());
    // Sorted without regard to case; no file, no link, no "." or "..".
    QCOMPARE(ChildTexts(top), (QStringList{".hidden", "alpha", "Beta", "gamma", "zeta"}));
    QTreeWidgetItem* alpha = Child(top, "alpha");
    QVERIFY(CDirectoryTreeCtrl::ShowsExpandIndicator(alpha));
    QCOMPARE(alpha->childCount(), 0);  // not read until expanded
    for (const char* leaf : {"Beta", "gamma", "zeta", ".hidden"}) QVERIFY(!CDirectoryTreeCtrl::ShowsExpandIndicator(Child(top, leaf)));

    top->setExpanded(false);
    QCOMPARE(top->childCount(), 0);
    QVERIFY(CDirectoryTreeCtrl::ShowsExpandIndicator(top));
    QVERIFY(QDir(root).mkdir(QStringLiteral("delta")));
    QVERIFY(QDir(root).rmdir(QStringLiteral("zeta")));
    top->setExpanded(true);
    QCOMPARE(ChildTexts(top), (QStringList{".hidden", "alpha", "Beta", "delta", "gamma"}));
}

void DirectoryTreeTest::vanishedDirectoryIsRemovedWhenExpanded() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Fixed}});
    tree.Top()->setExpanded(true);
    // alpha is deleted after it was listed, so its item is stale when expanded. The expansion must
    // remove the item from its parent instead of opening it.
    QVERIFY(QDir(state.Path("tree/alpha")).removeRecursively());
    Child(tree.Top(), "alpha")->setExpanded(true);
    QCOMPARE(ChildTexts(tree.Top()), (QStringList{".hidden", "Beta", "gamma", "zeta"}));
}

// The control is shown and exposed so real key and mouse events reach it. QTRY_COMPARE waits in
// case the removal happens after the event has been handled.
void DirectoryTreeTest::vanishedDirectoryExpandedByTheUser() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Removable}});
    tree.control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree.control));
    tree.Top()->setExpanded(true);
    QTreeWidgetItem* alpha = Child(tree.Top(), "alpha");
    tree.control.setCurrentItem(alpha);
    QVERIFY(QDir(state.Path("tree/alpha")).removeRecursively());
    // By keyboard: the item goes, the selection with it to its parent.
    QTest::keyClick(tree.control.viewport(), Qt::Key_Right);
    QTRY_COMPARE(ChildTexts(tree.Top()), (QStringList{".hidden", "Beta", "gamma", "zeta"}));
    QCOMPARE(tree.SelectedPath(), Std(root));
    // By a click on its expand indicator, and with another medium in the drive.
    QTreeWidgetItem* zeta = Child(tree.Top(), "zeta");
    QVERIFY(QDir(root).mkpath(QStringLiteral("zeta/sub")));
    // zeta was listed as a leaf, so its indicator is forced on to have something to click. The
    // serial changes before the click, so this expansion meets a different medium.
    zeta->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    tree.control.setCurrentItem(zeta);
    tree.serial = "uuid:another";
    const QRect rect = tree.control.visualItemRect(zeta);
    QTest::mouseClick(tree.control.viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() - tree.control.indentation() / 2, rect.center().y()));
    QTRY_COMPARE(tree.Top()->childCount(), 0);
    QVERIFY(!tree.Top()->isExpanded());
    QCOMPARE(tree.SelectedPath(), Std(root));
}

// alpha's only subdirectory is removed after alpha was listed with an indicator. Expanding finds
// nothing, so the item stays collapsed, has no children, and loses its indicator.
void DirectoryTreeTest::directoryWhoseLastSubdirectoryWentStaysCollapsed() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Fixed}});
    tree.Top()->setExpanded(true);
    QTreeWidgetItem* alpha = Child(tree.Top(), "alpha");
    QVERIFY(QDir(state.Path("tree/alpha")).rmdir(QStringLiteral("inner")));
    alpha->setExpanded(true);
    QVERIFY(!alpha->isExpanded());
    QCOMPARE(alpha->childCount(), 0);
    QVERIFY(!CDirectoryTreeCtrl::ShowsExpandIndicator(alpha));
}

// SelectPath expands root and alpha on the way to inner. Collapsing an ancestor of the selection
// moves the selection to that collapsed item, first alpha and then root.
void DirectoryTreeTest::collapseMovesTheSelectionUp() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Fixed}});
    QVERIFY(tree.control.SelectPath(Std(root + "/alpha/inner"), true));
    Child(tree.Top(), "alpha")->setExpanded(false);
    QCOMPARE(tree.SelectedPath(), Std(root + "/alpha"));
    tree.Top()->setExpanded(false);
    QCOMPARE(tree.SelectedPath(), Std(root));
}

void DirectoryTreeTest::itemPaths() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    // The three top levels are "/", root with a trailing "/", and root without one. Child paths
    // must come out with exactly one separator in each case: "/name", never "//name".
    Tree tree({{"/", VolumeKind::Fixed}, {Std(root) + "/", VolumeKind::Fixed}, {Std(root), VolumeKind::Fixed}});
    QCOMPARE(tree.control.GetTreeItemPath(tree.Top(0)), std::string("/"));
    tree.Top(0)->setExpanded(true);
    QVERIFY(tree.Top(0)->childCount() > 0);
    const QString first = tree.Top(0)->child(0)->text(0);
    QCOMPARE(tree.control.GetTreeItemPath(tree.Top(0)->child(0)), "/" + Std(first));
    // No doubled "/" after a top level that ends with one, none at the end.
    tree.Top(1)->setExpanded(true);
    QCOMPARE(tree.control.GetTreeItemPath(Child(tree.Top(1), "alpha")), Std(root + "/alpha"));
    tree.Top(2)->setExpanded(true);
    QTreeWidgetItem* alpha = Child(tree.Top(2), "alpha");
    alpha->setExpanded(true);
    QCOMPARE(tree.control.GetTreeItemPath(Child(alpha, "inner")), Std(root + "/alpha/inner"));
    QCOMPARE(tree.control.GetTreeItemPath(nullptr), std::string());
}

// "expanded" holds the texts of expanded items in tree order. Only a top-level item's text is a
// full path, so only the first entry holds "<ROOT>". The rows show that matching is
// case-sensitive, does not follow links, refuses doubled separators and needs whole path
// components. A failing path still leaves open the levels it got through.
void DirectoryTreeTest::selectPath_data() {
    QTest::addColumn<QString>("path");  // below the fixture; "<ROOT>" stands for it
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("expanded");
    QTest::newRow("found") << "<ROOT>/alpha/inner" << true << "<ROOT>/alpha/inner" << QStringList{"<ROOT>", "alpha"};
    QTest::newRow("the volume itself") << "<ROOT>" << true << "<ROOT>" << QStringList{"<ROOT>"};
    QTest::newRow("trailing /") << "<ROOT>/alpha/" << true << "<ROOT>/alpha" << QStringList{"<ROOT>", "alpha"};
    QTest::newRow("hidden directory") << "<ROOT>/.hidden" << true << "<ROOT>/.hidden" << QStringList{"<ROOT>"};
    QTest::newRow("not found") << "<ROOT>/missing" << false << "" << QStringList{"<ROOT>"};
    QTest::newRow("found in part") << "<ROOT>/alpha/missing" << false << "" << QStringList{"<ROOT>", "alpha"};
    QTest::newRow("below a leaf") << "<ROOT>/gamma/x" << false << "" << QStringList{"<ROOT>"};
    QTest::newRow("other case") << "<ROOT>/ALPHA" << false << "" << QStringList{"<ROOT>"};
    QTest::newRow("a file") << "<ROOT>/file.txt" << false << "" << QStringList{"<ROOT>"};
    QTest::newRow("through a link") << "<ROOT>/link/inner" << false << "" << QStringList{"<ROOT>"};
    QTest::newRow("doubled /") << "<ROOT>//alpha" << false << "" << QStringList{"<ROOT>"};
    QTest::newRow("volume name as a prefix") << "<ROOT>x/alpha" << false << "" << QStringList{};
    QTest::newRow("outside every volume") << "/elsewhere" << false << "" << QStringList{};
    QTest::newRow("empty") << "" << false << "" << QStringList{};
}

void DirectoryTreeTest::selectPath() {
    QFETCH(QString, path);
    QFETCH(bool, found);
    QFETCH(QString, selected);
    QFETCH(QStringList, expanded);
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Fixed}});
    path.replace(QStringLiteral("<ROOT>"), root);
    selected.replace(QStringLiteral("<ROOT>"), root);
    QCOMPARE(tree.control.SelectPath(Std(path), true), found);
    QCOMPARE(QString::fromStdString(tree.SelectedPath()), selected);
    QStringList open;
    for (QTreeWidgetItemIterator it(&tree.control); *it; ++it) {
        if ((*it)->isExpanded()) open << (*it)->text(0);
    }
    // Only the first entry is replaced, because child items show just their own name.
    if (!expanded.isEmpty()) expanded[0].replace(QStringLiteral("<ROOT>"), root);
    QCOMPARE(open, expanded);
    // Without "select" the path is opened but nothing chosen.
    if (found) {
        tree.control.clearSelection();
        QVERIFY(tree.control.SelectPath(Std(path), false));
        QVERIFY(tree.control.selectedItems().isEmpty());
    }
}

// root/alpha is also a top-level volume. Selecting root/alpha/inner must go through that longer
// match, index 1, and leave the root volume collapsed.
void DirectoryTreeTest::selectPathFromTheLongestTopLevel() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Fixed}, {Std(root + "/alpha"), VolumeKind::Removable}});
    QVERIFY(tree.control.SelectPath(Std(root + "/alpha/inner"), true));
    QCOMPARE(tree.control.selectedItems().value(0)->parent(), tree.Top(1));
    QVERIFY(!tree.Top(0)->isExpanded());
    QCOMPARE(tree.SelectedPath(), Std(root + "/alpha/inner"));
}

void DirectoryTreeTest::nameThatIsNotUtf8KeepsItsBytes() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    // The name ends in byte 0xE9, which alone is not valid UTF-8. The test checks that the path
    // survives SelectPath and GetTreeItemPath byte for byte.
    const std::string latin1 = Std(root) + "/caf\xe9";
    QVERIFY(::mkdir(latin1.c_str(), 0755) == 0);
    // The temporary folder's own clean-up cannot name it.
    struct RemoveOnExit {
        std::string Path;
        // cleanup is declared after state, so it is destroyed first, and the directory is gone
        // before the temporary folder is removed.
        ~RemoveOnExit() { ::rmdir(Path.c_str()); }
    } cleanup{latin1};
    Tree tree({{Std(root), VolumeKind::Fixed}});
    QVERIFY(tree.control.SelectPath(latin1, true));
    QCOMPARE(tree.SelectedPath(), latin1);
    QVERIFY(tree.control.selectedItems().value(0)->text(0).startsWith(QStringLiteral("caf")));
}

// On a removable drive a changed serial discards the whole listing. The drive collapses, loses its
// children and takes the selection, and the next expansion reads the new medium. With no serial at
// all, expansion and SelectPath are refused until a serial is back.
void DirectoryTreeTest::mediumChangeCollapsesTheDrive() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Removable}});
    QTreeWidgetItem* drive = tree.Top();
    QVERIFY(CDirectoryTreeCtrl::ShowsExpandIndicator(drive));
    QVERIFY(tree.control.SelectPath(Std(root + "/alpha"), true));
    // The five children are .hidden, alpha, Beta, gamma and zeta; the file and the link are not
    // listed.
    QCOMPARE(drive->childCount(), 5);

    // Another medium: expanding anything below throws the old one's items away.
    tree.serial = "uuid:two";
    // SelectPath already expanded alpha, so it is collapsed first to make the following
    // setExpanded(true) a real expansion that triggers the medium check.
    Child(drive, "alpha")->setExpanded(false);
    Child(drive, "alpha")->setExpanded(true);
    QVERIFY(!drive->isExpanded());
    QCOMPARE(drive->childCount(), 0);
    QVERIFY(CDirectoryTreeCtrl::ShowsExpandIndicator(drive));
    QCOMPARE(tree.SelectedPath(), Std(root));
    // The new medium is read at the next try.
    drive->setExpanded(true);
    QCOMPARE(drive->childCount(), 5);

    // No medium: refused, and again until one is there.
    drive->setExpanded(false);
    tree.serial.reset();
    drive->setExpanded(true);
    QVERIFY(!drive->isExpanded());
    QVERIFY(!tree.control.SelectPath(Std(root + "/alpha"), true));
    tree.serial = "uuid:three";
    QVERIFY(tree.control.SelectPath(Std(root + "/alpha"), true));
}

void DirectoryTreeTest::opticalSerialIsReadWhenListed() {
    guitest::CleanState state;
    const QString root = MakeFixture(state);
    Tree tree({{Std(root), VolumeKind::Optical}});
    // The serial seen when listed is the disc's; another one is a change.
    tree.serial = "uuid:other disc";
    // This first expansion sees a serial that differs from the one recorded when the drive was
    // listed. It is treated as a medium change and refused. The second try uses the newly seen
    // serial and succeeds.
    tree.Top()->setExpanded(true);
    QVERIFY(!tree.Top()->isExpanded());
    tree.Top()->setExpanded(true);
    QVERIFY(tree.Top()->isExpanded());
    QCOMPARE(tree.Top()->childCount(), 5);
}

void DirectoryTreeTest::gioMountGetsTheAddressAsOneArgument() {
    guitest::CleanState state;
    const QString args = state.Path(QStringLiteral("args"));
    // The script writes each argument on its own line to the args file. The address contains ";",
    // quotes and "$(…)", so if any shell interpreted it, the pwned file would be created. The
    // exact argument list "mount", "--", address is checked as well.
    const QString gio =
        WriteScript(state, QStringLiteral("gio"), "for a in \"$@\"; do echo \"$a\"; done > '" + args.toUtf8() + "'\n");
    const QString pwned = state.Path(QStringLiteral("pwned"));
    const QString address = QStringLiteral("smb://server/share; touch '%1' $(touch '%1')").arg(pwned);
    const NetworkMountResult result = RunGioMount(gio, address, QString(), QString());
    QVERIFY(result.Mounted);
    QVERIFY(result.ErrorText.isEmpty());
    QCOMPARE(QString::fromUtf8(guitest::ReadAll(args)), QStringLiteral("mount\n--\n") + address + "\n");
    QVERIFY(!QFile::exists(pwned));

    // A program path that does not exist yields Mounted false and a non-empty error text.
    const NetworkMountResult missing = RunGioMount(state.Path(QStringLiteral("no-such-gio")), address, {}, {});
    QVERIFY(!missing.Mounted);
    QVERIFY(!missing.ErrorText.isEmpty());
}

// RunGioMount is expected to answer the User and Password prompts with the given user and password
// and the Domain prompt with an empty line, hence "bob||s3cret pass". The repeated-password loop
// ends only when read fails, so the password must be written once and the input then closed. When
// gio exits without a message, the error is built from the address and the exit status.
void DirectoryTreeTest::gioQuestionsAreAnsweredOnce_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("mounted");
    QTest::addColumn<QString>("text");  // the answers written down, or the error shown
    QTest::newRow("user, domain and password")
        << QByteArray("printf 'User [anna]: '; read u; printf 'Domain [WORKGROUP]: '; read d;"
                      " printf 'Password: '; read p; echo \"$u|$d|$p\" > answers\n")
        << true << "bob||s3cret pass";
    QTest::newRow("wrong password asked again: given up")
        << QByteArray("while :; do printf 'Password: '; read p || { echo 'gio: smb://nas/: Password dialog "
                      "cancelled' >&2; exit 1; }; done\n")
        << false << "gio: smb://nas/: Password dialog cancelled";
    QTest::newRow("any other question is declined")
        << QByteArray("printf 'Can'\\''t verify the identity of nas.\\n[1] Log In Anyway\\n[2] Cancel\\nChoice: ';"
                      " read c || { echo 'gio: sftp://nas/: Login dialog cancelled' >&2; exit 1; }\n")
        << false << "gio: sftp://nas/: Login dialog cancelled";
    QTest::newRow("failure with its message")
        << QByteArray("echo 'gio: smb://nas/x: Failed to mount Windows share: No such file or directory' >&2; exit 2\n")
        << false << "gio: smb://nas/x: Failed to mount Windows share: No such file or directory";
    QTest::newRow("failure without a message") << QByteArray("exit 3\n") << false
                                               << "gio mount smb://nas/ ended with status 3.";
}

void DirectoryTreeTest::gioQuestionsAreAnsweredOnce() {
    QFETCH(QByteArray, script);
    QFETCH(bool, mounted);
    QFETCH(QString, text);
    guitest::CleanState state;
    // The script changes into the temporary folder first, so the answers file it writes lands
    // where the test reads it. The extra argument gives the run a longer limit.
    const QString gio = WriteScript(state, QStringLiteral("gio"), "cd '" + state.Path(QString()).toUtf8() + "'\n" + script);
    const NetworkMountResult result = RunGioMount(gio, QStringLiteral("smb://nas/"), QStringLiteral("bob"),
                                                  QStringLiteral("s3cret pass"), 20000);
    QCOMPARE(result.Mounted, mounted);
    if (mounted) {
        // The answers are trimmed to drop the newline that echo adds.
        QCOMPARE(QString::fromUtf8(guitest::ReadAll(state.Path(QStringLiteral("answers")))).trimmed(), text);
    } else {
        QCOMPARE(result.ErrorText, text);
    }
}

void DirectoryTreeTest::networkConnectShowsErrorsAndNothingWhenCancelled() {
    guitest::CleanState state;
    QWidget owner;
    QString details;
    // Fills in and accepts the connect dialog, and answers any other modal with OK. It keeps the
    // message box's detailed text, which must be gio's stderr output.
    const auto fillAndConnect = [&details](QWidget* modal) {
        if (auto* dialog = qobject_cast<CNetworkConnectDlg*>(modal)) {
            dialog->AddressBox()->setText(QStringLiteral("smb://nas/music"));
            dialog->accept();
        } else {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) details = box->detailedText();
            ModalAnswerer::Press(QMessageBox::Ok)(modal);
        }
    };
    // Each case points ConnectNetworkLocation at a different script through SetGioProgram: one
    // that succeeds, one that fails with a message, and a path that does not exist.
    SetGioProgram(WriteScript(state, QStringLiteral("ok-gio"), "exit 0\n"));
    {
        ModalAnswerer answerer(fillAndConnect);
        QVERIFY(ConnectNetworkLocation(&owner));
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Connect to Network Location")});
    }
    SetGioProgram(WriteScript(state, QStringLiteral("bad-gio"), "echo 'gio: smb://nas/music: Connection refused' >&2; exit 2\n"));
    {
        ModalAnswerer answerer(fillAndConnect);
        QVERIFY(!ConnectNetworkLocation(&owner));
        QCOMPARE(answerer.Seen(), (QStringList{QStringLiteral("Connect to Network Location"),
                                               QStringLiteral("Quillory could not connect to smb://nas/music.")}));
        QCOMPARE(details, QStringLiteral("gio: smb://nas/music: Connection refused"));
    }
    {
        // Cancelled: no message, nothing run.
        ModalAnswerer answerer(ModalAnswerer::Press(QMessageBox::Cancel));
        QVERIFY(!ConnectNetworkLocation(&owner));
        QCOMPARE(answerer.Seen(), QStringList{QStringLiteral("Connect to Network Location")});
    }
    {
        // Without gio the user learns what is missing.
        SetGioProgram(state.Path(QStringLiteral("missing-gio")));
        ModalAnswerer answerer(fillAndConnect);
        QVERIFY(!ConnectNetworkLocation(&owner));
        // A missing program still produces a second modal after the dialog, telling the user what
        // is missing.
        QCOMPARE(answerer.Seen().size(), 2);
    }
    // Sets the program back to an empty path, so this test's scripts are not used after it ends.
    SetGioProgram({});
}

QTEST_MAIN(DirectoryTreeTest)
#include "directory_tree_test.moc"

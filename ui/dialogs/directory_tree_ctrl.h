// The directory tree of the report options dialogs: the volumes at the top level,
// a directory's subdirectories read from disk only when it is expanded and thrown
// away when it is collapsed, so that every expansion shows the disk as it is.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs/directory_tree_fs.h"

namespace quillory::ui {

class CDirectoryTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    // Where the tree gets its volumes and media serials; tests give their own.
    struct VolumeSource {
        std::function<std::vector<TopLevelVolume>()> TopLevel = SystemTopLevelVolumes;
        std::function<std::optional<std::string>(const std::string& mountPoint)> Serial = VolumeSerial;
    };

    explicit CDirectoryTreeCtrl(QWidget* parent = nullptr);
    void SetVolumeSource(VolumeSource source) { source_ = std::move(source); }
    // The source of trees created from now on (the dialogs make their own tree);
    // a default-constructed source is the running system.
    static void SetDefaultVolumeSource(VolumeSource source);

    // Adds one top-level item per volume; returns how many.
    int FillDrives();
    // The full path of an item: its top-level path and the names below it joined
    // with "/". Names are kept as the bytes the disk gave, so a name that is not
    // valid UTF-8 still leads back to its directory.
    std::string GetTreeItemPath(const QTreeWidgetItem* item) const;
    // Expands the tree along path, starting from the top-level item with the
    // longest matching path (names compared exactly), and selects the last item
    // when select is set. False, with nothing selected, when some part is missing.
    bool SelectPath(const std::string& path, bool select);

    static bool IsTopLevel(const QTreeWidgetItem* item) { return item && !item->parent(); }
    static VolumeKind KindOf(const QTreeWidgetItem* topLevelItem);
    // Whether the item offers to be expanded (it has, or may have, subdirectories).
    static bool ShowsExpandIndicator(const QTreeWidgetItem* item);

    static QIcon VolumeIcon(VolumeKind kind);
    // The closed folder, with the open one as its selected form.
    static QIcon DirectoryIcon();

protected:
    // Expansions by key or click may remove items: see OnItemExpanded.
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;  // clicks arrive through the viewport

private:
    enum class Expansion { Expanded, Refused, Removed, MediumChanged };

    // Whether expanding item may remove items: it vanished, or its volume's medium
    // can change.
    bool ExpansionMayRemove(QTreeWidgetItem* item) const;

    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);
    // Expands item through the handlers above and tells what became of it.
    Expansion Expand(QTreeWidgetItem* item);
    bool MediumChanged(QTreeWidgetItem* topLevelItem);
    int Populate(QTreeWidgetItem* item, const std::string& path);
    void SetExpandedQuietly(QTreeWidgetItem* item, bool expanded);
    void SelectInsteadOfDescendant(QTreeWidgetItem* item);

    VolumeSource source_;
    bool adjusting_ = false;
    int inputDepth_ = 0;  // inside the view's own handling of a key or click
    Expansion lastExpansion_ = Expansion::Expanded;
};

}  // namespace quillory::ui

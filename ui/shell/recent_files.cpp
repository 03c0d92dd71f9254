/*
 * Keeps up to four recent report paths, newest first, loaded from and saved to one profile group
 * with one-based keys; changed_ marks an Add or Remove since the last Load.
 */
#include "ui/shell/recent_files.h"

#include <QFileInfo>

namespace quillory::ui {

namespace {
const QString kGroup = QStringLiteral("Recent File List");
QString EntryKey(int i) { return QStringLiteral("File%1").arg(i + 1); }
}  // namespace

void RecentFiles::Load(QSettings& profile) {
    entries_.clear();
    profile.beginGroup(kGroup);
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString path = profile.value(EntryKey(i)).toString();
        // Empty or missing keys are skipped, so gaps close up.
        if (!path.isEmpty()) entries_.append(path);
    }
    profile.endGroup();
    changed_ = false;
}

void RecentFiles::Save(QSettings& profile) const {
    // Clearing the group first drops keys beyond the current count.
    profile.remove(kGroup);
    profile.beginGroup(kGroup);
    for (int i = 0; i < entries_.size(); ++i) profile.setValue(EntryKey(i), entries_[i]);
    profile.endGroup();
    profile.sync();
}

void RecentFiles::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Add matches by absolute path, while Remove matches the path exactly as given.
    entries_.removeAll(absolute);
    entries_.prepend(absolute);
    while (entries_.size() > kMaxEntries) entries_.removeLast();
    changed_ = true;
}

void RecentFiles::Remove(const QString& path) {
    if (entries_.removeAll(path) > 0) changed_ = true;
}

}  // namespace quillory::ui

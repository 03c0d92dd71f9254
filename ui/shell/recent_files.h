// The four most recently opened or saved report files, kept in the profile.
#pragma once

#include <QSettings>
#include <QStringList>

namespace quillory::ui {

class RecentFiles {
public:
    static constexpr int kMaxEntries = 4;

    void Load(QSettings& profile);
    // Rewrites the list's group: "Recent File List" / "File1".."File4".
    void Save(QSettings& profile) const;

    // Puts path first, dropping an older entry of the same file and the oldest
    // beyond four.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Entries() const { return entries_; }
    bool Changed() const { return changed_; }

private:
    QStringList entries_;
    bool changed_ = false;
};

}  // namespace quillory::ui

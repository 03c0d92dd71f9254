// "Edit File Types": the user's list of file types for the File Listing. The
// dialog edits its own copy; OK saves it to the profile and rebuilds FileTypes().
#pragma once

#include <QDialog>
#include <QSettings>
#include <vector>

#include "ui/dialogs/file_types.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quillory::ui {

// Order of the sorted lists: alphabetical without regard to case.
bool FileTypeTextLess(const QString& a, const QString& b);

class CEditFileTypesDlg : public QDialog {
    Q_OBJECT

public:
    explicit CEditFileTypesDlg(QSettings& profile, QWidget* parent = nullptr);

    QLineEdit* TypeBox() const { return typeBox_; }
    QLineEdit* ExtensionsBox() const { return extensionsBox_; }
    QListWidget* List() const { return list_; }
    QPushButton* AddButton() const { return addButton_; }
    QPushButton* UpdateButton() const { return updateButton_; }
    QPushButton* RemoveButton() const { return removeButton_; }
    QPushButton* ResetButton() const { return resetButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // The working list in list order.
    FileTypeList WorkingList() const;

    void accept() override;

private:
    struct Working {
        int Id;
        FileTypeEntry Entry;
    };

    void OnSelectionChanged();
    void OnAdd();
    void OnUpdate();
    void OnRemove();
    void OnReset();
    void Fill(const std::string& listText);
    // Shows entry in the sorted list; FileType follows the line added last.
    QListWidgetItem* AddLine(const Working& working);
    QListWidgetItem* SelectedLine() const;
    Working* EntryOf(const QListWidgetItem* line);
    // Trims both texts; false (after its message) when one is blank or holds a
    // character the list text cannot carry.
    bool CheckFields(QString& type, QString& extensions);
    void SelectQuietly(QListWidgetItem* line);
    void ShowMessage(const QString& text);

    QSettings& profile_;
    std::vector<Working> working_;
    int nextId_ = 0;
    bool quiet_ = false;
    QLineEdit* typeBox_;
    QLineEdit* extensionsBox_;
    QListWidget* list_;
    QPushButton* addButton_;
    QPushButton* updateButton_;
    QPushButton* removeButton_;
    QPushButton* resetButton_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace quillory::ui

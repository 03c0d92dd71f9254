// What the report options dialogs share: the directory tree with its path box
// and "Network..." button, the output, sort and show controls, the rules that tie
// them together, the output-field check and the profile write on OK.
#pragma once

#include <QDialog>
#include <QSettings>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/report_options.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;
class QVBoxLayout;

namespace quillory::ui {

class CDirectoryTreeCtrl;

// The path as it fits the path box: unchanged when it fits; otherwise the parts in
// front of the last name are dropped one by one from the right and shown as
// "/..." ("/home/anna/.../2024"); when no part is left the front becomes a single
// blank (" /.../2024") and that is shown whatever its width.
QString CompactPath(const QString& path, const std::function<bool(const QString&)>& fits);

class COptionsDlgBase : public QDialog {
    Q_OBJECT

public:
    ReportKind Kind() const { return kind_; }
    CDirectoryTreeCtrl* Tree() const { return tree_; }
    QLineEdit* PathBox() const { return pathBox_; }
    QPushButton* NetworkButton() const { return networkButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QPushButton* SaveBatchButton() const { return saveBatchButton_; }
    // The dialog's controls; null where its kind has none.
    QCheckBox* OutputBox(OutputField field) const;
    QButtonGroup* FormatGroup() const { return formatGroup_; }  // ids: ReportFormat
    QButtonGroup* SortByGroup() const { return sortByGroup_; }  // ids: the kind's sort key
    QButtonGroup* SortOrderGroup() const { return sortOrderGroup_; }  // ids: SortOrder
    QCheckBox* HiddenBox() const { return hiddenBox_; }
    QCheckBox* SystemBox() const { return systemBox_; }
    QCheckBox* DirectoriesBox() const { return directoriesBox_; }
    QCheckBox* SubdirectoriesBox() const { return subdirectoriesBox_; }
    // General choices of the walk, the same in every kind's dialog.
    QCheckBox* StayOnFileSystemBox() const { return stayOnFileSystemBox_; }
    QCheckBox* HardLinksOnceBox() const { return hardLinksOnceBox_; }

    // OK: the output-field check, the kind's own checks, then the options are
    // stored in the record the dialog edits and the kind's profile keys written.
    void accept() override;

protected:
    // options: the record the dialog shows and, on OK, changes.
    COptionsDlgBase(ReportKind kind, ReportOptions& options, QSettings& profile, QWidget* parent,
                    const QString& caption, const QString& prompt);

    // The record the dialog edits.
    ReportOptions& Edited() const { return options_; }

    // The show boxes a file report has.
    enum class ShowBoxes { None, HiddenAndSystem, WithDirectories };
    // The six groups of the four file reports, in the layout they share: format,
    // show (where the kind has it) and subdirectories; output; sort by and order.
    QGridLayout* MakeFileReportGroups(ShowBoxes show);

    // Builders of the shared groups, each filled from the kind's options.
    QGroupBox* MakeFormatGroup();
    QGroupBox* MakeShowGroup(bool withDirectories);
    QGroupBox* MakeSubdirectoriesGroup();
    // Output check boxes in columns; the compression boxes go under their label
    // at the end of the last column.
    QGroupBox* MakeOutputGroup(const std::vector<std::vector<OutputField>>& columns);
    // The eight sort buttons of the file reports, tied to their output columns.
    QGroupBox* MakeFileSortByGroup();
    QGroupBox* MakeSortOrderGroup();
    // Places the kind's groups: options at the right, extra controls under the tree.
    void SetOptionsLayout(QGridLayout* options, QWidget* belowTree = nullptr);
    // The last step of a kind's constructor: fills the tree and selects the base
    // directory, then the Owner rule and the sort-radio rule.
    void Initialise();

    // Whether OK needs an output field checked; Growth's columns are fixed, its
    // output boxes only add to them.
    virtual bool NeedsOutputField() const { return true; }
    // A kind's checks after the output-field check; false keeps the dialog open.
    virtual bool CheckFurther() { return true; }
    // Stores every option of the kind from the controls into the kind's record of into.
    virtual void StoreOptions(ReportOptions& into) = 0;
    // The fields of every kind, from the controls that exist (but the output fields:
    // the base stores those after StoreOptions).
    void StoreCommonOptions(CommonReportOptions& options) const;

    QRadioButton* AddRadio(QButtonGroup* group, int id, const QString& text, const QString& whatsThis);
    QCheckBox* AddCheck(const QString& text, const QString& whatsThis);
    static void CheckButton(QButtonGroup* group, int id);
    // A message with only an OK button; the dialog stays open.
    void Refuse(const QString& message);

    QSettings& profile_;
    // The kind's "Sort By" buttons; MakeFileSortByGroup makes the file reports' one.
    QButtonGroup* sortByGroup_ = nullptr;

private:
    void OnTreeSelectionChanged(QTreeWidgetItem* current);
    void ShowPath();
    // A path typed into the path box: the tree follows it when it names a directory
    // it can show; OK refuses one that is not an existing directory.
    QString TypedPath() const;
    void FollowTypedPath();
    bool CheckTypedPath();
    void ApplySortRadioRule();
    void OnNetwork();
    // The checks of OK, with their messages; false keeps the dialog as it is.
    bool CheckOptions();
    // Writes what OK would store as a settings file; the options stay unchanged.
    void OnSaveAsBatchFile();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QGroupBox* MakeDiskUsageGroup();
    void StoreWalkOptions(GeneralOptions& general) const;
    // The flags of the output boxes into the kind's record of into.
    void StoreOutputFields(ReportOptions& into) const;
    void ShowControlHelp();

    ReportKind kind_;
    ReportOptions& options_;
    CommonReportOptions& common_;
    CDirectoryTreeCtrl* tree_;
    QLineEdit* pathBox_;
    QString fullPath_;
    // The path box holds what the user typed, not the tree's choice.
    bool pathEdited_ = false;
    QPushButton* networkButton_;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveBatchButton_ = nullptr;
    QGridLayout* frame_;
    QVBoxLayout* treeColumn_;
    std::map<OutputField, QCheckBox*> outputs_;
    QButtonGroup* formatGroup_ = nullptr;
    QButtonGroup* sortOrderGroup_ = nullptr;
    QCheckBox* hiddenBox_ = nullptr;
    QCheckBox* systemBox_ = nullptr;
    QCheckBox* directoriesBox_ = nullptr;
    QCheckBox* subdirectoriesBox_ = nullptr;
    QCheckBox* stayOnFileSystemBox_ = nullptr;
    QCheckBox* hardLinksOnceBox_ = nullptr;
    bool fileSortRule_ = false;
};

}  // namespace quillory::ui

/*
 * Edits a working copy of the File Listing's file-type list and commits it only when OK is
 * pressed. Each entry sits in working_ under a fresh integer id, and its line in the sorted
 * QListWidget carries the same id, so EntryOf can find the entry whatever order sorting gives the
 * lines. Add, Update and Remove change working_ and the lines together. Every change the code
 * makes to the list raises quiet_, so OnSelectionChanged reacts only to the user. accept turns
 * working_ back into list text, writes the profile and re-parses FileTypes().
 */
#include "ui/dialogs/edit_file_types_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <algorithm>

#include "core/globals.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/dialog_keyboard.h"
#include "ui/common/help_window.h"
#include "ui/common/settings_store.h"

namespace quillory::ui {

namespace {

// Each line stores its entry's Working::Id under this role. Sorting moves lines around, so a row
// number cannot link a line to its entry.
constexpr int kEntryIdRole = Qt::UserRole;

// Lines sort without regard to case, as the File Listing's combo box does.
class FileTypeLine : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // QListWidget calls this operator when sorting is enabled, so lines are ordered by
    // FileTypeTextLess instead of the default case-sensitive comparison.
    bool operator<(const QListWidgetItem& other) const override { return FileTypeTextLess(text(), other.text()); }
};

QString FromStd(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "," and ";" are the separators that ParseFileTypes splits the list text at, so a field holding
// either would come back as different entries after saving.
bool HasForbiddenCharacter(const QString& text) {
    for (QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"') ||
            c == QLatin1Char('(') || c == QLatin1Char(')'))
            return true;
    }
    return false;
}

}  // namespace

// The case-folded comparison decides first. Plain comparison breaks ties only between texts that
// differ just in case, so the order stays fixed: "ABC" sorts before "abc" because 'A' (65)
// precedes 'a' (97).
bool FileTypeTextLess(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

CEditFileTypesDlg::CEditFileTypesDlg(QSettings& profile, QWidget* parent) : QDialog(parent, DialogFrame()), profile_(profile) {
    setObjectName(QStringLiteral("EditFileTypesDlg"));
    setWindowTitle(QStringLiteral("Edit File Types"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    auto* heading = new QLabel(QStringLiteral("Customize the file types available in the\n"
                                              "\"List Files of Type\" combo box..."));
    heading->setAlignment(Qt::AlignCenter);
    typeBox_ = new QLineEdit;
    typeBox_->setWhatsThis(tr("The name of the file type as the list shows it, for example Web pages."));
    extensionsBox_ = new QLineEdit;
    extensionsBox_->setWhatsThis(tr("One or more extensions without a dot, separated by blanks, for example "
                                    "htm html. An asterisk (*) stands for every extension."));
    list_ = new QListWidget;
    list_->setSortingEnabled(true);
    list_->setMinimumSize(240, 230);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWhatsThis(tr("The file types offered by the File Listing. Select one to change or remove it."));
    connect(list_, &QListWidget::itemSelectionChanged, this, &CEditFileTypesDlg::OnSelectionChanged);

    addButton_ = new QPushButton(QStringLiteral("Add"));
    addButton_->setWhatsThis(tr("Adds a file type with the name and extensions above."));
    updateButton_ = new QPushButton(QStringLiteral("Update"));
    updateButton_->setWhatsThis(tr("Gives the selected file type the name and extensions above."));
    removeButton_ = new QPushButton(QStringLiteral("Remove"));
    removeButton_->setWhatsThis(tr("Removes the selected file type."));
    resetButton_ = new QPushButton(QStringLiteral("Reset to Defaults"));
    resetButton_->setWhatsThis(tr("Replaces the list with the file types Quillory comes with. Nothing is saved "
                                  "until you press OK."));
    okButton_ = new QPushButton(QStringLiteral("OK"));
    okButton_->setWhatsThis(tr("Saves the list and offers it in the File Listing."));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"));
    cancelButton_->setWhatsThis(tr("Closes the dialog and keeps the list as it was."));
    // Enter cancels: a slip of the key must not save a half-edited list.
    for (QPushButton* button : {addButton_, updateButton_, removeButton_, resetButton_, okButton_}) {
        // A button in a dialog that has autoDefault acts as the default while it has focus.
        // Turning that off keeps Enter on Cancel even after the user tabs to Add or OK.
        button->setAutoDefault(false);
    }
    cancelButton_->setDefault(true);
    connect(addButton_, &QPushButton::clicked, this, &CEditFileTypesDlg::OnAdd);
    connect(updateButton_, &QPushButton::clicked, this, &CEditFileTypesDlg::OnUpdate);
    connect(removeButton_, &QPushButton::clicked, this, &CEditFileTypesDlg::OnRemove);
    connect(resetButton_, &QPushButton::clicked, this, &CEditFileTypesDlg::OnReset);
    // OK goes through the overridden accept, which saves; reject only closes, so working_ is
    // dropped.
    connect(okButton_, &QPushButton::clicked, this, &CEditFileTypesDlg::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &CEditFileTypesDlg::reject);

    AddWhatsThisKey(this);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // The help key shows the focused widget's What's This text at the widget's centre. A widget
    // without such text gets nothing.
    connect(help, &QShortcut::activated, this, [this] {
        if (QWidget* widget = focusWidget(); widget && !widget->whatsThis().isEmpty())
            QWhatsThis::showText(widget->mapToGlobal(widget->rect().center()), widget->whatsThis(), widget);
    });

    auto* fields = new QGridLayout;
    auto* typeLabel = new QLabel(QStringLiteral("Type:"));
    typeLabel->setBuddy(typeBox_);
    auto* extensionsLabel = new QLabel(QStringLiteral("Extension(s):"));
    extensionsLabel->setBuddy(extensionsBox_);
    fields->addWidget(typeLabel, 0, 0);
    fields->addWidget(typeBox_, 0, 1);
    fields->addWidget(extensionsLabel, 1, 0);
    fields->addWidget(extensionsBox_, 1, 1);

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {addButton_, updateButton_, removeButton_, resetButton_}) side->addWidget(button);
    side->addStretch();
    side->addWidget(okButton_);
    side->addWidget(cancelButton_);
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(fields);
    layout->addLayout(body, 1);
    SetUpDialogKeyboard(this);

    // The working copy starts from the list text stored in the options, not from FileTypes().
    Fill(Options().FileListing.Filetypes);
}

// Copies entries in working_ order, not in the list's sorted order. That is the parse order after
// Fill, with added entries at the end and updated entries kept in place.
FileTypeList CEditFileTypesDlg::WorkingList() const {
    FileTypeList list;
    for (const Working& working : working_) list.push_back(working.Entry);
    return list;
}

void CEditFileTypesDlg::Fill(const std::string& listText) {
    FileTypeList parsed;
    ParseFileTypes(listText, parsed);
    working_.clear();
    // nextId_ is never reset, so ids stay unique for the dialog's whole life, even across Reset.
    for (FileTypeEntry& entry : parsed) working_.push_back({nextId_++, std::move(entry)});
    // clear() can emit itemSelectionChanged when it drops a selection. quiet_ keeps
    // OnSelectionChanged from warning "No item selected" then.
    quiet_ = true;
    list_->clear();
    quiet_ = false;
    // Lines are added in working_ order, so after the loop FileType holds the text of the last
    // entry in working_.
    for (const Working& working : working_) AddLine(working);
}

QListWidgetItem* CEditFileTypesDlg::AddLine(const Working& working) {
    const std::string text = FileTypeComboText(working.Entry);
    auto* line = new FileTypeLine(FromStd(text));
    line->setData(kEntryIdRole, working.Id);
    quiet_ = true;
    list_->addItem(line);
    quiet_ = false;
    // FileType is overwritten for every line added, by Fill, Add and Update alike. CFileListingDlg
    // re-reads it to choose its combo entry after this dialog closes.
    Options().FileListing.FileType = text;
    return line;
}

QListWidgetItem* CEditFileTypesDlg::SelectedLine() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // The list is in single-selection mode, so there is at most one selected line; null when none
    // is selected.
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

CEditFileTypesDlg::Working* CEditFileTypesDlg::EntryOf(const QListWidgetItem* line) {
    // Linear search by the line's id. Null when no entry has that id, and callers then do nothing.
    const int id = line->data(kEntryIdRole).toInt();
    for (Working& working : working_) {
        if (working.Id == id) return &working;
    }
    return nullptr;
}

// setCurrentItem also selects the line in single-selection mode. quiet_ stops OnSelectionChanged
// from running, so the caller decides what the fields show.
void CEditFileTypesDlg::SelectQuietly(QListWidgetItem* line) {
    quiet_ = true;
    list_->setCurrentItem(line);
    quiet_ = false;
}

void CEditFileTypesDlg::ShowMessage(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Quillory"), text, QMessageBox::Ok);
}

void CEditFileTypesDlg::OnSelectionChanged() {
    // Only selections made by the user reach the code below. They copy the chosen entry into the
    // two boxes. A selection the user empties gets a warning instead.
    if (quiet_) return;
    QListWidgetItem* line = SelectedLine();
    if (!line) {
        ShowMessage(QStringLiteral("No item selected in the list box."));
        return;
    }
    if (const Working* working = EntryOf(line)) {
        typeBox_->setText(FromStd(working->Entry.TypeName));
        extensionsBox_->setText(FromStd(working->Entry.Extensions));
    }
}

bool CEditFileTypesDlg::CheckFields(QString& type, QString& extensions) {
    // The references let the trimming below write back into the caller's type and extensions.
    struct Field {
        QString& Text;
        QLineEdit* Box;
        const char* Name;
    };
    // Type is checked before Extension, and the first failure returns. A blank type together with
    // "htm,html" reports only "Type: cannot be blank." and focuses the type box.
    for (const Field& field : {Field{type, typeBox_, "Type"}, Field{extensions, extensionsBox_, "Extension"}}) {
        // The trimmed text is what gets stored: "  htm html " becomes "htm html", and the inner
        // blank stays as the separator between extensions.
        field.Text = field.Text.trimmed();
        QString message;
        if (field.Text.isEmpty()) {
            message = QStringLiteral("%1: cannot be blank.").arg(QLatin1String(field.Name));
        } else if (HasForbiddenCharacter(field.Text)) {
            message = QStringLiteral("%1: cannot contain . , ; \" ( or )").arg(QLatin1String(field.Name));
        }
        if (!message.isEmpty()) {
            ShowMessage(message);
            field.Box->setFocus();
            return false;
        }
    }
    return true;
}

void CEditFileTypesDlg::OnAdd() {
    QString type = typeBox_->text();
    QString extensions = extensionsBox_->text();
    if (!CheckFields(type, extensions)) return;
    // The entry is appended with a new id, so it comes last in WorkingList and in the saved text,
    // wherever sorting puts its line.
    working_.push_back({nextId_++, {type.toStdString(), extensions.toStdString()}});
    // The fields already show the new entry, so the line is selected without the selection
    // handler.
    SelectQuietly(AddLine(working_.back()));
}

void CEditFileTypesDlg::OnUpdate() {
    QString type = typeBox_->text();
    QString extensions = extensionsBox_->text();
    QListWidgetItem* line = SelectedLine();
    // The missing selection is reported before the fields are checked, so this message wins over a
    // blank-field message.
    if (!line) {
        ShowMessage(QStringLiteral("You must select an item before you can update it."));
        return;
    }
    if (!CheckFields(type, extensions)) return;
    Working* working = EntryOf(line);
    if (!working) return;
    // The entry keeps its id and its place in working_; only its line is replaced.
    working->Entry = {type.toStdString(), extensions.toStdString()};
    quiet_ = true;
    // The line is deleted and added again so that sorting places it by its new text. quiet_ hides
    // the selection change that deleting the selected line causes.
    delete line;
    quiet_ = false;
    SelectQuietly(AddLine(*working));
}

void CEditFileTypesDlg::OnRemove() {
    QListWidgetItem* line = SelectedLine();
    if (!line) {
        ShowMessage(QStringLiteral("You must select an item before you can remove it."));
        return;
    }
    // The row is taken before the delete, so the line that moves into this position can be
    // selected afterwards.
    const int row = list_->row(line);
    const int id = line->data(kEntryIdRole).toInt();
    // Erases every entry with this id; since ids are unique, that is the removed line's entry.
    working_.erase(std::remove_if(working_.begin(), working_.end(), [id](const Working& w) { return w.Id == id; }),
                   working_.end());
    quiet_ = true;
    delete line;
    quiet_ = false;
    if (list_->count() == 0) {
        // Nothing left to show.
        typeBox_->clear();
        extensionsBox_->clear();
        return;
    }
    // Selects the line that moved up into the removed row, or the new last line when the last line
    // was removed. With three lines, removing row 2 leaves two lines and selects row min(2, 1) =
    // 1.
    QListWidgetItem* next = list_->item(std::min(row, list_->count() - 1));
    SelectQuietly(next);
    // SelectQuietly bypasses OnSelectionChanged, so the fields are filled here.
    if (const Working* working = EntryOf(next)) {
        typeBox_->setText(FromStd(working->Entry.TypeName));
        extensionsBox_->setText(FromStd(working->Entry.Extensions));
    }
}

// Refills the working copy from the built-in list text. Ids keep counting, and the stored
// Filetypes stays as it was until accept.
void CEditFileTypesDlg::OnReset() { Fill(kDefaultFiletypes); }

void CEditFileTypesDlg::accept() {
    FileListingOptions& listing = Options().FileListing;
    // FileTypes() is then parsed from this same stored text, so the program's list matches what
    // was saved, in working_ order.
    listing.Filetypes = FileTypesText(WorkingList());
    WriteFiletypesProfile(profile_);
    ParseFileTypes(listing.Filetypes, FileTypes());
    QDialog::accept();
}

}  // namespace quillory::ui

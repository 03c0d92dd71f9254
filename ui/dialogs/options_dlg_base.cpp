/*
 * Provides the base for the report options dialogs. On the left sit a directory tree, a path box
 * and a Disk Usage group; on the right sits a column of option groups. A subclass builds those
 * groups with the Make*Group helpers, places them with SetOptionsLayout and then calls Initialise.
 * Each helper reads its starting state from this kind's options and keeps its controls in members,
 * and the Store* methods copy them back. OK and "Save as Batch File" both run CheckOptions first
 * (typed path, output fields, the subclass's CheckFurther). OK then stores into the live options
 * and writes the profile, while batch saving stores into a copy.
 */
#include "ui/dialogs/options_dlg_base.h"

#include "core/report_formats.h"

#include <QButtonGroup>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "core/globals.h"
#include "core/output_fields.h"
#include "core/report_formats.h"
#include "ui/dialogs/batch_file_export.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/dialog_keyboard.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/network_connect.h"
#include "ui/common/help_window.h"
#include "ui/common/settings_store.h"

namespace quillory::ui {

namespace {

bool IsCompression(OutputField field) {
    return field == OutputField::CompressedSize || field == OutputField::CompressionRatio;
}

// Sort-by captions and help texts in their on-screen order; MakeFileSortByGroup lays them out four
// to a column.
struct SortText {
    SortKey Key;
    const char* Text;
    const char* WhatsThis;
};

constexpr SortText kSortTexts[] = {
    {SortKey::Name, "Name", "Sorts the files by name."},
    {SortKey::Type, "Type", "Sorts the files by extension, and by name within one extension."},
    {SortKey::DateModified, "Date (Modified)", "Sorts the files by the time they were last changed."},
    {SortKey::Size, "Size", "Sorts the files by size."},
    {SortKey::DateCreated, "Date (Created)", "Sorts the files by the time they were created."},
    {SortKey::DateAccessed, "Date (Accessed)", "Sorts the files by the time they were last read."},
    {SortKey::Owner, "Owner", "Sorts the files by the name of their owner."},
    {SortKey::NotSorted, "(Not Sorted)", "Lists the files in the order the disk gives them; the quickest."},
};

// Each sort button that belongs to an output column, with that column.
struct SortPair {
    OutputField Field;
    SortKey Key;
};
// Name is listed twice because both the Name sort and the Type sort need the Name column;
// unchecking Name disables both radios.
constexpr SortPair kSortPairs[] = {
    {OutputField::Name, SortKey::Name},           {OutputField::Name, SortKey::Type},
    {OutputField::DateModified, SortKey::DateModified}, {OutputField::Size, SortKey::Size},
    {OutputField::DateCreated, SortKey::DateCreated},   {OutputField::DateAccessed, SortKey::DateAccessed},
    {OutputField::Owner, SortKey::Owner},
};

// The width the line edit shows text in.
int TextWidth(const QLineEdit* edit) {
    // The style is asked for the contents rectangle of a sunken, framed edit, so the width matches
    // what the style draws rather than the whole widget.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels free on each side of its text.
    return contents.width() - margins.left() - margins.right() - 4;
}

}  // namespace

// Shortens a path by replacing trailing directories of its head with "/...", keeping the final
// name, until fits accepts it. For "/home/user/projects/report/file" it tries
// "/home/user/projects/.../file", then "/home/user/.../file", then "/home/.../file". Last it
// yields " /.../file", which is returned whether it fits or not. A path with no slash comes back
// unchanged.
QString CompactPath(const QString& path, const std::function<bool(const QString&)>& fits) {
    if (fits(path)) return path;
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    if (last < 0) return path;
    const QString fullHead = path.left(last);
    const QString tail = path.mid(last);
    for (int parts = 1;; ++parts) {
        QString head = fullHead;
        bool lastCandidate = false;
        for (int i = 0; i < parts; ++i) {
            const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
            // A slash at index 0 or 1 means the head cannot lose another part, so the blank head
            // gives the shortest form and ends the loop.
            if (slash <= 1) {
                head = QStringLiteral(" ");
                lastCandidate = true;
                break;
            }
            head.truncate(slash);
        }
        const QString candidate = head + QStringLiteral("/...") + tail;
        if (lastCandidate || fits(candidate)) return candidate;
    }
}

COptionsDlgBase::COptionsDlgBase(ReportKind kind, ReportOptions& options, QSettings& profile, QWidget* parent,
                                 const QString& caption, const QString& prompt)
    : QDialog(parent, DialogFrame()), profile_(profile), kind_(kind), options_(options), common_(options.Common(kind)) {
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    tree_ = new CDirectoryTreeCtrl;
    tree_->setMinimumSize(250, 280);
    tree_->setWhatsThis(tr("Choose the directory to report on. Expand a folder to see its subdirectories; the "
                           "top level holds /, your home directory and the removable, CD/DVD, network and "
                           "RAM volumes."));
    pathBox_ = new QLineEdit;
    pathBox_->setObjectName(QStringLiteral("PathBox"));
    pathBox_->setAccessibleName(tr("Base directory"));
    pathBox_->setWhatsThis(tr("The directory the report starts from. Choose it in the tree or type its full path "
                              "here (names are completed as you type); the tree follows a typed path when you "
                              "press Return or leave the box."));
    // The filter lets eventFilter swap between the compacted and the full path on focus changes
    // and resizes.
    pathBox_->installEventFilter(this);
    auto* directories = new QFileSystemModel(pathBox_);
    // Only directories, hidden ones included, are offered as completions.
    directories->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    directories->setRootPath(QString());
    auto* completer = new QCompleter(directories, pathBox_);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    pathBox_->setCompleter(completer);
    // textEdited fires for user typing only, not for setText, so pathEdited_ marks text the user
    // changed and stops ShowPath from overwriting it.
    connect(pathBox_, &QLineEdit::textEdited, this, [this] { pathEdited_ = true; });
    connect(pathBox_, &QLineEdit::editingFinished, this, &COptionsDlgBase::FollowTypedPath);
    networkButton_ = new QPushButton(QStringLiteral("Network..."));
    networkButton_->setAutoDefault(false);
    networkButton_->setWhatsThis(
        tr("Connects a network location (a Windows share, an SFTP or NFS server) through GVfs and adds it to "
           "the top of the directory tree."));
    connect(networkButton_, &QPushButton::clicked, this, &COptionsDlgBase::OnNetwork);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
        // The first selected item is passed on, or null once the selection has been emptied.
        OnTreeSelectionChanged(selected.isEmpty() ? nullptr : selected.constFirst());
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    cancelButton_ = buttons->button(QDialogButtonBox::Cancel);
    okButton_->setDefault(true);
    okButton_->setWhatsThis(tr("Keeps these options and creates the report."));
    cancelButton_->setWhatsThis(tr("Closes the dialog without creating a report."));
    // OK goes through the overridden accept, which checks and stores the options before closing
    // the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlgBase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    saveBatchButton_ = buttons->addButton(QStringLiteral("Save as &Batch File..."), QDialogButtonBox::ActionRole);
    saveBatchButton_->setAutoDefault(false);
    saveBatchButton_->setWhatsThis(
        tr("Saves these options as a settings file, without making a report. \"quillory -run FILE\" then writes "
           "the same report with no window, for example from cron or a systemd timer."));
    connect(saveBatchButton_, &QPushButton::clicked, this, &COptionsDlgBase::OnSaveAsBatchFile);

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &COptionsDlgBase::ShowControlHelp);
    AddWhatsThisKey(this);

    // Column 0 holds the tree side and takes the spare width; column 1 is filled later by
    // SetOptionsLayout.
    frame_ = new QGridLayout;
    frame_->setColumnStretch(0, 1);
    treeColumn_ = new QVBoxLayout;
    treeColumn_->addWidget(tree_, 1);
    treeColumn_->addWidget(pathBox_);
    auto* networkRow = new QHBoxLayout;
    networkRow->addStretch();
    networkRow->addWidget(networkButton_);
    treeColumn_->addLayout(networkRow);
    treeColumn_->addWidget(MakeDiskUsageGroup());
    frame_->addLayout(treeColumn_, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt));
    layout->addLayout(frame_, 1);
    layout->addWidget(buttons);
}

QCheckBox* COptionsDlgBase::OutputBox(OutputField field) const {
    const auto found = outputs_.find(field);
    return found == outputs_.end() ? nullptr : found->second;
}

QRadioButton* COptionsDlgBase::AddRadio(QButtonGroup* group, int id, const QString& text, const QString& whatsThis) {
    auto* radio = new QRadioButton(text);
    radio->setWhatsThis(whatsThis);
    group->addButton(radio, id);
    return radio;
}

QCheckBox* COptionsDlgBase::AddCheck(const QString& text, const QString& whatsThis) {
    auto* box = new QCheckBox(text);
    box->setWhatsThis(whatsThis);
    return box;
}

void COptionsDlgBase::CheckButton(QButtonGroup* group, int id) {
    // A value outside the buttons (set by hand in the profile) checks none.
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // switched off for that one step.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

QGridLayout* COptionsDlgBase::MakeFileReportGroups(ShowBoxes show) {
    static const std::vector<std::vector<OutputField>> kColumns = {
        {OutputField::Name, OutputField::DateModified, OutputField::Size, OutputField::Attributes,
         OutputField::DateCreated, OutputField::DateAccessed},
        {OutputField::Owner, OutputField::ComputerName, OutputField::SequenceNo, OutputField::CompressedSize,
         OutputField::CompressionRatio},
    };
    // With a Show group the layout has three columns, otherwise two; Subdirectories and Sort Order
    // always take the last column, and Output Fields spans all of them.
    const int columns = show == ShowBoxes::None ? 2 : 3;
    auto* options = new QGridLayout;
    options->addWidget(MakeFormatGroup(), 0, 0);
    if (show != ShowBoxes::None) options->addWidget(MakeShowGroup(show == ShowBoxes::WithDirectories), 0, 1);
    options->addWidget(MakeSubdirectoriesGroup(), 0, columns - 1);
    options->addWidget(MakeOutputGroup(kColumns), 1, 0, 1, columns);
    options->addWidget(MakeFileSortByGroup(), 2, 0, 1, columns - 1);
    options->addWidget(MakeSortOrderGroup(), 2, columns - 1);
    return options;
}

QGroupBox* COptionsDlgBase::MakeFormatGroup() {
    auto* box = new QGroupBox(QStringLiteral("Output Format"));
    auto* column = new QVBoxLayout(box);
    formatGroup_ = new QButtonGroup(this);
    column->addWidget(AddRadio(formatGroup_, static_cast<int>(ReportFormat::Regular), QStringLiteral("Regular"),
                               tr("Writes the report with a header, aligned columns and totals, for reading and "
                                  "printing.")));
    column->addWidget(AddRadio(formatGroup_, static_cast<int>(ReportFormat::TabDelimited),
                               QStringLiteral("Tab-Delimited"),
                               tr("Writes a title line and one line per item with the columns separated by tabs, "
                                  "for a spreadsheet.")));
    // The forms for programs that this kind can be written in, from the format table.
    for (const ReportFormatRow& row : kReportFormats) {
        // Only rows for programs that this kind can be written as get a button; the two formats
        // for people were added above.
        if (row.ForPeople || !FormatWrites(row.Format, kind_)) continue;
        const QString tip = row.Purpose ? tr(row.Purpose)
                                        : tr("Writes the report for programs to read (%1); see the README.")
                                              .arg(QString::fromUtf8(row.Name));
        column->addWidget(AddRadio(formatGroup_, static_cast<int>(row.Format), QString::fromUtf8(row.Name), tip));
    }
    // If the saved format has no button here, CheckButton leaves none checked and
    // StoreCommonOptions keeps the saved format.
    CheckButton(formatGroup_, static_cast<int>(common_.ReportFormat));
    return box;
}

QGroupBox* COptionsDlgBase::MakeShowGroup(bool withDirectories) {
    auto* box = new QGroupBox(QStringLiteral("Show"));
    auto* column = new QVBoxLayout(box);
    hiddenBox_ = AddCheck(QStringLiteral("Hidden Files"), tr("Also lists hidden files: those whose name begins "
                                                             "with a dot."));
    systemBox_ = AddCheck(QStringLiteral("System Files"), tr("Also lists device nodes, FIFOs and sockets."));
    hiddenBox_->setChecked(common_.ShowHidden);
    systemBox_->setChecked(common_.ShowSystem);
    column->addWidget(hiddenBox_);
    column->addWidget(systemBox_);
    // directoriesBox_ is created only here, and StoreCommonOptions writes ShowDirectories only
    // when the box exists.
    if (withDirectories) {
        directoriesBox_ = AddCheck(QStringLiteral("Directories"),
                                   tr("Also lists the directories themselves, not only the files in them."));
        directoriesBox_->setChecked(common_.ShowDirectories);
        column->addWidget(directoriesBox_);
    }
    column->addStretch();
    return box;
}

QGroupBox* COptionsDlgBase::MakeSubdirectoriesGroup() {
    auto* box = new QGroupBox(QStringLiteral("Subdirectories"));
    auto* column = new QVBoxLayout(box);
    subdirectoriesBox_ = AddCheck(QStringLiteral("Include"),
                                  tr("Searches the subdirectories of the chosen directory too, all the way down."));
    subdirectoriesBox_->setChecked(common_.IncludeSubdirectories);
    column->addWidget(subdirectoriesBox_);
    column->addStretch();
    return box;
}

QGroupBox* COptionsDlgBase::MakeOutputGroup(const std::vector<std::vector<OutputField>>& columns) {
    auto* box = new QGroupBox(QStringLiteral("Output Fields"));
    auto* grid = new QGridLayout(box);
    for (size_t c = 0; c < columns.size(); ++c) {
        int row = 0;
        auto* compression = new QHBoxLayout;
        for (OutputField field : columns[c]) {
            const OutputFieldRow& fieldRow = OutputFieldOf(field);
            const OutputFieldTexts texts = fieldRow.TextsFor(kind_);
            QCheckBox* check = AddCheck(QString::fromLatin1(texts.Label), tr(texts.WhatsThis));
            // The field's flag in this kind's options gives the box its starting state; outputs_
            // maps the field to its box for StoreOutputFields and the sort rule.
            check->setChecked(fieldRow.Flag.Of(options_, kind_));
            outputs_[field] = check;
            // The compression fields share one row under a Compression Info heading instead of
            // taking a grid row each.
            if (IsCompression(field)) {
                compression->addWidget(check);
            } else {
                grid->addWidget(check, row++, static_cast<int>(c));
            }
        }
        if (compression->count() > 0) {
            auto* title = new QLabel(QStringLiteral("Compression Info"));
            grid->addWidget(title, row++, static_cast<int>(c));
            compression->addStretch();
            grid->addLayout(compression, row++, static_cast<int>(c));
        } else {
            // A column with no compression field never added this layout to the grid, so nothing
            // owns it and it is deleted here.
            delete compression;
        }
    }
    // A stretch row after the last used row keeps the boxes packed at the top of the group.
    grid->setRowStretch(grid->rowCount(), 1);
    for (const SortPair& pair : kSortPairs) {
        if (QCheckBox* check = OutputBox(pair.Field)) {
            // UniqueConnection matters because Name appears in two pairs; without it the rule
            // would be connected to the Name box twice.
            connect(check, &QCheckBox::toggled, this, &COptionsDlgBase::ApplySortRadioRule, Qt::UniqueConnection);
        }
    }
    return box;
}

QGroupBox* COptionsDlgBase::MakeFileSortByGroup() {
    auto* box = new QGroupBox(QStringLiteral("Sort By"));
    auto* grid = new QGridLayout(box);
    sortByGroup_ = new QButtonGroup(this);
    int i = 0;
    for (const SortText& sort : kSortTexts) {
        grid->addWidget(AddRadio(sortByGroup_, static_cast<int>(sort.Key), QString::fromLatin1(sort.Text),
                                 tr(sort.WhatsThis)),
                        i % 4, i / 4);
        ++i;
    }
    CheckButton(sortByGroup_, static_cast<int>(common_.SortBy));
    // Marks that this dialog has a sort-by group, which switches on ApplySortRadioRule and the
    // SortBy store.
    fileSortRule_ = true;
    return box;
}

QGroupBox* COptionsDlgBase::MakeSortOrderGroup() {
    auto* box = new QGroupBox(QStringLiteral("Sort Order"));
    auto* column = new QVBoxLayout(box);
    sortOrderGroup_ = new QButtonGroup(this);
    column->addWidget(AddRadio(sortOrderGroup_, static_cast<int>(SortOrder::Ascending), QStringLiteral("Ascending"),
                               tr("Smallest, oldest or alphabetically first at the top.")));
    column->addWidget(AddRadio(sortOrderGroup_, static_cast<int>(SortOrder::Descending),
                               QStringLiteral("Descending"), tr("Largest, newest or alphabetically last at the top.")));
    column->addStretch();
    CheckButton(sortOrderGroup_, static_cast<int>(common_.SortOrder));
    return box;
}

QGroupBox* COptionsDlgBase::MakeDiskUsageGroup() {
    auto* box = new QGroupBox(QStringLiteral("Disk Usage"));
    auto* column = new QVBoxLayout(box);
    const GeneralOptions& general = options_.General;
    stayOnFileSystemBox_ = AddCheck(QStringLiteral("Stay on this file system"),
                                    tr("Does not enter other disks, network shares or RAM disks mounted below the "
                                       "chosen directory (as du -x). The report ends with the mount points left "
                                       "out."));
    stayOnFileSystemBox_->setChecked(general.StayOnFileSystem);
    hardLinksOnceBox_ = AddCheck(QStringLiteral("Count hard links once"),
                                 tr("A file with several names (hard links, as in snapshot backups) counts its "
                                    "space once, at the first name found, as du does. Unchecked, every name "
                                    "counts. Every name is still listed."));
    // The checkbox maps onto HardLinkCount: checked means Once, unchecked means Each, and
    // StoreWalkOptions writes it back the same way.
    hardLinksOnceBox_->setChecked(general.CountHardLinks == HardLinkCount::Once);
    column->addWidget(stayOnFileSystemBox_);
    column->addWidget(hardLinksOnceBox_);
    return box;
}

void COptionsDlgBase::StoreOutputFields(ReportOptions& into) const {
    // Only fields that got a box in MakeOutputGroup are written; every other flag keeps its value.
    for (const auto& [field, check] : outputs_) OutputFieldOf(field).Flag.Of(into, kind_) = check->isChecked();
}

void COptionsDlgBase::StoreWalkOptions(GeneralOptions& general) const {
    general.StayOnFileSystem = stayOnFileSystemBox_->isChecked();
    general.CountHardLinks = hardLinksOnceBox_->isChecked() ? HardLinkCount::Once : HardLinkCount::Each;
}

void COptionsDlgBase::SetOptionsLayout(QGridLayout* options, QWidget* belowTree) {
    frame_->addLayout(options, 0, 1);
    // Under the path box, so that Tab goes from the tree and its path to it.
    if (belowTree) treeColumn_->insertWidget(2, belowTree);
}

void COptionsDlgBase::Initialise() {
    tree_->FillDrives();
    tree_->SelectPath(common_.BaseDirectory, true);
    // ApplySortRadioRule needs both the output boxes and the sort radios, so Initialise must run
    // after the subclass has built its groups.
    ApplySortRadioRule();
    SetUpDialogKeyboard(this);
}

void COptionsDlgBase::OnTreeSelectionChanged(QTreeWidgetItem* current) {
    if (!current) {
        // Nothing selected (the tree was refilled): the base directory stays.
        fullPath_.clear();
        ShowPath();
        return;
    }
    const std::string path = tree_->GetTreeItemPath(current);
    // A choice made in the tree discards a half-typed path, so ShowPath may replace the box text
    // again.
    pathEdited_ = false;
    // Set at once, not on OK: a cancelled dialog still leaves the choice behind.
    common_.BaseDirectory = path;
    fullPath_ = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    ShowPath();
}

// "~" stands for the home directory, as in a shell; "." and ".." parts and a
// closing "/" are dropped. Empty for a path that is not absolute.
QString COptionsDlgBase::TypedPath() const {
    QString typed = pathBox_->text().trimmed();
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) typed.replace(0, 1, QDir::homePath());
    if (!QDir::isAbsolutePath(typed)) return {};
    // For "~/notes/../src/" this gives the home path followed by "/src".
    return QDir::cleanPath(typed);
}

void COptionsDlgBase::FollowTypedPath() {
    // Text the user has not changed was put there by the dialog and already matches the tree.
    if (!pathEdited_) return;
    const QString path = TypedPath();
    // A path that is not absolute or not an existing directory stays in the box, for
    // CheckTypedPath to report on OK.
    if (path.isEmpty() || !QFileInfo(path).isDir()) return;
    // The tree selects it and shows the path back (compacted when it is long).
    if (tree_->SelectPath(path.toStdString(), true)) pathEdited_ = false;
}

bool COptionsDlgBase::CheckTypedPath() {
    // Without typing, the base directory came from the tree and needs no check.
    if (!pathEdited_) return true;
    const QString typed = pathBox_->text().trimmed();
    const QString path = TypedPath();
    QString problem;
    // The checks run from the plainest fault to the most specific, so the one message shown names
    // the first problem found.
    if (typed.isEmpty()) {
        problem = tr("Type the full path of the directory to report on, or choose it in the tree.");
    } else if (path.isEmpty()) {
        problem = tr("\"%1\" is not a full path.\n\nType a path that starts with /, or choose the directory in "
                     "the tree.")
                      .arg(typed);
    } else if (const QFileInfo info(path); !info.exists()) {
        problem = tr("The directory \"%1\" does not exist.\n\nType the path of an existing directory, or choose "
                     "it in the tree.")
                      .arg(path);
    } else if (!info.isDir()) {
        problem = tr("\"%1\" is not a directory.\n\nType the path of a directory, or choose it in the tree.").arg(path);
    }
    if (!problem.isEmpty()) {
        Refuse(problem);
        // Focus and selection return to the box so the user can retype at once.
        pathBox_->setFocus();
        pathBox_->selectAll();
        return false;
    }
    // FollowTypedPath clears pathEdited_ when the tree could select the path; if it could not, the
    // block below stores the typed path itself.
    FollowTypedPath();
    // A directory the tree does not list (it may sit below one the tree cannot
    // open) is still the one the user typed.
    if (pathEdited_) {
        common_.BaseDirectory = path.toStdString();
        fullPath_ = path;
        pathEdited_ = false;
    }
    return true;
}

void COptionsDlgBase::ShowPath() {
    // What the user is typing stays as typed.
    if (pathEdited_) return;
    const QFontMetrics metrics(pathBox_->font());
    // The width leaves out frame and margins, so the compacted path fits the visible text area.
    const int width = TextWidth(pathBox_);
    pathBox_->setText(
        CompactPath(fullPath_, [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; }));
    // Cursor position 0 shows the start of the path, which CompactPath keeps intact.
    pathBox_->setCursorPosition(0);
    pathBox_->setToolTip(fullPath_);
}

bool COptionsDlgBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pathBox_ && event->type() == QEvent::Resize) ShowPath();
    // The whole path to edit, not its compacted form.
    if (watched == pathBox_ && event->type() == QEvent::FocusIn && !pathEdited_ && pathBox_->text() != fullPath_) {
        pathBox_->setText(fullPath_);
        pathBox_->selectAll();
    }
    if (watched == pathBox_ && event->type() == QEvent::FocusOut && !pathEdited_) ShowPath();
    // Every event is passed on to the base filter; none is consumed here.
    return QDialog::eventFilter(watched, event);
}

void COptionsDlgBase::ApplySortRadioRule() {
    // Dialogs without a sort-by group have no radios to enable or disable.
    if (!fileSortRule_) return;
    for (const SortPair& pair : kSortPairs) {
        QCheckBox* check = OutputBox(pair.Field);
        QAbstractButton* button = sortByGroup_->button(static_cast<int>(pair.Key));
        if (!check || !button) continue;
        const bool enabled = check->isChecked();
        button->setEnabled(enabled);
        // A chosen sort that becomes disabled falls back to (Not Sorted), so the sort key never
        // names an unchecked column.
        if (!enabled && button->isChecked()) sortByGroup_->button(static_cast<int>(SortKey::NotSorted))->setChecked(true);
    }
}

void COptionsDlgBase::OnNetwork() {
    // Nothing changes when no location was mounted, including when the dialog was cancelled.
    if (!ConnectNetworkLocation(this)) return;
    // The new location is listed; nothing is selected, nothing expanded.
    tree_->clear();
    // Called directly so that fullPath_ and the path box are emptied, as for an empty selection.
    OnTreeSelectionChanged(nullptr);
    tree_->FillDrives();
}

void COptionsDlgBase::ShowControlHelp() {
    // Walks from the focused widget up to the dialog and shows the first What's This text it
    // finds, placed at the centre of that widget.
    for (QWidget* widget = focusWidget(); widget && widget != this; widget = widget->parentWidget()) {
        if (!widget->whatsThis().isEmpty()) {
            QWhatsThis::showText(widget->mapToGlobal(widget->rect().center()), widget->whatsThis(), widget);
            return;
        }
    }
}

void COptionsDlgBase::Refuse(const QString& message) {
    QMessageBox::warning(this, QStringLiteral("Quillory"), message, QMessageBox::Ok);
}

void COptionsDlgBase::StoreCommonOptions(CommonReportOptions& o) const {
    // A group with no button checked (a value set by hand) keeps its value.
    if (formatGroup_ && formatGroup_->checkedId() >= 0) o.ReportFormat = static_cast<ReportFormat>(formatGroup_->checkedId());
    // fileSortRule_ is set only when sortByGroup_ is built, so it also guards the group pointer.
    if (fileSortRule_ && sortByGroup_->checkedId() >= 0) o.SortBy = static_cast<SortKey>(sortByGroup_->checkedId());
    if (sortOrderGroup_ && sortOrderGroup_->checkedId() >= 0)
        o.SortOrder = static_cast<SortOrder>(sortOrderGroup_->checkedId());
    if (hiddenBox_) o.ShowHidden = hiddenBox_->isChecked();
    if (systemBox_) o.ShowSystem = systemBox_->isChecked();
    if (directoriesBox_) o.ShowDirectories = directoriesBox_->isChecked();
    if (subdirectoriesBox_) o.IncludeSubdirectories = subdirectoriesBox_->isChecked();
}

bool COptionsDlgBase::CheckOptions() {
    if (!CheckTypedPath()) return false;
    bool anyOutput = false;
    for (const auto& [field, check] : outputs_) anyOutput |= check->isChecked();
    // When NeedsOutputField is false, a report with no field checked is allowed; the path is
    // checked first, so its message comes first.
    if (!anyOutput && NeedsOutputField()) {
        Refuse(QStringLiteral("You must select at least one Output Field for the report."));
        return false;
    }
    // CheckFurther runs last, so the subclass check only runs once the path and the output fields
    // have passed.
    return CheckFurther();
}

void COptionsDlgBase::OnSaveAsBatchFile() {
    if (!CheckOptions()) return;
    // A copy of the live options takes the dialog's choices: only OK changes them.
    ReportOptions chosen = options_;
    // StoreOptions is the subclass's part; the base class then stores the output fields and walk
    // options on top of it.
    StoreOptions(chosen);
    StoreOutputFields(chosen);
    StoreWalkOptions(chosen.General);
    SaveAsBatchFile(this, kind_, chosen);
}

void COptionsDlgBase::accept() {
    if (!CheckOptions()) return;
    StoreOptions(options_);
    StoreOutputFields(options_);
    StoreWalkOptions(options_.General);
    // The profile is written only from OK, after the options were stored, and never from batch
    // saving.
    WriteKindProfile(profile_, options_, kind_);
    WriteWalkProfile(profile_, options_);
    QDialog::accept();
}

}  // namespace quillory::ui

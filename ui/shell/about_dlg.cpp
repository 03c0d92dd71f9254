/*
 * Shows the program's icon, name and version, with the operating system's name, product and
 * version and the kernel build from Run() in two read-only fields. SystemText and BuildText return
 * those fields' text.
 */
#include "ui/shell/about_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/globals.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/common/help_window.h"
#include "ui/common/pictures.h"

namespace quillory::ui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, DialogFrame()) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Quillory"));
    const RunState& run = Run();
    auto* icon = new QLabel;
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    auto* name = new QLabel(QStringLiteral("Quillory Version 5.0"));
    // The three parts are joined with single spaces, so an empty part leaves a double space.
    system_ = new QLineEdit(QString::fromStdString(run.OsName + " " + run.OsProduct + " " + run.OsVersion));
    build_ = new QLineEdit(QString::fromStdString(run.OsBuild));
    // Read-only and frameless, the fields look like labels, yet their text can still be selected
    // and copied.
    for (QLineEdit* field : {system_, build_}) {
        field->setReadOnly(true);
        field->setFrame(false);
        // The cursor is put at the start so that long text shows its beginning.
        field->setCursorPosition(0);
        field->setMinimumWidth(360);
    }
    system_->setWhatsThis(tr("The operating system Quillory runs on: its name, distribution and kernel version."));
    build_->setWhatsThis(tr("The full release and build of the running kernel."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 to 2 beside the three lines of text, and the buttons take row 3 across
    // both columns.
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(system_, 1, 1);
    grid->addWidget(build_, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    AddWhatsThisKey(this);
}

QString CAboutDlg::SystemText() const { return system_->text(); }
QString CAboutDlg::BuildText() const { return build_->text(); }

}  // namespace quillory::ui

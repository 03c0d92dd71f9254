// The About box: the program's name and version and the system it runs on.
#pragma once

#include <QDialog>

class QLineEdit;

namespace quillory::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QString SystemText() const;
    QString BuildText() const;

private:
    QLineEdit* system_;
    QLineEdit* build_;
};

}  // namespace quillory::ui

// The modeless Find dialog of the report windows.
#pragma once

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace quillory::ui {

class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QTextDocument::FindFlags Flags() const;
    // Whether a search that reaches the end goes on from the other end.
    bool WrapAround() const;
    // The keyboard goes to "Find what", its text selected to be typed over.
    void FocusWhat();

signals:
    void FindNextRequested();

private:
    QLineEdit* what_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QCheckBox* wrapAround_;
    QRadioButton* up_;
};

}  // namespace quillory::ui

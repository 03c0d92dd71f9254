// The application's printer and the commands that use it. The printer, paper and
// orientation chosen in its dialogs last for the run, as the application's
// printer settings; the margins live in the options and the profile.
#pragma once

#include <QSettings>
#include <memory>

class QPrinter;
class QWidget;

namespace quillory::ui {

class CQuilloryView;

class PrintCommands {
public:
    explicit PrintCommands(QSettings& profile);
    ~PrintCommands();

    // Made on first use: the default printer, or PDF files on Letter paper when
    // there is none.
    QPrinter& Printer();

    // File > Page Setup. Returns whether OK was chosen.
    bool PageSetup(QWidget* parent);
    // File > Print of view (none: nothing happens): the print dialog, then the
    // job. Returns whether the report was printed.
    bool Print(CQuilloryView* view, QWidget* parent);
    // File > Print Preview of view: the pages a job would print.
    void Preview(CQuilloryView* view, QWidget* parent);

private:
    QSettings& profile_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace quillory::ui

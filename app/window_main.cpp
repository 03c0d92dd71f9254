// quillory-window: the window, which quillory starts when there is a display. Run
// by itself it does all that quillory does, in one process with the window.
#include <QString>

#include "app/program.h"
#include "ui/shell/quillory_app.h"

namespace {

int OpenWindow(int argc, char** argv, const std::string& fileToOpen) {
    return quillory::ui::RunInteractive(argc, argv, QString::fromLocal8Bit(fileToOpen.c_str()));
}

}  // namespace

int main(int argc, char** argv) { return quillory::RunProgram(argc, argv, OpenWindow); }

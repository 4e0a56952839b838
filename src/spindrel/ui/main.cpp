#include <csignal>
#include <iostream>

#include <QApplication>
#include <QStringList>

#include "spindrel/ui/CMainFrame.h"
#include "spindrel/ui/Desktop.h"

// spindrel [file.spec]: the editor, with the file open when one is named. A file that cannot be read is named
// on the standard error stream and the program ends with exit code 1.
int main(int argc, char* argv[])
{
    // A save past a file-size limit (ulimit -f) then fails with "File too large", which saving reports, instead of
    // ending the editor with the user's edits.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QApplication::setApplicationName(QStringLiteral("Spindrel"));
    QtDesktop desktop;
    CMainFrame frame(desktop);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && !frame.OpenAtStart(arguments[1])) {
        std::cerr << "spindrel: cannot read " << arguments[1].toStdString() << "\n";
        return 1;
    }
    frame.show();
    return app.exec();
}

/*
 * Carries out the desktop requests with Qt's standard widgets: message boxes, .spec open and save
 * dialogs, modal dialog runs, detached program starts and single-shot timers. No state is kept
 * between calls; each method builds, shows and drops its own widget or process.
 */
#include "spindrel/ui/Desktop.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace {

const QString kFilter = QStringLiteral("Spindrel Files (*.spec)");

QMessageBox::Icon BoxIcon(Desktop::Icon icon)
{
    switch (icon) {
    case Desktop::Icon::Information:
        return QMessageBox::Information;
    case Desktop::Icon::Warning:
        return QMessageBox::Warning;
    case Desktop::Icon::Critical:
        return QMessageBox::Critical;
    case Desktop::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for an Icon value outside the four cases, which then gets a box with no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

void QtDesktop::Message(QWidget* parent, Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDesktop::AskYesNo(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Desktop::SaveAnswer QtDesktop::AskToSave(QWidget* parent, const QString& title, const QString& text)
{
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        parent, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return SaveAnswer::Save;
    // Any answer other than Save or Discard, such as closing the box, counts as Cancel.
    return answer == QMessageBox::Discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

QString QtDesktop::OpenFileName(QWidget* parent, const QString& folder)
{
    return QFileDialog::getOpenFileName(parent, QString(), folder, kFilter);
}

QString QtDesktop::SaveFileName(QWidget* parent, const QString& suggested)
{
    // A dialog object rather than the static helper, so that a default suffix can be set.
    QFileDialog dialog(parent, QString(), suggested, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix, for example "car", comes back as "car.spec".
    dialog.setDefaultSuffix(QStringLiteral("spec"));
    // A rejected dialog, or one with no file chosen, gives an empty name, which callers read as a
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

int QtDesktop::Run(QDialog& dialog)
{
    return dialog.exec();
}

bool QtDesktop::Start(const HostLaunch& launch)
{
    QStringList arguments;
    for (const std::string& argument : launch.arguments)
        arguments << QString::fromStdString(argument);
    // The program runs detached, so it outlives this local QProcess and the editor.
    QProcess process;
    process.setProgram(QString::fromStdString(launch.program.string()));
    process.setArguments(arguments);
    process.setWorkingDirectory(QString::fromStdString(launch.workingFolder.string()));
    // False when the program cannot be started, for example when it is missing.
    return process.startDetached();
}

void QtDesktop::After(int milliseconds, std::function<void()> action)
{
    QTimer::singleShot(milliseconds, std::move(action));
}

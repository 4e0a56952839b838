#pragma once

#include <functional>

#include <QString>

#include "spindrel/model/LaunchLine.h"

class QDialog;
class QWidget;

// Everything the editor asks of the desktop besides its own widgets: message boxes, file dialogs, modal dialog
// runs, program starts and timed calls. The program uses QtDesktop; tests put a recording stand-in in its place.
class Desktop {
public:
    enum class Icon { Information, Warning, Critical, Question };
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~Desktop() = default;

    virtual void Message(QWidget* parent, Icon icon, const QString& title, const QString& text) = 0;
    // Yes and No buttons with the question icon; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // Save, Discard and Cancel for a modified document.
    virtual SaveAnswer AskToSave(QWidget* parent, const QString& title, const QString& text) = 0;
    // Empty when the user cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& folder) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& suggested) = 0;
    // Runs the dialog modally; its result code (QDialog::Accepted or Rejected).
    virtual int Run(QDialog& dialog) = 0;
    // Starts the program detached, with its arguments as a list and its working folder; false when it could not
    // be started.
    virtual bool Start(const HostLaunch& launch) = 0;
    // Calls action once, milliseconds later, from the event loop (the window keeps working meanwhile).
    virtual void After(int milliseconds, std::function<void()> action) = 0;
};

class QtDesktop : public Desktop {
public:
    void Message(QWidget* parent, Icon icon, const QString& title, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;
    SaveAnswer AskToSave(QWidget* parent, const QString& title, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& folder) override;
    QString SaveFileName(QWidget* parent, const QString& suggested) override;
    int Run(QDialog& dialog) override;
    bool Start(const HostLaunch& launch) override;
    void After(int milliseconds, std::function<void()> action) override;
};

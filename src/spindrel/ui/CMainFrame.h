#pragma once

#include <QMainWindow>
#include <QStringList>

#include "spindrel/model/CSpindrelDoc.h"
#include "spindrel/model/DocumentShell.h"
#include "spindrel/model/LaunchLine.h"
#include "spindrel/model/SpindrelSettings.h"
#include "spindrel/ui/CSpecForm.h"

class Desktop;
class QAction;
class QtSettingsStore;

// The editor's fixed-size main window and its commands: the document with its file flow (New, Open, Save,
// Save As, Revert, the recent files, Exit, each asking to save a modified document), the properties, cost and
// About dialogs, and the launches of Torvane and the game. Owns the document, the settings and the form; the
// desktop (message boxes, file dialogs, program starts, timers) is only pointed to.
class CMainFrame : public QMainWindow, private DocumentShell {
    Q_OBJECT
public:
    CMainFrame(Desktop& desktop, MeshNameReader meshNames = ReadObjectNames, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Opens path at start-up; false when it cannot be read (nothing is shown then: the caller says why).
    bool OpenAtStart(const QString& path);

    // Commands.
    void OnNew();
    void OnOpen();
    bool OnSave();
    bool OnSaveAs();
    void OnRevert();
    void OnProperties();
    void OnGenerateCar();
    void OnTestCar();
    void OnModifyCosts();
    void OnAppAbout();
    void OpenRecent(const QString& path);

    // Saves the document (Save As when it never was) and starts Torvane; false when anything stopped it.
    bool GenerateCar();
    // Asks to save a modified document; false when the user cancels or the save fails.
    bool MaybeSave();
    // Reads path into the document; on failure names the file in a message and keeps the document.
    bool LoadFile(const QString& path);

    CSpindrelDoc& Document() { return doc_; }
    CSpecForm& Form() { return *form_; }
    const SpindrelSettings& Settings() const { return settings_; }
    QStringList RecentFiles() const;
    QAction* Action(const QString& text) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // DocumentShell.
    bool PairDep() const override { return settings_.PairDep; }
    bool SaveCompressed() const override { return settings_.SaveCompressed; }
    void ShowWarning(const char* text, const char* title) override;

    void BuildMenus();
    bool SaveFile(const QString& path);
    void SetCurrentFile(const QString& path);
    void AddRecentFile(const QString& path);
    void UpdateRecentMenu();
    void InitialUpdate();
    bool HasParts() const;
    bool Start(const LaunchLine& line);

    Desktop& desktop_;
    std::unique_ptr<QtSettingsStore> store_;
    SpindrelSettings settings_;
    CSpindrelDoc doc_;
    CSpecForm* form_ = nullptr;
    QList<QAction*> recentActions_;
};

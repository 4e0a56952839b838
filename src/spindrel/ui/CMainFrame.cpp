/*
 * Defines the main window that owns the settings store, the settings loaded from it, the document
 * and the form, and routes every menu command through them. The document calls back into the frame
 * as its DocumentShell for PairDep, SaveCompressed and warnings. Commands that can drop unsaved
 * changes go through MaybeSave first, and a successful load or save goes through SetCurrentFile,
 * AddRecentFile and, after a load, InitialUpdate. The recent-file list lives in the settings store
 * and is mirrored into hidden menu actions. Message boxes, file dialogs, program starts and timers
 * all go through the Desktop.
 */
#include "spindrel/ui/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "spindrel/ui/CModifyCostsDlg.h"
#include "spindrel/ui/CPropertiesDlg.h"
#include "spindrel/ui/Desktop.h"
#include "spindrel/ui/QtSettingsStore.h"
#include "spindrel/ui/SpecText.h"

namespace {

// The program's own folder in the form ExeDir keeps: ending in a separator.
std::string ProgramFolder()
{
    // applicationDirPath uses '/' separators, so only '/' is checked before appending one.
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder.toStdString();
}

QString FileNameOf(const QString& path)
{
    // A document that has never been saved has an empty path and is titled "Untitled".
    return path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
}

}  // namespace

// Members are built in declaration order, so store_ exists before settings_ is loaded from it.
// doc_ gets the frame itself as its DocumentShell.
CMainFrame::CMainFrame(Desktop& desktop, MeshNameReader meshNames, QWidget* parent)
    : QMainWindow(parent),
      desktop_(desktop),
      store_(std::make_unique<QtSettingsStore>()),
      settings_(SpindrelSettings::Load(*store_, ProgramFolder())),
      doc_(*this)
{
    form_ = new CSpecForm(doc_, settings_, desktop_, std::move(meshNames));
    setCentralWidget(form_);
    // The "[*]" in the title follows the document's modified flag after each edit in the form.
    connect(form_, &CSpecForm::Edited, this, [this] { setWindowModified(doc_.IsModified()); });
    BuildMenus();
    auto* message = new QLabel;
    statusBar()->addWidget(message, 1);
    statusBar()->setSizeGripEnabled(false);
    setAcceptDrops(true);
    doc_.OnNewDocument();
    SetCurrentFile(QString());
    InitialUpdate();
    // The frame cannot be resized or maximized: it keeps the size the form asks for.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The window is sized to the form's hint once and then fixed at that size.
    adjustSize();
    setFixedSize(sizeHint());
}

// The form's controls read the document until they go (a field losing the focus as the window closes checks its
// value against the stored one), so the form goes before the document.
CMainFrame::~CMainFrame()
{
    delete form_;
}

void CMainFrame::BuildMenus()
{
    // Each action gets its status-bar tip and optional shortcut, and its triggered signal is tied
    // to the given member of the frame. The default QKeySequence leaves the action without a
    // shortcut.
    const auto add = [this](QMenu* menu, const QString& text, const QString& tip, auto slot,
                            QKeySequence shortcut = QKeySequence()) {
        QAction* action = menu->addAction(text);
        action->setStatusTip(tip);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, tr("&New"), tr("Create a new document"), &CMainFrame::OnNew, QKeySequence(tr("Ctrl+N")));
    add(file, tr("&Open..."), tr("Open an existing document"), &CMainFrame::OnOpen, QKeySequence(tr("Ctrl+O")));
    add(file, tr("&Save"), tr("Save the active document"), &CMainFrame::OnSave, QKeySequence(tr("Ctrl+S")));
    add(file, tr("Save &As..."), tr("Save the active document with a new name"), &CMainFrame::OnSaveAs);
    add(file, tr("Revert"), tr("Revert to last saved."), &CMainFrame::OnRevert);
    file->addSeparator();
    // These placeholders stay hidden until UpdateRecentMenu gives them a file. Each action's data
    // carries the full path it opens.
    for (int number = 1; number <= QtSettingsStore::kRecentFiles; ++number) {
        QAction* action = file->addAction(QString());
        action->setStatusTip(tr("Open this document"));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, action] { OpenRecent(action->data().toString()); });
        recentActions_ << action;
    }
    file->addSeparator();
    // Exit closes the window, so closeEvent asks to save just as closing it from the title bar
    // does.
    add(file, tr("E&xit"), tr("Quit the application; prompts to save documents"), &QWidget::close);
    QMenu* options = menuBar()->addMenu(tr("&Options"));
    add(options, tr("Properties..."), tr("Adjust Spindrel Properties"), &CMainFrame::OnProperties);
    add(options, tr("Generate .Car File"), tr("Generate the .car data file for this spec file."),
        &CMainFrame::OnGenerateCar);
    add(options, tr("Test Car in Quorrel"),
        tr("The Quorrel program directory must be set in Properties for this to work."), &CMainFrame::OnTestCar);
    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    add(tools, tr("Modify Costs..."), tr("Multiply part prices by a factor"), &CMainFrame::OnModifyCosts);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    add(help, tr("&About Spindrel..."), tr("Display program information, version number and copyright"),
        &CMainFrame::OnAppAbout);
    UpdateRecentMenu();
}

// Walks every top-level menu and returns the first action whose text matches exactly, including
// any '&' mnemonic, or null.
QAction* CMainFrame::Action(const QString& text) const
{
    for (QAction* menu : menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

void CMainFrame::ShowWarning(const char* text, const char* title)
{
    // Texts from the document are taken as UTF-8.
    desktop_.Message(this, Desktop::Icon::Warning, QString::fromUtf8(title), QString::fromUtf8(text));
}

void CMainFrame::InitialUpdate()
{
    form_->ClearPartFields();
    form_->EnablePartFields(false);
    form_->ShowDocument();
}

void CMainFrame::SetCurrentFile(const QString& path)
{
    // The document's flag and the window's "[*]" marker are both cleared, since the document now
    // matches the file.
    doc_.SetModifiedFlag(false);
    setWindowModified(false);
    setWindowTitle(FileNameOf(path) + QStringLiteral("[*] - Spindrel"));
}

// An unmodified document passes without a question. For Save the result is OnSave's, which is
// false when Save As is cancelled or the write fails, so the caller stops.
bool CMainFrame::MaybeSave()
{
    if (!doc_.IsModified())
        return true;
    const QString text = tr("The document %1 has been modified.\nDo you want to save your changes?")
                             .arg(FileNameOf(FromHostPath(doc_.PathName())));
    switch (desktop_.AskToSave(this, QStringLiteral("Spindrel"), text)) {
    case Desktop::SaveAnswer::Save:
        // A cost field left blank gets back its stored cost, with a word, and that is saved: the answer was Save.
        form_->FinishEditing();
        return OnSave();
    case Desktop::SaveAnswer::Discard:
        return true;
    case Desktop::SaveAnswer::Cancel:
        return false;
    }
    return false;
}

// The part fields are cleared before the document is emptied, then the title and form are reset as
// at start-up.
void CMainFrame::OnNew()
{
    if (!MaybeSave())
        return;
    form_->ClearPartFields();
    doc_.OnNewDocument();
    SetCurrentFile(QString());
    InitialUpdate();
}

void CMainFrame::OnOpen()
{
    if (!MaybeSave())
        return;
    // The dialog starts in the document's folder, and an empty result means the user cancelled.
    const QString path = desktop_.OpenFileName(this, FromHostPath(doc_.Directory));
    if (!path.isEmpty())
        LoadFile(path);
}

void CMainFrame::OpenRecent(const QString& path)
{
    if (MaybeSave())
        LoadFile(path);
}

bool CMainFrame::LoadFile(const QString& path)
{
    // On failure the current document, title and recent list are left as they were.
    if (!doc_.OnOpenDocument(ToHostPath(path))) {
        desktop_.Message(this, Desktop::Icon::Critical, QStringLiteral("Spindrel"),
                         tr("Cannot read %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    SetCurrentFile(path);
    AddRecentFile(path);
    InitialUpdate();
    return true;
}

bool CMainFrame::OpenAtStart(const QString& path)
{
    // Same as LoadFile, but silent on failure.
    if (!doc_.OnOpenDocument(ToHostPath(path)))
        return false;
    SetCurrentFile(path);
    AddRecentFile(path);
    InitialUpdate();
    return true;
}

bool CMainFrame::OnSave()
{
    // When FinishEditing reports false, nothing is saved and the command fails.
    if (!form_->FinishEditing())
        return false;
    // A document without a path has never been saved, so Save becomes Save As.
    if (doc_.PathName().IsEmpty())
        return OnSaveAs();
    return SaveFile(FromHostPath(doc_.PathName()));
}

bool CMainFrame::OnSaveAs()
{
    if (!form_->FinishEditing())
        return false;
    // The file dialog is seeded with the current file, or with the document's folder when it has
    // none.
    const QString suggested = FromHostPath(doc_.PathName().IsEmpty() ? doc_.Directory : doc_.PathName());
    const QString path = desktop_.SaveFileName(this, suggested);
    if (path.isEmpty())
        return false;
    return SaveFile(path);
}

bool CMainFrame::SaveFile(const QString& path)
{
    std::string error;
    // OnSaveDocument fills error with the reason that goes into the message.
    if (!doc_.OnSaveDocument(ToHostPath(path), &error)) {
        desktop_.Message(this, Desktop::Icon::Critical, QStringLiteral("Spindrel"),
                         tr("Cannot save %1:\n%2.")
                             .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
        return false;
    }
    SetCurrentFile(path);
    AddRecentFile(path);
    // The form is told once the document has its new path and title.
    form_->FollowFolder();
    return true;
}

void CMainFrame::OnRevert()
{
    if (!desktop_.AskYesNo(this, QStringLiteral("Revert"), tr("Revert to the last saved version of this file?")))
        return;
    // The question is asked first; for an untitled document a Yes then reloads nothing.
    if (doc_.PathName().IsEmpty())
        return;
    // Reloading goes through LoadFile, so a failed read keeps the edited document and shows a
    // message.
    LoadFile(FromHostPath(doc_.PathName()));
}

void CMainFrame::OnProperties()
{
    // The dialog works on a copy of the settings. Only an accepted dialog replaces them, stores
    // them, reloads the mesh names and applies the grid setting.
    CPropertiesDlg dialog(settings_, this);
    if (desktop_.Run(dialog) != QDialog::Accepted)
        return;
    settings_ = dialog.Values();
    settings_.Save(*store_);
    form_->LoadMeshNames();
    form_->SetGridLines(settings_.ShowGrid);
}

bool CMainFrame::HasParts() const
{
    // Slots in Parts may be null, so the document has parts only when some slot holds one.
    for (unsigned index = 0; index < doc_.Parts.Count(); ++index) {
        if (doc_.Parts[index] != nullptr)
            return true;
    }
    return false;
}

bool CMainFrame::Start(const LaunchLine& line)
{
    return desktop_.Start(ToHost(line));
}

// Steps in order: there must be a part, the document is saved (possibly through Save As), the
// saved path must give a car name, and then Torvane is started. Any failing step stops the rest.
bool CMainFrame::GenerateCar()
{
    if (!HasParts())
        return false;
    if (!OnSave())
        return false;
    const std::string carName = CarNameOfPath(doc_.PathName().c_str());
    if (carName.empty()) {
        desktop_.Message(this, Desktop::Icon::Critical, QStringLiteral("Error"),
                         tr("The file name %1 gives Torvane no car name: name the file after the car.")
                             .arg(FileNameOf(FromHostPath(doc_.PathName()))));
        return false;
    }
    if (!Start(TorvaneLaunch(settings_, doc_.PathName().c_str()))) {
        desktop_.Message(this, Desktop::Icon::Critical, QStringLiteral("Error"), tr("Error spawning Torvane."));
        return false;
    }
    return true;
}

void CMainFrame::OnGenerateCar()
{
    if (desktop_.AskYesNo(this, QStringLiteral("Test Car in Quorrel"),
                          tr("This will save the current spec file and generate the .Car file. Continue?")))
        GenerateCar();
}

void CMainFrame::OnTestCar()
{
    if (!HasParts())
        return;
    if (!desktop_.AskYesNo(this, QStringLiteral("Test Car in Quorrel"),
                           tr("This will save the current spec file, generate the .Car file, and run Quorrel in "
                              "dev mode. Continue?")))
        return;
    // The emptiness check uses a trimmed copy, so an ID of only spaces is refused. The game line
    // is still built from CarID as stored.
    QenStr carId = doc_.CarID;
    carId.Trim();
    if (carId.IsEmpty()) {
        desktop_.Message(this, Desktop::Icon::Critical, QStringLiteral("Error"),
                         tr("The car has no ID: the game needs one to test it."));
        return;
    }
    if (!GenerateCar())
        return;
    const LaunchLine game = GameLaunch(settings_, doc_.CarID.c_str());
    // The game is started 2500 ms after Torvane was spawned. The lambda holds its own copy of the
    // launch line, and a failure to start is reported only then.
    desktop_.After(2500, [this, game] {
        if (!Start(game))
            desktop_.Message(this, Desktop::Icon::Critical, QStringLiteral("Error"), tr("Error spawning Quorrel."));
    });
}

void CMainFrame::OnModifyCosts()
{
    if (!HasParts())
        return;
    // A cost field left blank gets back its cost first, so that the multiplication sees the cost the field
    // shows.
    form_->FinishEditing();
    // After each multiplication the form redisplays the current part and the title marker follows
    // the document's modified flag. The dialog may run several multiplications before it closes.
    CModifyCostsDlg dialog(
        doc_,
        [this] {
            form_->ShowCurrentPart();
            setWindowModified(doc_.IsModified());
        },
        this);
    desktop_.Run(dialog);
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    desktop_.Run(dialog);
}

QStringList CMainFrame::RecentFiles() const
{
    return store_->RecentFiles();
}

void CMainFrame::AddRecentFile(const QString& path)
{
    // For example, the list [a, b, c] with b added becomes [b, a, c]. A new file goes in front and
    // the oldest one past kRecentFiles is dropped. Paths are made absolute so the same file is
    // never listed twice.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = store_->RecentFiles();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > QtSettingsStore::kRecentFiles)
        files.removeLast();
    store_->SetRecentFiles(files);
    UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu()
{
    const QStringList files = store_->RecentFiles();
    // Actions beyond the stored list are hidden. The others get "&1 name", "&2 name" and so on,
    // with the number as the mnemonic.
    for (int index = 0; index < recentActions_.size(); ++index) {
        QAction* action = recentActions_[index];
        action->setVisible(index < files.size());
        if (index < files.size()) {
            action->setText(QStringLiteral("&%1 %2").arg(index + 1).arg(QFileInfo(files[index]).fileName()));
            action->setData(files[index]);
        }
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A cancelled or failed save keeps the window open.
    if (MaybeSave())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted here; dropEvent picks which ones it uses.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Only the first local file is opened. Remote URLs are skipped, and a drop with no local file
    // is not accepted.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            if (MaybeSave())
                LoadFile(url.toLocalFile());
            return;
        }
    }
}

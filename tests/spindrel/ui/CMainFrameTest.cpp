#include "spindrel/ui/CMainFrame.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "spindrel/ui/CModifyCostsDlg.h"
#include "spindrel/ui/CPropertiesDlg.h"
#include "spindrel/ui/UiFixture.h"
#include "support/ScopedWorkingFolder.h"

namespace {

using CMainFrameTest = UiTest;

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int index = 0; index < combo->count(); ++index)
        items << combo->itemText(index);
    return items;
}

TEST_F(CMainFrameTest, TitleAndModifiedMarkFollowTheDocument)
{
    Open();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled[*] - Spindrel"));
    OpenSpec("car/Rig.spec", kRigSpec);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Rig.spec[*] - Spindrel"));
    EXPECT_FALSE(frame->isWindowModified());
    QTest::keyClicks(Form().CarIdEdit(), "3");
    EXPECT_STREQ(Doc().CarID.c_str(), "123");
    EXPECT_TRUE(frame->isWindowModified());
    ASSERT_TRUE(frame->OnSave());
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("CarID: 123\r\n"), std::string::npos);
    EXPECT_EQ(frame->RecentFiles().value(0),
              QString::fromStdString((folder.Path() / "car" / "Rig.spec").string()));
}

TEST_F(CMainFrameTest, NewOpenAndCloseAskToSaveAModifiedDocument)
{
    Open();
    const QString path = OpenSpec("car/Rig.spec", kRigSpec);
    QTest::keyClicks(Form().CarNameEdit(), "!");

    desktop.saveAnswers = {Desktop::SaveAnswer::Cancel};
    frame->OnNew();
    EXPECT_EQ(desktop.questions.size(), 1u);
    EXPECT_STREQ(Doc().CarName.c_str(), "Rig!");
    EXPECT_EQ(Doc().Parts.Count(), 4u);

    desktop.saveAnswers = {Desktop::SaveAnswer::Cancel};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());

    desktop.saveAnswers = {Desktop::SaveAnswer::Save};
    frame->OnNew();
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("Car: \"Rig!\""), std::string::npos);
    EXPECT_EQ(Doc().Parts.Count(), 0u);
    EXPECT_TRUE(Doc().CarName.IsEmpty());

    // Unmodified: no question.
    desktop.openNames = {path};
    frame->OnOpen();
    EXPECT_EQ(desktop.questions.size(), 3u);
    EXPECT_EQ(Doc().Parts.Count(), 4u);

    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    desktop.saveAnswers = {Desktop::SaveAnswer::Discard};
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(desktop.questions.size(), 4u);
    EXPECT_EQ(folder.ReadFile("car/Rig.spec").find("New Part"), std::string::npos);
}

TEST_F(CMainFrameTest, AFailedSaveIsShownNamingTheFileAndKeepsTheDocumentModified)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    QTest::keyClicks(Form().CarNameEdit(), "!");

    // A folder in place of which a file stands cannot hold the file, whoever runs the test.
    folder.WriteFile("blocked", "a file");
    const std::string blocked = (folder.Path() / "blocked" / "Rig.spec").string();
    desktop.saveNames = {QString::fromStdString(blocked)};
    EXPECT_FALSE(frame->OnSaveAs());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, Desktop::Icon::Critical);
    EXPECT_TRUE(desktop.messages[0].text.contains(QString::fromStdString(blocked)));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Rig.spec[*] - Spindrel"));

    // A read-only folder (root writes there anyway: then only the check above applies).
    const std::filesystem::path readOnly = folder.MakeFolder("readonly");
    ::chmod(readOnly.c_str(), 0555);
    const bool enforced = !std::ofstream(readOnly / "probe");
    if (enforced) {
        desktop.saveNames = {QString::fromStdString((readOnly / "Rig.spec").string())};
        EXPECT_FALSE(frame->OnSaveAs());
        EXPECT_EQ(desktop.messages.size(), 2u);
        EXPECT_TRUE(desktop.messages.back().text.contains(QStringLiteral("readonly")));
        EXPECT_TRUE(Doc().IsModified());
    }
    ::chmod(readOnly.c_str(), 0755);
}

// Under a file-size limit, with SIGXFSZ ignored as the editor's start ignores it, a save that would pass the limit
// is reported and the file is left alone (run in a child process: the limit would hold for the tests too).
TEST_F(CMainFrameTest, ASavePastAFileSizeLimitIsReportedAndTheFileLeftAlone)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    QTest::keyClicks(Form().CarNameEdit(), "!");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        const bool refused = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && !frame->OnSave() &&
                             desktop.messages.size() == 1 &&
                             desktop.messages[0].text.endsWith(QStringLiteral("File too large."));
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"), kRigSpec);
}

// A file without write permission is reported and left alone, also for a user the system would let write it
// (the tests may run as root); Save As onto such a file is refused the same way.
TEST_F(CMainFrameTest, AReadOnlyFileIsReportedAndLeftAlone)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    const std::filesystem::path other = folder.WriteFile("car/Van.spec", "Car: \"Van\"\r\n");
    const std::filesystem::path spec = folder.Path() / "car" / "Rig.spec";
    ASSERT_EQ(::chmod(spec.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(other.c_str(), 0444), 0);
    QTest::keyClicks(Form().CarNameEdit(), "!");

    EXPECT_FALSE(frame->OnSave());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, Desktop::Icon::Critical);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("Cannot save %1:\n%1 is read-only.")
                                            .arg(QString::fromStdString(spec.string())));
    desktop.saveNames = {QString::fromStdString(other.string())};
    EXPECT_FALSE(frame->OnSaveAs());
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[1].text.endsWith(QStringLiteral(" is read-only.")));
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"), kRigSpec);
    EXPECT_EQ(folder.ReadFile("car/Van.spec"), "Car: \"Van\"\r\n");
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(frame->isWindowModified());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Rig.spec[*] - Spindrel"));

    // Made writable again, the file is saved and keeps its mode.
    ASSERT_EQ(::chmod(spec.c_str(), 0640), 0);
    EXPECT_TRUE(frame->OnSave());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("Car: \"Rig!\""), std::string::npos);
    EXPECT_EQ(std::filesystem::status(spec).permissions(), std::filesystem::perms(0640));
    EXPECT_FALSE(Doc().IsModified());
}

// A last line without a line end is read whole in the compressed form too: the last part opens as written and a
// save writes it back, not a part of default values.
TEST_F(CMainFrameTest, ALastLineWithoutItsLineEndOpensWhole)
{
    Store("SaveCompressed", 1);
    Open();
    const std::string record = "Part#: 0101 / Name: \"Hood\" Custom / Region: Body / MeshName: \"$hood\" / "
                               "CostRange: 25, 80";
    OpenSpec("car/Rig.spec", "Car: \"Rig\"\nCarID: 12\n"
                             "Part#: 0001 / Name: \"Block\" Stock / Region: Engine / MeshName: \"#block\" / "
                             "CostRange: 10, 100\n" + record);
    const CSpecPart* hood = Doc().FindPart(101);
    ASSERT_NE(hood, nullptr);
    EXPECT_STREQ(hood->Name.c_str(), "Hood");
    EXPECT_TRUE(hood->Custom);
    EXPECT_EQ(hood->Region, CSpecPart::kBody);
    EXPECT_STREQ(hood->MeshName.c_str(), "$hood");
    EXPECT_STREQ(hood->MaxCost.c_str(), "80");
    Form().RegionTabs()->setCurrentIndex(CSpecPart::kBody);
    EXPECT_EQ(List().item(0, 0)->text(), QStringLiteral("Hood"));

    ASSERT_TRUE(frame->OnSave());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find(record + "\r\n"), std::string::npos);
    EXPECT_TRUE(desktop.messages.empty());
}

// Opening a file with lines longer than the reader keeps says which lines were cut, before the user can save.
TEST_F(CMainFrameTest, OpeningAFileWithCutLinesNamesThem)
{
    Open();
    OpenSpec("car/Rig.spec", "Car: \"Rig\"\r\nAttachDep: " + std::string(1100, '1') + "\r\nCarID: 12\r\n");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, Desktop::Icon::Warning);
    EXPECT_TRUE(desktop.messages[0].text.startsWith(QStringLiteral("Line 2 of the file is longer than 1023")))
        << desktop.messages[0].text.toStdString();
    EXPECT_STREQ(Doc().CarID.c_str(), "12");
}

// Opening a file that is not read as it stands says so in one warning, and the list shows what was read: a name
// cut by a NUL byte or by the line's length keeps its beginning, lines that end in a carriage return alone are
// one line, and parts that share an id are named.
TEST_F(CMainFrameTest, OpeningAFileNotReadAsItStandsSaysSo)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        const char* warningStart;
        std::vector<QString> rows;  // the names in the Engine list
    } cases[] = {
        {"a NUL byte in a name", "Part#: 0001\r\nName: \"Starter\0motor\" Stock\r\nRegion: Engine\r\n"s,
         "Line 2 of the file holds a NUL byte: only what comes before it was read", {"Starter"}},
        {"a name cut by the line's length",
         "Part#: 0001\r\nRegion: Engine\r\nName: \"" + std::string(1020, 'n') + "\" Stock\r\n",
         "Line 3 of the file is longer than 1023 characters", {QString(1023 - 7, QChar(u'n'))}},
        {"lines that end in a carriage return alone",
         ";-- Car specification file generated by Spindrel. --\rCar: \"Cobra\"\rPart#: 0101\rRegion: Engine\r",
         "Line 1 of the file holds a carriage return that ends no line", {}},
        {"two parts of one id",
         "Part#: 0101\r\nName: \"Engine block\"\r\nRegion: Engine\r\nPart#: 0101\r\nName: \"Bonnet\"\r\n"
         "Region: Engine\r\n",
         "Parts share an id: 0101 (\"Engine block\", \"Bonnet\")", {"Engine block", "Bonnet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        Open();
        OpenSpec("car/Rig.spec", c.text);
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].icon, Desktop::Icon::Warning);
        EXPECT_TRUE(desktop.messages[0].text.startsWith(QString::fromLatin1(c.warningStart)))
            << desktop.messages[0].text.toStdString();
        std::vector<QString> rows;
        for (int row = 0; row < List().rowCount(); ++row)
            rows.push_back(List().item(row, 0)->text());
        EXPECT_EQ(rows, c.rows);
    }
}

// A name line the reader cut, on the sample: the open message says what was kept and that a line still too long
// is saved only once shortened; Save refuses, naming the part and the line's length, and leaves the file alone;
// the name shortened by the user is saved. A line of 1,024 characters keeps its name of 1,010 (its line, "Name: "
// and the quotes and " Stock" besides, takes 1,024); a name of 1,500 cut inside its quotes keeps 1,016 (the line
// read, less "Name: " and the opening quote), whose line takes 1,030, and loses its Custom mark.
TEST_F(CMainFrameTest, ALineCutOnOpeningIsSavedOnceItsValueFits)
{
    const std::string kept = " A value cut there keeps its beginning, and a Custom mark after a cut name is lost. "
                             "Saving writes what was read once every line fits in 1023 characters: a value that makes "
                             "its line longer must be shortened first.";
    const std::string starter = "Name: \"Starter motor\" Stock\r\n";
    const struct {
        const char* name;
        std::string line;  // in place of the starter's name line
        int keptLength;
        int savedLength;   // that the save refuses
    } cases[] = {
        {"a name line of 1,024 characters", "Name: \"" + std::string(1010, 'S') + "\" Stock\r\n", 1010, 1024},
        {"a name cut inside its quotes", "Name: \"" + std::string(1500, 'Q') + "\" Custom\r\n", 1016, 1030},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        std::string text = CobraSpec();
        text.replace(text.find(starter), starter.size(), c.line);
        Open();
        const QString path = OpenSpec("Cobra/Cobra.spec", text);
        Activate();
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text.toStdString(),
                  "Line 20 of the file is longer than 1023 characters: only the first 1023 were read." + kept);
        ClickCell(1, 0);
        QLineEdit* name = Form().PartNameEdit();
        EXPECT_EQ(name->text().size(), c.keptLength);
        EXPECT_FALSE(Form().CustomCheck()->isChecked());

        QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(desktop.messages.size(), 2u);
        EXPECT_EQ(desktop.messages[1].icon, Desktop::Icon::Critical);
        EXPECT_EQ(desktop.messages[1].text, QStringLiteral("Cannot save %1:\nPart 0102 would take a line of %2 "
                                                           "characters; a line holds at most 1023.")
                                                .arg(path)
                                                .arg(c.savedLength));
        EXPECT_EQ(folder.ReadFile("Cobra/Cobra.spec"), text);

        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_End);
        for (int length = c.keptLength; length > 1009; --length)
            QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(desktop.messages.size(), 2u);
        std::string saved = CobraSpec();
        saved.replace(saved.find(starter), starter.size(),
                      "Name: \"" + std::string(1009, c.line[7]) + "\" Stock\r\n");
        EXPECT_EQ(folder.ReadFile("Cobra/Cobra.spec"), saved);
    }
}

// Parts that share an id, on the sample with the bonnet numbered as the engine block: the open message names them
// and says that only the first can be edited here and the file is to be mended by hand; a click on the bonnet's
// row indeed shows the engine block.
TEST_F(CMainFrameTest, PartsThatShareAnIdAreNamedOnOpening)
{
    std::string text = CobraSpec();
    text.replace(text.find("Part#: 0201"), 11, "Part#: 0101");
    Open();
    OpenSpec("Cobra/Cobra.spec", text);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, Desktop::Icon::Warning);
    EXPECT_EQ(desktop.messages[0].text,
              QStringLiteral("Parts share an id: 0101 (\"Engine block\", \"Bonnet\"). Only the first part of an id can "
                             "be edited here: a click, a drag or Trash on any of their rows takes it. Torvane refuses "
                             "a car whose parts share an id: give each part an id of its own in the file, by hand."));
    QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                      Form().RegionTabs()->tabRect(CSpecPart::kBody).center());
    ASSERT_EQ(List().item(0, 0)->text(), QStringLiteral("Bonnet"));
    ClickCell(0, 0);
    EXPECT_EQ(Form().PartNameEdit()->text(), QStringLiteral("Engine block"));
}

// The 3D file, mesh and sound lists show the files of the folder the document is in, whenever that folder
// changes: the first save of a new car, a save into another folder, a file named on the command line without
// a folder (in the working folder).
TEST_F(CMainFrameTest, FileListsFollowTheDocumentsFolder)
{
    folder.WriteFile("a/Rig.3ds", "");
    folder.WriteFile("a/start.wav", "");
    folder.WriteFile("b/Van.3ds", "");
    folder.WriteFile("b/Rig.3ds", "");
    folder.WriteFile("b/horn.wav", "");
    objectNames["Rig.3ds"] = {"#block"};
    Open();
    EXPECT_EQ(Form().Car3dCombo()->count(), 0);
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    ClickCell(0, 0);

    const struct {
        const char* savedAs;
        QStringList sceneFiles;
        QStringList sounds;
        std::string meshesReadFrom;  // empty when no 3D file is named yet
    } saves[] = {
        {"a/Rig.spec", {"Rig.3ds"}, {"None", "Default", "start.wav"}, ""},
        {"b/Rig.spec", {"Rig.3ds", "Van.3ds"}, {"None", "Default", "horn.wav"}, "b/Rig.3ds"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.savedAs);
        desktop.saveNames = {QString::fromStdString((folder.Path() / save.savedAs).string())};
        ASSERT_TRUE(frame->OnSaveAs());
        EXPECT_EQ(Items(Form().Car3dCombo()), save.sceneFiles);
        EXPECT_EQ(Items(Form().SoundCombo()), save.sounds);
        if (!save.meshesReadFrom.empty()) {
            EXPECT_EQ(meshReads.back(), (folder.Path() / save.meshesReadFrom).string());
        }
        // The 3D file chosen, as a click in the list does, for the next save.
        Form().Car3dCombo()->setCurrentIndex(0);
        emit Form().Car3dCombo()->activated(0);
        EXPECT_STREQ(Doc().Car3dFile.c_str(), "Rig.3ds");
    }

    // spindrel Rig.spec, started in the folder of the car saved last.
    const ScopedWorkingFolder working(folder.Path() / "b");
    Open();
    ASSERT_TRUE(frame->OpenAtStart(QStringLiteral("Rig.spec")));
    EXPECT_EQ(Items(Form().Car3dCombo()), (QStringList{"Rig.3ds", "Van.3ds"}));
    EXPECT_EQ(Form().Car3dCombo()->currentText(), QStringLiteral("Rig.3ds"));
    EXPECT_EQ(Items(Form().SoundCombo()), (QStringList{"None", "Default", "horn.wav"}));
    ASSERT_FALSE(meshReads.empty());
    EXPECT_EQ(meshReads.back(), "./Rig.3ds");
    ClickCell(0, 0);
    EXPECT_EQ(Items(Form().MeshCombo()), QStringList{"#block"});
}

// Types a file name into the file dialog the window opens, as a user does, and answers the question the dialog
// may ask with the given button; when the dialog is still open after that answer, the user gives up (Escape).
// The texts of the questions are kept.
class FileDialogUser : public QObject {
public:
    FileDialogUser(QString name, QMessageBox::StandardButton answer) : name_(std::move(name)), answer_(answer)
    {
        Look();
    }

    QStringList questions;

private:
    // Each look schedules the next one first, so the next comes also while this one waits in a box it opened.
    void Look()
    {
        QTimer::singleShot(10, this, &FileDialogUser::Look);
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->isVisible() && !answered_) {
                answered_ = true;
                questions << box->text();
                QTest::mouseClick(box->button(answer_), Qt::LeftButton);
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
            if (entered_) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            if (edit->text() != name_) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, name_);
                return;
            }
            // The dialog selects the suggested file once it has read the folder, maybe after the name was typed,
            // and a selection in its list wins over the name typed: the selection is cleared until the name
            // typed is the one selected.
            if (!dialog->selectedFiles().value(0).endsWith(QLatin1Char('/') + name_)) {
                for (auto* view : dialog->findChildren<QAbstractItemView*>())
                    view->clearSelection();
                return;
            }
            entered_ = true;
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }

    QString name_;
    QMessageBox::StandardButton answer_;
    bool entered_ = false;
    bool answered_ = false;
};

// Save As through the program's own file dialog, by a name typed into it. A new name is written; an existing
// name is asked about, and only Yes replaces that file; a name that differs only in case from a file there is
// another file, written without a question, and the file beside it keeps its bytes (a new car saved as
// COBRA.spec beside the sample Cobra.spec); a link that leads nowhere writes the file it names, as named, and
// stays a link; a '\' is a character of a name, not a folder's end.
TEST_F(CMainFrameTest, SaveAsWritesTheNameTypedIntoTheDialog)
{
    namespace fs = std::filesystem;
    const std::string cobra = CobraSpec();
    const std::string upper = "Car: \"Upper\"\r\n";
    folder.WriteFile("car/Cobra.spec", cobra);
    folder.WriteFile("car/LOWER.SPEC", upper);
    fs::create_symlink("lower.spec", folder.Path() / "car" / "Link.spec");
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    desktop.fileDialogs = true;
    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?");

    const struct {
        const char* name;
        const char* typed;
        QMessageBox::StandardButton answer;
        QStringList questions;
        const char* written;  // null when nothing is saved
    } cases[] = {
        {"a new car", "Van.spec", QMessageBox::Yes, {}, "car/Van.spec"},
        {"the sample's name but for case", "COBRA.spec", QMessageBox::Yes, {}, "car/COBRA.spec"},
        {"an existing name, kept", "Cobra.spec", QMessageBox::No, {question.arg("Cobra.spec")}, nullptr},
        {"a dangling link beside a file of its target's name in capitals", "Link.spec", QMessageBox::Yes, {},
         "car/lower.spec"},
        {"a name holding a backslash", "Rig\\Van.spec", QMessageBox::Yes, {}, "car/Rig\\Van.spec"},
        {"an existing name, replaced", "Van.spec", QMessageBox::Yes, {question.arg("Van.spec")}, "car/Van.spec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClicks(Form().CarNameEdit(), "!");
        const std::string expected = CSpecFile().Write(Doc(), CSpecFile::Form::Long);
        FileDialogUser user(QString::fromLatin1(c.typed), c.answer);
        EXPECT_EQ(frame->OnSaveAs(), c.written != nullptr);
        EXPECT_EQ(user.questions, c.questions);
        if (c.written != nullptr) {
            EXPECT_EQ(folder.ReadFile(c.written), expected);
            EXPECT_EQ(frame->windowTitle(), QString::fromLatin1(c.typed) + QStringLiteral("[*] - Spindrel"));
        }
        EXPECT_EQ(folder.ReadFile("car/Cobra.spec"), cobra);
        EXPECT_EQ(folder.ReadFile("car/LOWER.SPEC"), upper);
        EXPECT_EQ(folder.ReadFile("car/Rig.spec"), kRigSpec);
    }
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "car" / "Link.spec"));
    EXPECT_TRUE(desktop.messages.empty());
}

// Saving a .spec that is a symbolic link writes the file the link leads to, through a temporary file beside it;
// the link stays a link. The read-only check is the target's.
TEST_F(CMainFrameTest, SavingALinkWritesTheFileItLeadsTo)
{
    namespace fs = std::filesystem;
    Open();
    const fs::path target = folder.WriteFile("store/Rig.spec", kRigSpec);
    fs::create_directories(folder.Path() / "car");
    const fs::path link = folder.Path() / "car" / "Rig.spec";
    fs::create_symlink("../store/Rig.spec", link);
    ASSERT_TRUE(frame->LoadFile(QString::fromStdString(link.string())));
    QTest::keyClicks(Form().CarNameEdit(), "!");

    ASSERT_TRUE(frame->OnSave());
    EXPECT_TRUE(desktop.messages.empty());
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../store/Rig.spec"));
    EXPECT_NE(folder.ReadFile("store/Rig.spec").find("Car: \"Rig!\""), std::string::npos);
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "car"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "store"), fs::directory_iterator()), 1);

    // The target read-only: refused and left alone, the link too.
    const std::string saved = folder.ReadFile("store/Rig.spec");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    QTest::keyClicks(Form().CarNameEdit(), "?");
    EXPECT_FALSE(frame->OnSave());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.endsWith(QStringLiteral("store/Rig.spec is read-only.")))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(folder.ReadFile("store/Rig.spec"), saved);
    EXPECT_TRUE(fs::is_symlink(link));
    ::chmod(target.c_str(), 0644);
}

TEST_F(CMainFrameTest, AFileThatCannotBeReadIsNamedAndTheDocumentStays)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Form().SelectPart(2);
    const QString missing = QString::fromStdString((folder.Path() / "car" / "Gone.spec").string());
    EXPECT_FALSE(frame->LoadFile(missing));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains(missing));
    EXPECT_EQ(Doc().Parts.Count(), 4u);
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(2));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Rig.spec[*] - Spindrel"));

    // Revert of a file that has gone keeps the document too; Revert of a document never saved does nothing.
    std::filesystem::remove(folder.Path() / "car" / "Rig.spec");
    frame->OnRevert();
    EXPECT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(Doc().Parts.Count(), 4u);
    frame->OnNew();
    frame->OnRevert();
    EXPECT_EQ(desktop.messages.size(), 2u);
}

TEST_F(CMainFrameTest, PropertiesOkStoresEveryKeyAndCancelNone)
{
    Open();
    desktop.runDialog = [](QDialog& dialog) {
        auto& properties = dynamic_cast<CPropertiesDlg&>(dialog);
        properties.Check(&SpindrelSettings::PairDep)->setChecked(true);
        properties.Check(&SpindrelSettings::ShowGrid)->setChecked(true);
        properties.Check(&SpindrelSettings::TestInSoftware)->setChecked(true);
        properties.ExeDirEdit()->setText(QStringLiteral("C:\\Game"));
        properties.SkillCombo()->setCurrentIndex(3);
        return int(QDialog::Accepted);
    };
    frame->OnProperties();
    EXPECT_EQ(Stored("PairDep").toInt(), 1);
    EXPECT_EQ(Stored("MeshMask").toInt(), 0);
    EXPECT_EQ(Stored("ShowGrid").toInt(), 1);
    EXPECT_EQ(Stored("SaveCompressed").toInt(), 0);
    EXPECT_EQ(Stored("ShowDebug").toInt(), 0);
    EXPECT_EQ(Stored("TestInSilence").toInt(), 0);
    EXPECT_EQ(Stored("TestInSoftware").toInt(), 1);
    EXPECT_EQ(Stored("ExeDir").toString(), QStringLiteral("C:\\Game\\"));
    EXPECT_EQ(Stored("TestSkill").toString(), QStringLiteral("God"));
    EXPECT_TRUE(frame->Settings().PairDep);
    EXPECT_TRUE(List().showGrid());

    desktop.runDialog = [](QDialog& dialog) {
        auto& properties = dynamic_cast<CPropertiesDlg&>(dialog);
        EXPECT_TRUE(properties.Check(&SpindrelSettings::PairDep)->isChecked());
        EXPECT_EQ(properties.SkillCombo()->currentText(), QStringLiteral("God"));
        properties.Check(&SpindrelSettings::PairDep)->setChecked(false);
        properties.ExeDirEdit()->setText(QStringLiteral("/elsewhere/"));
        return int(QDialog::Rejected);
    };
    frame->OnProperties();
    EXPECT_EQ(Stored("PairDep").toInt(), 1);
    EXPECT_EQ(Stored("ExeDir").toString(), QStringLiteral("C:\\Game\\"));
    EXPECT_TRUE(frame->Settings().PairDep);
}

TEST_F(CMainFrameTest, SettingsDefaultToTheProgramsFolder)
{
    Open();
    const SpindrelSettings& settings = frame->Settings();
    EXPECT_EQ(settings.ExeDir, (QCoreApplication::applicationDirPath() + "/").toStdString());
    EXPECT_EQ(settings.TestSkill, "Novice");
    EXPECT_FALSE(settings.PairDep || settings.ShowGrid || settings.MeshMask);
}

class LaunchTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        game = folder.MakeFolder("Game");
        Store("ExeDir", QString::fromStdString(game.string() + "/"));
        Store("TestInSilence", 1);
        Open();
    }

    std::filesystem::path game;
};

TEST_F(LaunchTest, GenerateSavesThenStartsTorvane)
{
    OpenSpec("car/Rig.spec", kRigSpec);
    QTest::keyClicks(Form().CarNameEdit(), "!");
    frame->OnGenerateCar();
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(desktop.questions[0].title, QStringLiteral("Test Car in Quorrel"));
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("Rig!"), std::string::npos);
    ASSERT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.starts[0].program, game / "torvane");
    EXPECT_EQ(desktop.starts[0].arguments, std::vector<std::string>{"Rig"});
    EXPECT_EQ(desktop.starts[0].workingFolder, game);
    EXPECT_TRUE(desktop.messages.empty());

    desktop.yesNo = {false};
    frame->OnGenerateCar();
    EXPECT_EQ(desktop.starts.size(), 1u);
}

TEST_F(LaunchTest, TestStartsTheGameAfterThePause)
{
    OpenSpec("car/Rig.spec", kRigSpec);
    frame->OnTestCar();
    ASSERT_EQ(desktop.starts.size(), 1u);
    ASSERT_EQ(desktop.timers.size(), 1u);
    EXPECT_EQ(desktop.timers[0].first, 2500);
    desktop.timers[0].second();
    ASSERT_EQ(desktop.starts.size(), 2u);
    EXPECT_EQ(desktop.starts[1].program, game / "qrl");
    EXPECT_EQ(desktop.starts[1].arguments,
              (std::vector<std::string>{"-CarID", "12", "-Skill", "1", "-NoSound", "-MustBeHere"}));
    EXPECT_EQ(desktop.starts[1].workingFolder, game);

    // The game fails to start: said so, once the pause is over.
    desktop.startResults = {true, false};
    frame->OnTestCar();
    desktop.timers.back().second();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("Error spawning Quorrel."));
}

TEST_F(LaunchTest, AFailedStartOrSaveStopsTheLaunches)
{
    OpenSpec("car/Rig.spec", kRigSpec);
    desktop.startResults = {false};
    frame->OnTestCar();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("Error spawning Torvane."));
    EXPECT_TRUE(desktop.timers.empty());

    // The file cannot be replaced: its folder is gone.
    std::filesystem::remove_all(folder.Path() / "car");
    frame->OnGenerateCar();
    frame->OnTestCar();
    EXPECT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.messages.size(), 3u);
    EXPECT_TRUE(desktop.timers.empty());
}

TEST_F(LaunchTest, ADocumentNeverSavedIsSavedAsSaveDoes)
{
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    desktop.saveNames = {QString()};
    frame->OnGenerateCar();
    EXPECT_EQ(desktop.saveDialogs, 1);
    EXPECT_TRUE(desktop.starts.empty());

    const std::string path = (folder.Path() / "Van.spec").string();
    desktop.saveNames = {QString::fromStdString(path)};
    frame->OnGenerateCar();
    EXPECT_EQ(desktop.saveDialogs, 2);
    ASSERT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.starts[0].arguments, std::vector<std::string>{"Van"});
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(LaunchTest, WhatTheToolsCannotUseStopsWithAMessage)
{
    // A file named ".spec" gives Torvane no car name.
    OpenSpec("car/.spec", kRigSpec);
    frame->OnGenerateCar();
    frame->OnTestCar();
    EXPECT_TRUE(desktop.starts.empty());
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[0].text.contains(QStringLiteral(".spec")));

    // An empty car id stops the test (the game would read "-Skill" as the id); Generate goes on. (Open keeps
    // the car fields a file lacks, so the id of the car before is emptied by New first.)
    frame->OnNew();
    OpenSpec("car/Rig.spec", "Part#: 0001\r\nRegion: Engine\r\n");
    frame->OnTestCar();
    EXPECT_TRUE(desktop.starts.empty());
    EXPECT_EQ(desktop.messages.size(), 3u);
    EXPECT_TRUE(desktop.messages.back().text.contains(QStringLiteral("ID")));
    frame->OnGenerateCar();
    EXPECT_EQ(desktop.starts.size(), 1u);

    // No parts: nothing is asked, saved or started.
    frame->OnNew();
    const size_t asked = desktop.questions.size();
    frame->OnTestCar();
    frame->OnGenerateCar();
    EXPECT_EQ(desktop.questions.size(), asked + 1);  // Generate asks first, then stops
    EXPECT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.saveDialogs, 0);
}

TEST_F(CMainFrameTest, ModifyCostsMultipliesEveryPart)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Form().SelectPart(1);
    desktop.runDialog = [](QDialog& dialog) {
        auto& costs = dynamic_cast<CModifyCostsDlg&>(dialog);
        EXPECT_EQ(costs.Factor()->text(), QStringLiteral("1.0"));
        costs.Factor()->setText(QStringLiteral("abc"));
        QTest::mouseClick(costs.MultiplyButton(), Qt::LeftButton);
        EXPECT_EQ(costs.Factor()->text(), QStringLiteral("abc"));
        costs.Factor()->setText(QStringLiteral("1.5"));
        costs.AffectMin()->setChecked(false);
        QTest::mouseClick(costs.MultiplyButton(), Qt::LeftButton);
        EXPECT_EQ(costs.Factor()->text(), QStringLiteral("1.0"));
        return int(QDialog::Rejected);
    };
    frame->OnModifyCosts();
    EXPECT_STREQ(Doc().FindPart(1)->MinCost.c_str(), "10");
    EXPECT_STREQ(Doc().FindPart(1)->MaxCost.c_str(), " 150");
    EXPECT_STREQ(Doc().FindPart(101)->MaxCost.c_str(), " 120");
    EXPECT_STREQ(Doc().FindPart(3)->MaxCost.c_str(), "  11");  // 10.5
    EXPECT_EQ(Form().MaxCostEdit()->text(), QStringLiteral(" 150"));
    EXPECT_TRUE(frame->isWindowModified());
}

TEST_F(CMainFrameTest, MenusCarryTheirShortcutsAndPrompts)
{
    Open();
    ASSERT_NE(frame->Action(QStringLiteral("&Save")), nullptr);
    EXPECT_EQ(frame->Action(QStringLiteral("&Save"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(frame->Action(QStringLiteral("&New"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(frame->Action(QStringLiteral("&Open..."))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(frame->Action(QStringLiteral("Modify Costs..."))->statusTip(),
              QStringLiteral("Multiply part prices by a factor"));
    // The window keeps its size.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
}

// Closing with a cost field left empty, and Save as the answer: the cost from before the edit comes back with one
// word, is saved, and the window closes.
TEST_F(CMainFrameTest, SaveOnClosingWithAnEmptyCostSavesTheRestoredCostAndCloses)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    QTest::keyClicks(Form().CarNameEdit(), "!");
    ClickCell(1, 0);
    QLineEdit* max = Form().MaxCostEdit();
    QTest::mouseClick(max, Qt::LeftButton);
    max->selectAll();
    QTest::keyClicks(max, "5");
    QTest::keyClick(max, Qt::Key_Backspace);
    ASSERT_EQ(max->text(), QString());

    desktop.saveAnswers = {Desktop::SaveAnswer::Save};
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(desktop.questions.size(), 1u);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("The maximum cost must be one word without a comma."));
    const std::string saved = folder.ReadFile("car/Rig.spec");
    EXPECT_NE(saved.find("Car: \"Rig!\""), std::string::npos);
    EXPECT_NE(saved.find("CostRange: 20, 40\r\n"), std::string::npos);
    EXPECT_FALSE(frame->isVisible());
}

// Ordinary editing of every text field of the window and its dialogs, by keys as typed into the field as drawn:
// typing at the start, at the end and in the middle, replacing a selection, Backspace and Delete, pasting, undo,
// redo, a paste longer than the field takes (it keeps the field's length, 128 in the form; the dialogs' fields
// have no limit) and its undo, and leaving the field. After every step the field shows the text as typed, and a
// field of the form has given it to the document; what is saved holds the last text.
TEST_F(CMainFrameTest, OrdinaryEditingOfEveryTextField)
{
    Store("ExeDir", QStringLiteral("Game/"));
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);  // the starter: name "Starter", costs 20 and 40
    QApplication::clipboard()->setText(QStringLiteral("89"));

    using Keys = std::function<void(QLineEdit*)>;
    const auto click = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers](QLineEdit* edit) { QTest::keyClick(edit, key, modifiers); };
    };
    const auto type = [](const char* text) { return [text](QLineEdit* edit) { QTest::keyClicks(edit, text); }; };
    const auto clip = [](QString text) { return [text](QLineEdit*) { QApplication::clipboard()->setText(text); }; };
    const std::vector<std::pair<const char*, std::vector<Keys>>> steps = {
        {"12 at the start", {click(Qt::Key_Home), type("12")}},
        {"34 at the end", {click(Qt::Key_End), type("34")}},
        {"56 after the third character",
         {click(Qt::Key_Home), click(Qt::Key_Right), click(Qt::Key_Right), click(Qt::Key_Right), type("56")}},
        {"the first two replaced by 7",
         {click(Qt::Key_Home), click(Qt::Key_Right, Qt::ShiftModifier), click(Qt::Key_Right, Qt::ShiftModifier),
          type("7")}},
        {"Backspace before the last two", {click(Qt::Key_End), click(Qt::Key_Left), click(Qt::Key_Left),
                                           click(Qt::Key_Backspace)}},
        {"Delete at the start", {click(Qt::Key_Home), click(Qt::Key_Delete)}},
        {"89 pasted after the first", {click(Qt::Key_Home), click(Qt::Key_Right), click(Qt::Key_V, Qt::ControlModifier)}},
        {"undo", {click(Qt::Key_Z, Qt::ControlModifier)}},
        {"redo", {click(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)}},
        {"an over-long paste over all", {click(Qt::Key_A, Qt::ControlModifier), clip(QString(300, QChar(u'5'))),
                                         click(Qt::Key_V, Qt::ControlModifier), clip(QStringLiteral("89"))}},
        {"its undo", {click(Qt::Key_Z, Qt::ControlModifier)}},
    };
    // A field of the form, made current by a click.
    const auto formField = [this](QLineEdit* edit) {
        return [this, edit](const std::function<void(QLineEdit*)>& edits) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edits(edit);
        };
    };
    // A field of a dialog that a command of the window opens, shown and active; accepted tells how it ends.
    const auto dialogField = [this](const char* command, std::function<QLineEdit*(QDialog&)> field,
                                    std::function<int(QDialog&)> finish) {
        return [this, command, field, finish](const std::function<void(QLineEdit*)>& edits) {
            desktop.runDialog = [this, field, finish, edits](QDialog& dialog) {
                dialog.show();
                QApplication::setActiveWindow(&dialog);
                EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                QLineEdit* edit = field(dialog);
                QTest::mouseClick(edit, Qt::LeftButton);
                edits(edit);
                const int result = finish(dialog);
                Activate();
                return result;
            };
            frame->Action(QString::fromUtf8(command))->trigger();
        };
    };
    const auto multiply = [](QDialog& dialog) {
        QTest::mouseClick(dynamic_cast<CModifyCostsDlg&>(dialog).MultiplyButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    const auto accept = [](QDialog&) { return int(QDialog::Accepted); };
    CSpecPart& starter = *Doc().FindPart(2);

    const struct {
        const char* name;
        std::function<void(const std::function<void(QLineEdit*)>&)> within;
        std::array<const char*, 9> texts;  // after each step up to the redo; the undo of the long paste gives the last
        const QenStr* held;                // the document's value, for a field of the form
        int pasted;                        // how much of the long paste the field keeps
    } fields[] = {
        {"car name", formField(Form().CarNameEdit()),
         {"12Rig", "12Rig34", "12R56ig34", "7R56ig34", "7R56i34", "R56i34", "R8956i34", "R56i34", "R8956i34"},
         &Doc().CarName, 128},
        {"car ID", formField(Form().CarIdEdit()),
         {"1212", "121234", "12156234", "7156234", "715634", "15634", "1895634", "15634", "1895634"}, &Doc().CarID, 128},
        {"part name", formField(Form().PartNameEdit()),
         {"12Starter", "12Starter34", "12S56tarter34", "7S56tarter34", "7S56tarte34", "S56tarte34", "S8956tarte34",
          "S56tarte34", "S8956tarte34"},
         &starter.Name, 128},
        {"minimum cost", formField(Form().MinCostEdit()),
         {"1220", "122034", "12256034", "7256034", "725634", "25634", "2895634", "25634", "2895634"}, &starter.MinCost, 128},
        {"maximum cost", formField(Form().MaxCostEdit()),
         {"1240", "124034", "12456034", "7456034", "745634", "45634", "4895634", "45634", "4895634"}, &starter.MaxCost, 128},
        {"cost factor",
         dialogField("Modify Costs...", [](QDialog& d) { return dynamic_cast<CModifyCostsDlg&>(d).Factor(); },
                     multiply),
         {"121.0", "121.034", "12156.034", "7156.034", "7156.34", "156.34", "18956.34", "156.34", "18956.34"}, nullptr, 300},
        {"program folder",
         dialogField("Properties...", [](QDialog& d) { return dynamic_cast<CPropertiesDlg&>(d).ExeDirEdit(); },
                     accept),
         {"12Game/", "12Game/34", "12G56ame/34", "7G56ame/34", "7G56ame34", "G56ame34", "G8956ame34", "G56ame34",
          "G8956ame34"},
         nullptr, 300},
        {"test skill",
         dialogField("Properties...",
                     [](QDialog& d) { return dynamic_cast<CPropertiesDlg&>(d).SkillCombo()->lineEdit(); }, accept),
         {"12Novice", "12Novice34", "12N56ovice34", "7N56ovice34", "7N56ovic34", "N56ovic34", "N8956ovic34",
          "N56ovic34", "N8956ovic34"},
         nullptr, 300},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        field.within([&](QLineEdit* edit) {
            ASSERT_TRUE(edit->hasFocus());
            for (size_t step = 0; step < steps.size(); ++step) {
                SCOPED_TRACE(steps[step].first);
                for (const Keys& keys : steps[step].second)
                    keys(edit);
                const std::string text = step < field.texts.size()      ? field.texts[step]
                                         : step == field.texts.size() ? std::string(size_t(field.pasted), '5')
                                                                       : field.texts.back();
                EXPECT_EQ(edit->text().toStdString(), text);
                if (field.held != nullptr) {
                    EXPECT_EQ(field.held->c_str(), text);
                }
            }
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_FALSE(edit->hasFocus());
            EXPECT_EQ(edit->text(), QString::fromLatin1(field.texts.back()));
        });
        if (field.held != nullptr) {
            EXPECT_STREQ(field.held->c_str(), field.texts.back());
        }
    }
    EXPECT_TRUE(desktop.messages.empty());

    // The program folder and the test skill as stored; the factor multiplied every cost, each product kept in
    // single precision: 18956.34 is 18956.33984375 as a float, and 25 times that, 473908.49609375, is 473908.5
    // in single precision, which rounds up.
    EXPECT_EQ(Stored("ExeDir").toString(), QStringLiteral("G8956ame34\\"));
    EXPECT_EQ(Stored("TestSkill").toString(), QStringLiteral("N8956ovic34"));
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"),
              ";-- Car specification file generated by Spindrel. --\r\n"
              ";----------- I dare you to edit this. ------------\r\n"
              "\r\n"
              "Car: \"R8956i34\"\r\n"
              "Car3dFile: \"Rig.3ds\"\r\n"
              "CarID: 1895634\r\n"
              "CarMinSkill: 1\r\n"
              "\r\n"
              "; Engine\r\n"
              ";---------------------------------------------------\r\n"
              "Part#: 0001\r\n"
              "Name: \"Block\" Stock\r\n"
              "Region: Engine\r\n"
              "MeshName: \"#block\"\r\n"
              "CostRange: 189563, 1895634\r\n"
              ";---------------------------------------------------\r\n"
              "Part#: 0002\r\n"
              "Name: \"S8956tarte34\" Stock\r\n"
              "Region: Engine\r\n"
              "MeshName: \"#starter\"\r\n"
              "CostRange: 54890622976, 92803301376\r\n"
              ";---------------------------------------------------\r\n"
              "Part#: 0003\r\n"
              "Name: \"Valve\" Stock\r\n"
              "Region: Engine\r\n"
              "MeshName: \"\"\r\n"
              "CostRange: 94782, 132694\r\n"
              "IgSound: \"start.wav\"\r\n"
              "\r\n"
              "; Body\r\n"
              ";---------------------------------------------------\r\n"
              "Part#: 0101\r\n"
              "Name: \"Hood\" Stock\r\n"
              "Region: Body\r\n"
              "MeshName: \"$hood\"\r\n"
              "CostRange: 473909, 1516507\r\n"
              "\r\n"
              "; Rgear\r\n");
}

}  // namespace

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

TEST_F(CMainFrameTest, AFileDroppedOnTheWindowIsOpened)
{
    Open();
    const std::filesystem::path spec = folder.WriteFile("car/Rig.spec", kRigSpec);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(spec.string()))});
    const QPoint point = frame->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    EXPECT_EQ(Doc().Parts.Count(), 4u);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Rig.spec[*] - Spindrel"));
}

// The 3D file and sound lists select the entry equal to the name before one it begins, and nothing for no name.
TEST_F(CMainFrameTest, FileListsSelectNothingForAnEmptyName)
{
    folder.WriteFile("car/Rig.3ds", "");
    folder.WriteFile("car/start.wav", "");
    Open();
    OpenSpec("car/Rig.spec", "Part#: 0001\r\nRegion: Engine\r\nIgSound: \"\"\r\n"
                             "Part#: 0002\r\nRegion: Engine\r\nIgSound: \"start.wav\"\r\n");
    EXPECT_EQ(Form().Car3dCombo()->count(), 1);
    EXPECT_EQ(Form().Car3dCombo()->currentIndex(), -1);
    ClickCell(0, 0);
    EXPECT_EQ(Form().SoundCombo()->count(), 3);
    EXPECT_EQ(Form().SoundCombo()->currentIndex(), -1);
    ClickCell(1, 0);
    EXPECT_EQ(Form().SoundCombo()->currentText(), QStringLiteral("start.wav"));
    EXPECT_FALSE(Doc().IsModified());
}

}  // namespace

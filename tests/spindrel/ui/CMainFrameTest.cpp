#include "spindrel/ui/CMainFrame.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "spindrel/ui/CModifyCostsDlg.h"
#include "spindrel/ui/CPropertiesDlg.h"
#include "spindrel/ui/UiFixture.h"

namespace {

using CMainFrameTest = UiTest;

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

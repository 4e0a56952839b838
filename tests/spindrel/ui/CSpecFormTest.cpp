#include "spindrel/ui/CSpecForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <functional>
#include <string>
#include <vector>

#include "spindrel/ui/CModifyCostsDlg.h"
#include "spindrel/ui/PartIcons.h"
#include "spindrel/ui/UiFixture.h"

namespace {

using CSpecFormTest = UiTest;

// A text field of the form and the document text it edits.
struct TextEdit {
    QLineEdit* edit;
    const QenStr* stored;
};

// The car's text fields and those of the part with partId, shown in the form.
std::vector<TextEdit> TextEdits(CSpecForm& form, CSpindrelDoc& doc, int32_t partId)
{
    return {{form.CarNameEdit(), &doc.CarName},
            {form.CarIdEdit(), &doc.CarID},
            {form.PartNameEdit(), &doc.FindPart(partId)->Name},
            {form.MinCostEdit(), &doc.FindPart(partId)->MinCost},
            {form.MaxCostEdit(), &doc.FindPart(partId)->MaxCost}};
}

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int index = 0; index < combo->count(); ++index)
        items << combo->itemText(index);
    return items;
}

// A key that types one character, as a keyboard layout may give any.
void TypeCharacter(QWidget* widget, char16_t character)
{
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(QChar(character)), Qt::NoModifier);
}

TEST_F(CSpecFormTest, NewPartOnTheEngineTabOfAnEmptyDocument)
{
    Open();
    EXPECT_EQ(Form().RegionTabs()->currentIndex(), CSpecPart::kEngine);
    EXPECT_FALSE(Doc().IsModified());
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    ASSERT_EQ(List().rowCount(), 1);
    EXPECT_EQ(List().item(0, 0)->text(), QStringLiteral("New Part"));
    EXPECT_EQ(List().Mark(0, 0), PartIcons::kEngine);
    EXPECT_EQ(List().RowId(0), 1);
    EXPECT_EQ(Form().CurrentPart(), nullptr);
    EXPECT_FALSE(Form().PartNameEdit()->isEnabled());
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(frame->isWindowModified());
}

TEST_F(CSpecFormTest, ShowingADocumentSelectsTheTabOfItsRegionAndFillsNothingBack)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    EXPECT_EQ(Form().RegionTabs()->currentIndex(), CSpecPart::kEngine);
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Form().CarNameEdit()->text(), QStringLiteral("Rig"));
    EXPECT_EQ(Form().MinSkillCombo()->currentText(), QStringLiteral("Novice"));
    EXPECT_EQ(List().Mark(2, 4), PartIcons::kSoundMark);
    EXPECT_EQ(List().Mark(0, 4), -1);

    // The Body tab shows the body part; clicking its row makes it current.
    QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                      Form().RegionTabs()->tabRect(CSpecPart::kBody).center());
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{101}));
    ClickCell(0, 0);
    ASSERT_NE(Form().CurrentPart(), nullptr);
    EXPECT_EQ(Form().CurrentPart()->Id, 101);
    EXPECT_TRUE(Form().RegionRadio(CSpecPart::kBody)->isChecked());
    EXPECT_EQ(Form().MinCostEdit()->text(), QStringLiteral("25"));
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(CSpecFormTest, MarkClicksEditTheRelationsOfTheCurrentPart)
{
    Store("PairDep", 1);
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(0, 0);
    CSpecPart& block = *Doc().FindPart(1);
    CSpecPart& starter = *Doc().FindPart(2);
    ASSERT_EQ(Form().CurrentPart(), &block);

    ClickCell(1, 1);
    EXPECT_EQ(List().Mark(1, 1), PartIcons::kAttachMark);
    EXPECT_TRUE(block.HasAttachDep(2));
    EXPECT_TRUE(starter.HasRemoveDep(1));  // paired
    EXPECT_TRUE(Doc().IsModified());
    ClickCell(1, 1);
    EXPECT_EQ(List().Mark(1, 1), -1);
    EXPECT_FALSE(block.HasAttachDep(2));
    EXPECT_FALSE(starter.HasRemoveDep(1));

    // The own row refuses every dependency.
    ClickCell(0, 1);
    ClickCell(0, 2);
    EXPECT_EQ(List().Mark(0, 1), -1);
    EXPECT_EQ(List().Mark(0, 2), -1);
    EXPECT_EQ(CSpecPart::DepCount(block.AttachDeps), 0);

    ClickCell(2, 2);
    EXPECT_EQ(List().Mark(2, 2), PartIcons::kRemoveMark);
    EXPECT_TRUE(Doc().FindPart(3)->HasAttachDep(1));

    // Two parts in no set: both join a new one, and the current part's own row shows it too.
    ClickCell(1, 3);
    EXPECT_EQ(List().Mark(1, 3), PartIcons::kSetMark);
    EXPECT_EQ(List().Mark(0, 3), PartIcons::kSetMark);
    EXPECT_EQ(block.MutualExcMask, 1u);
    EXPECT_EQ(starter.MutualExcMask, 1u);
    ClickCell(1, 3);
    EXPECT_EQ(List().Mark(1, 3), -1);
    EXPECT_EQ(List().Mark(0, 3), -1);
    EXPECT_EQ(block.MutualExcMask, 0u);

    // The sound column does nothing.
    ClickCell(2, 4);
    EXPECT_EQ(List().Mark(2, 4), PartIcons::kSoundMark);
    EXPECT_EQ(Form().CurrentPart(), &block);
}

TEST_F(CSpecFormTest, DraggingARowMovesThePart)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Doc().SetModifiedFlag(false);
    QWidget* viewport = List().viewport();
    // Below the last row there is no row to drop on: the order stays and the drag ends.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(0, 0));
    QTest::mouseMove(viewport, CellCenter(1, 0));
    EXPECT_EQ(List().DragItem(), 0);
    const QPoint outside(CellCenter(2, 0).x(), List().visualRect(List().model()->index(2, 0)).bottom() + 40);
    QTest::mouseMove(viewport, outside);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_EQ(List().DragItem(), -1);
    EXPECT_EQ(PartOrder(), (std::vector<int32_t>{1, 2, 3, 101}));
    EXPECT_FALSE(Doc().IsModified());

    // The first row dropped on the third: it lands after it, and becomes the current part.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(0, 0));
    QTest::mouseMove(viewport, CellCenter(1, 0));
    QTest::mouseMove(viewport, CellCenter(2, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(2, 0));
    EXPECT_EQ(List().DragItem(), -1);
    EXPECT_EQ(PartOrder(), (std::vector<int32_t>{2, 3, 1, 101}));
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{2, 3, 1}));
    ASSERT_NE(Form().CurrentPart(), nullptr);
    EXPECT_EQ(Form().CurrentPart()->Id, 1);
    EXPECT_TRUE(Form().PartNameEdit()->isEnabled());
    EXPECT_TRUE(Doc().IsModified());

    // A row dropped on itself changes nothing.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(1, 0));
    QTest::mouseMove(viewport, CellCenter(1, 0) + QPoint(0, 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(1, 0) + QPoint(0, 5));
    EXPECT_EQ(PartOrder(), (std::vector<int32_t>{2, 3, 1, 101}));
}

TEST_F(CSpecFormTest, RegionAndSpecialRadiosRebuildTheList)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(1, 0);
    ASSERT_EQ(Form().CurrentPart()->Id, 2);
    QTest::mouseClick(Form().SpecialRadio(CSpecPart::kSpinner), Qt::LeftButton);
    EXPECT_EQ(Form().CurrentPart()->Special, CSpecPart::kSpinner);
    EXPECT_EQ(List().Mark(1, 0), CSpecPart::kSpinner);
    QTest::mouseClick(Form().RegionRadio(CSpecPart::kRGear), Qt::LeftButton);
    EXPECT_EQ(Doc().FindPart(2)->Region, CSpecPart::kRGear);
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(CSpecFormTest, MeshListOffersTheNamesOfThisDocumentsSceneOnly)
{
    objectNames["Rig.3ds"] = {"#block", "$hood", "^wheel", "#big block", "#q\"x", "plain", "#starter2", "#starter"};
    folder.WriteFile("car/Rig.3ds", "");
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    EXPECT_FALSE(meshReads.empty());

    // The valve has no mesh: showing it picks the first offered name and marks the document modified.
    ClickCell(2, 0);
    EXPECT_EQ(Items(Form().MeshCombo()),
              (QStringList{"#block", "$hood", "^wheel", "#starter2", "#starter"}));
    EXPECT_STREQ(Doc().FindPart(3)->MeshName.c_str(), "#block");
    EXPECT_EQ(Form().MeshCombo()->currentText(), QStringLiteral("#block"));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(frame->isWindowModified());

    // An exact name wins over an earlier one it is a prefix of.
    ClickCell(1, 0);
    EXPECT_EQ(Form().MeshCombo()->currentText(), QStringLiteral("#starter"));

    // A car whose scene cannot be read offers no names, not the previous car's.
    objectNames.clear();
    OpenSpec("other/Van.spec", "Car3dFile: \"Van.3ds\"\r\nPart#: 0001\r\nRegion: Engine\r\nMeshName: \"\"\r\n");
    ClickCell(0, 0);
    EXPECT_EQ(Form().MeshCombo()->count(), 0);
    EXPECT_TRUE(Doc().FindPart(1)->MeshName.IsEmpty());
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(CSpecFormTest, MeshMaskOffersOnlyThePartsRegion)
{
    Store("MeshMask", 1);
    objectNames["Rig.3ds"] = {"$hood", "#block", "^wheel", "#starter"};
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(0, 0);
    EXPECT_EQ(Items(Form().MeshCombo()), (QStringList{"#block", "#starter"}));
}

TEST_F(CSpecFormTest, RefusedValuesAreReportedAndTheControlShowsTheStoredValue)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(0, 0);
    QLineEdit* name = Form().PartNameEdit();
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, "\"");
    EXPECT_EQ(name->text(), QStringLiteral("Block"));
    EXPECT_STREQ(Doc().FindPart(1)->Name.c_str(), "Block");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains(QStringLiteral("part name")));

    QTest::keyClicks(name, " 2");
    EXPECT_STREQ(Doc().FindPart(1)->Name.c_str(), "Block 2");
    EXPECT_EQ(List().item(0, 0)->text(), QStringLiteral("Block 2"));

    // A cost refuses a comma as it is typed, saying why.
    QTest::keyClicks(Form().MaxCostEdit(), ",");
    EXPECT_STREQ(Doc().FindPart(1)->MaxCost.c_str(), "100");
    EXPECT_EQ(Form().MaxCostEdit()->text(), QStringLiteral("100"));
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, QStringLiteral("The maximum cost must be one word without a comma."));
}

// A character the document would refuse is not taken, and the document's reason is shown; the text typed around
// it, the cursor and the undo history stay: Ctrl+Z takes back the whole typing, refused key and all.
TEST_F(CSpecFormTest, ARefusedCharacterKeepsTheTextTheCursorAndTheUndo)
{
    const struct {
        const char* name;
        std::function<QLineEdit*(CSpecForm&)> field;
        const char* before;
        char refused;
        const char* typed;  // what the keys around the refused one make of the value
        const char* message;
    } cases[] = {
        {"part name", [](CSpecForm& form) { return form.PartNameEdit(); }, "Starter", '"', "abcStarter",
         "The part name cannot hold a double quote or a line break."},
        {"car name", [](CSpecForm& form) { return form.CarNameEdit(); }, "Rig", '"', "abcRig",
         "The car name cannot hold a double quote or a line break."},
        {"car ID", [](CSpecForm& form) { return form.CarIdEdit(); }, "12", ' ', "abc12", "The car ID cannot hold a blank."},
        {"maximum cost", [](CSpecForm& form) { return form.MaxCostEdit(); }, "40", ',', "abc40",
         "The maximum cost must be one word without a comma."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        Open();
        OpenSpec("car/Rig.spec", kRigSpec);
        Activate();
        ClickCell(1, 0);  // the starter
        QLineEdit* edit = c.field(Form());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, "ab");
        QTest::keyClick(edit, c.refused);
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(edit->cursorPosition(), 2);
        QTest::keyClicks(edit, "c");
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.before));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(desktop.messages.size(), 1u);
        ASSERT_TRUE(frame->OnSave());
        EXPECT_EQ(CSpecFile().Write(Doc(), CSpecFile::Form::Long), folder.ReadFile("car/Rig.spec"));
        EXPECT_NE(folder.ReadFile("car/Rig.spec").find(c.typed), std::string::npos);
    }
}

// Every byte from 0x20 to 0xFF shows as the character of that number, and a value the user did not edit is
// saved with its bytes: showing parts, choosing a mesh and a sound and typing a cost change only those fields.
TEST_F(CSpecFormTest, EightBitNamesKeepTheirBytes)
{
    std::string table;  // 0x20 to 0xFF without the double quote, which ends a quoted value
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte != '"')
            table += static_cast<char>(byte);
    }
    const std::string mesh = '#' + table.substr(1);  // no blank in a mesh name
    const std::string scene = "R\xEFg.3ds";
    const std::string sound = "st\xE4rt.wav";
    folder.WriteFile("car/" + scene, "");
    folder.WriteFile("car/" + sound, "");
    objectNames[scene] = {"#block", mesh, "#\xE9tui"};

    const std::string head = ";-- Car specification file generated by Spindrel. --\r\n"
                             ";----------- I dare you to edit this. ------------\r\n"
                             "\r\n"
                             "Car: \"" + table + "\"\r\n"
                             "Car3dFile: \"" + scene + "\"\r\n"
                             "CarID: 12\r\n"
                             "CarMinSkill: 1\r\n"
                             "\r\n"
                             "; Engine\r\n"
                             ";---------------------------------------------------\r\n"
                             "Part#: 0001\r\n"
                             "Name: \"" + table + "\" Stock\r\n"
                             "Region: Engine\r\n"
                             "MeshName: \"#\xE9tui\"\r\n"
                             "CostRange: 10, 100\r\n"
                             "IgSound: \"" + sound + "\"\r\n"
                             ";---------------------------------------------------\r\n"
                             "Part#: 0002\r\n"
                             "Name: \"V\xE9lo\" Stock\r\n"
                             "Region: Engine\r\n"
                             "MeshName: \"#block\"\r\n";
    const std::string tail = "\r\n"
                             "; Body\r\n"
                             "\r\n"
                             "; Rgear\r\n";
    const std::string before = head + "CostRange: 20, 90\r\n" + tail;
    Open();
    OpenSpec("car/Rig.spec", before);
    Activate();

    QString shown;
    for (int code = 0x20; code <= 0xFF; ++code) {
        if (code != '"')
            shown += QChar(code);
    }
    EXPECT_EQ(List().item(0, 0)->text(), shown);
    EXPECT_EQ(List().item(1, 0)->text(), QStringLiteral("V\u00E9lo"));
    EXPECT_EQ(Form().Car3dCombo()->currentText(), QStringLiteral("R\u00EFg.3ds"));
    EXPECT_EQ(List().Mark(0, 4), PartIcons::kSoundMark);

    // Showing the first part changes nothing.
    ClickCell(0, 0);
    EXPECT_EQ(Form().MeshCombo()->currentText(), QStringLiteral("#\u00E9tui"));
    EXPECT_EQ(Form().SoundCombo()->currentText(), QStringLiteral("st\u00E4rt.wav"));
    EXPECT_FALSE(Doc().IsModified());
    ASSERT_TRUE(frame->OnSave());
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"), before);

    // The second part takes the mesh named by the table and the sound, chosen with the keys, and a new cost.
    ClickCell(1, 0);
    EXPECT_FALSE(Doc().IsModified());
    Form().MeshCombo()->setFocus();
    QTest::keyClick(Form().MeshCombo(), Qt::Key_Down);
    EXPECT_EQ(std::string(Doc().FindPart(2)->MeshName.c_str()), mesh);
    Form().SoundCombo()->setFocus();
    QTest::keyClick(Form().SoundCombo(), Qt::Key_Down);
    QTest::keyClick(Form().SoundCombo(), Qt::Key_Down);
    EXPECT_EQ(std::string(Doc().FindPart(2)->IgSound.c_str()), sound);
    Form().MaxCostEdit()->setFocus();
    Form().MaxCostEdit()->selectAll();
    QTest::keyClicks(Form().MaxCostEdit(), "150");
    QTest::keyClick(Form().MaxCostEdit(), Qt::Key_Tab);
    ASSERT_TRUE(frame->OnSave());
    EXPECT_TRUE(desktop.messages.empty());

    std::string after = head + "CostRange: 20, 150\r\n" + "IgSound: \"" + sound + "\"\r\n" + tail;
    after.replace(after.rfind("MeshName: \"#block\""), 18, "MeshName: \"" + mesh + "\"");
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"), after);
}

// A cost is typed freely: the field may stand empty on the way to a new cost, and only a field left empty (by
// Tab, or by a save while it has the focus) is reported, showing the stored cost again.
TEST_F(CSpecFormTest, CostsAreTypedFreelyAndAnEmptyOneIsReportedOnLeaving)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QLineEdit* max = Form().MaxCostEdit();
    QTest::mouseClick(max, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), max);
    QTest::keyClick(max, Qt::Key_End);
    QTest::keyClick(max, Qt::Key_Backspace);
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "4");
    QTest::keyClick(max, Qt::Key_Backspace);
    EXPECT_EQ(max->text(), QString());
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "4");
    QTest::keyClicks(max, "70");
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "70");
    // A comma and a blank inside the cost are refused as they are typed, each saying why.
    QTest::keyClicks(max, ",5");
    EXPECT_EQ(max->text(), QStringLiteral("705"));
    QTest::keyClick(max, Qt::Key_Backspace);
    QTest::keyClick(max, Qt::Key_Left);
    QTest::keyClick(max, Qt::Key_Space);
    EXPECT_EQ(max->text(), QStringLiteral("70"));
    ASSERT_EQ(desktop.messages.size(), 2u);
    for (const FakeDesktop::Shown& shown : desktop.messages)
        EXPECT_EQ(shown.text, QStringLiteral("The maximum cost must be one word without a comma."));
    desktop.messages.clear();
    QTest::keyClick(max, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), max);
    EXPECT_TRUE(desktop.messages.empty());
    ASSERT_TRUE(frame->OnSave());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("CostRange: 20, 70\r\n"), std::string::npos);

    // Left empty: reported when the field loses the focus, and the stored cost shows again.
    EmptyField(max, Qt::Key_Delete);
    EXPECT_TRUE(desktop.messages.empty());
    QTest::keyClick(max, Qt::Key_Tab);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("The maximum cost must be one word without a comma."));
    EXPECT_EQ(max->text(), QStringLiteral("70"));
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "70");
    EXPECT_FALSE(Doc().IsModified());

    // Emptied and saved while it has the focus: reported, and nothing is written.
    QLineEdit* min = Form().MinCostEdit();
    EmptyField(min, Qt::Key_Backspace);
    QTest::keyClicks(min, "  ");
    QTest::keyClick(min, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].text, QStringLiteral("The minimum cost must be one word without a comma."));
    EXPECT_EQ(min->text(), QStringLiteral("20"));
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("CostRange: 20, 70\r\n"), std::string::npos);
    QTest::keyClicks(min, "5");
    QTest::keyClick(min, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(desktop.messages.size(), 2u);
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("CostRange: 205, 70\r\n"), std::string::npos);
}

// Every edit keeps to the length the document takes, which keeps each statement within a line; characters
// that have no byte in the 8-bit text are refused as they are typed.
TEST_F(CSpecFormTest, EditsKeepToWhatTheTextCanCarry)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(0, 0);
    const std::vector<TextEdit> edits = TextEdits(Form(), Doc(), 1);
    for (const auto& [edit, stored] : edits) {
        SCOPED_TRACE(edit->text().toStdString());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString(130, QChar('8')));
        EXPECT_EQ(edit->text(), QString(128, QChar('8')));
        EXPECT_EQ(std::string(stored->c_str()), std::string(128, '8'));
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeCharacter(edit, u'\u20AC');
        EXPECT_EQ(std::string(stored->c_str()), std::string(127, '8'));
        TypeCharacter(edit, u'\u00E9');
        EXPECT_EQ(std::string(stored->c_str()), std::string(127, '8') + "\xE9");
    }
    EXPECT_TRUE(desktop.messages.empty());
}

// Both dependency marks of a row show when the current part has both, so a click on either cell shows.
TEST_F(CSpecFormTest, BothDependencyMarksShow)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(0, 0);
    CSpecPart& block = *Doc().FindPart(1);
    ClickCell(1, 1);
    ClickCell(1, 2);
    EXPECT_TRUE(block.HasAttachDep(2));
    EXPECT_TRUE(block.HasRemoveDep(2));
    EXPECT_EQ(List().Mark(1, 1), PartIcons::kAttachMark);
    EXPECT_EQ(List().Mark(1, 2), PartIcons::kRemoveMark);
    EXPECT_TRUE(Drawn(1, 1, PartIcons::kAttachMark));
    EXPECT_TRUE(Drawn(1, 2, PartIcons::kRemoveMark));

    // A second click on the remove cell removes that dependency alone.
    ClickCell(1, 2);
    EXPECT_TRUE(block.HasAttachDep(2));
    EXPECT_FALSE(block.HasRemoveDep(2));
    EXPECT_TRUE(Drawn(1, 1, PartIcons::kAttachMark));
    EXPECT_FALSE(Drawn(1, 2, PartIcons::kRemoveMark));
}

// A control writes back only its own field, and only when the user edits it: a name longer than the name
// field's limit stays whole while the costs are edited.
TEST_F(CSpecFormTest, EachControlWritesOnlyItsOwnField)
{
    const std::string longName(200, 'n');
    Open();
    OpenSpec("car/Rig.spec", "Part#: 0001\r\nRegion: Engine\r\nName: \"" + longName + "\" Stock\r\n");
    ClickCell(0, 0);
    QTest::keyClicks(Form().MinCostEdit(), "5");
    QTest::mouseClick(Form().AmeaCheck(), Qt::LeftButton);
    const CSpecPart& part = *Doc().FindPart(1);
    EXPECT_EQ(std::string(part.Name.c_str()), longName);
    EXPECT_STREQ(part.MinCost.c_str(), "105");
    EXPECT_TRUE(part.AMEA);
}

// New Part gives an id no other part has, so its row, a click on it, a name typed there and a drag reach the new
// part. On the sample a body part added after the bonnet is trashed takes 103: 101 and 102 are the engine
// block's and the starter's. A part whose region changed keeps its id, which its old region's next part passes.
TEST_F(CSpecFormTest, NewPartGetsAnIdNoOtherPartHas)
{
    const std::string cobra = CobraSpec();
    ASSERT_FALSE(cobra.empty());
    Open();
    OpenSpec("Cobra/Cobra.spec", cobra);
    Activate();
    QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                      Form().RegionTabs()->tabRect(CSpecPart::kBody).center());
    ClickCell(0, 0);
    ASSERT_STREQ(Form().CurrentPart()->Name.c_str(), "Bonnet");
    QTest::mouseClick(Form().TrashButton(), Qt::LeftButton);
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{103, 104}));

    ClickCell(0, 0);
    ASSERT_NE(Form().CurrentPart(), nullptr);
    EXPECT_EQ(Form().CurrentPart()->Id, 103);
    EXPECT_EQ(Form().PartNameEdit()->text(), QStringLiteral("New Part"));
    QTest::mouseClick(Form().PartNameEdit(), Qt::LeftButton);
    Form().PartNameEdit()->selectAll();
    QTest::keyClicks(Form().PartNameEdit(), "Hood");
    EXPECT_EQ(List().item(0, 0)->text(), QStringLiteral("Hood"));
    EXPECT_STREQ(Doc().FindPart(101)->Name.c_str(), "Engine block");

    // The second new part dragged above the first.
    QWidget* viewport = List().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(1, 0));
    QTest::mouseMove(viewport, CellCenter(1, 0) - QPoint(0, 6));
    QTest::mouseMove(viewport, CellCenter(0, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(0, 0));
    EXPECT_EQ(PartOrder(), (std::vector<int32_t>{101, 102, 301, 104, 103}));
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{104, 103}));

    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
    const std::string saved = folder.ReadFile("Cobra/Cobra.spec");
    EXPECT_NE(saved.find("; Body\r\n"
                         ";---------------------------------------------------\r\n"
                         "Part#: 0104\r\n"
                         "Name: \"New Part\" Stock\r\n"
                         "Region: Body\r\n"
                         "MeshName: \"\"\r\n"
                         "CostRange: 10, 100\r\n"
                         ";---------------------------------------------------\r\n"
                         "Part#: 0103\r\n"
                         "Name: \"Hood\" Stock\r\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("Part#: 0101\r\nName: \"Engine block\" Stock\r\n"), std::string::npos);

    // The starter moved to the body: the next engine part passes its id.
    QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                      Form().RegionTabs()->tabRect(CSpecPart::kEngine).center());
    ClickCell(1, 0);
    ASSERT_EQ(Form().CurrentPart()->Id, 102);
    QTest::mouseClick(Form().RegionRadio(CSpecPart::kBody), Qt::LeftButton);
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{101, 105}));
}

// The highlighted row is the part the fields edit. On the sample, the starter motor moved to the body by its radio
// leaves the engine list with no row highlighted (the engine block's row, which takes its place, is not), and Trash
// deletes nothing while no row is; the body tab highlights the starter motor's row, where Trash asks about it, and
// the engine tab none.
TEST_F(CSpecFormTest, TheHighlightedRowIsThePartTheFieldsEdit)
{
    Open();
    OpenSpec("Cobra/Cobra.spec", CobraSpec());
    Activate();
    ClickCell(1, 0);
    ASSERT_STREQ(Form().CurrentPart()->Name.c_str(), "Starter motor");
    EXPECT_EQ(RowsDrawnSelected(), std::vector<int>{1});

    QTest::mouseClick(Form().RegionRadio(CSpecPart::kBody), Qt::LeftButton);
    EXPECT_EQ(RowIds(), std::vector<int32_t>{101});
    EXPECT_TRUE(RowsDrawnSelected().empty());
    EXPECT_TRUE(List().selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(Form().PartNameEdit()->text(), QStringLiteral("Starter motor"));
    desktop.yesNo = {false};
    QTest::mouseClick(Form().TrashButton(), Qt::LeftButton);
    EXPECT_FALSE(Form().TrashButton()->isEnabled());
    EXPECT_TRUE(desktop.questions.empty());

    QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                      Form().RegionTabs()->tabRect(CSpecPart::kBody).center());
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{102, 201}));
    EXPECT_EQ(RowsDrawnSelected(), std::vector<int>{0});
    QTest::mouseClick(Form().TrashButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(desktop.questions[0].text,
              QStringLiteral("Are you sure you want to completely delete this part (Starter motor) ?"));
    QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                      Form().RegionTabs()->tabRect(CSpecPart::kEngine).center());
    EXPECT_TRUE(RowsDrawnSelected().empty());
    EXPECT_FALSE(Form().TrashButton()->isEnabled());
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(102));
}

TEST_F(CSpecFormTest, TrashDeletesOnlyOnYes)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(1, 0);
    desktop.yesNo = {false};
    QTest::mouseClick(Form().TrashButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.questions.size(), 1u);
    EXPECT_EQ(desktop.questions[0].title, QStringLiteral("Delete Part Confirmation"));
    EXPECT_EQ(desktop.questions[0].text,
              QStringLiteral("Are you sure you want to completely delete this part (Starter) ?"));
    EXPECT_EQ(PartOrder(), (std::vector<int32_t>{1, 2, 3, 101}));
    QTest::mouseClick(Form().TrashButton(), Qt::LeftButton);
    EXPECT_EQ(PartOrder(), (std::vector<int32_t>{1, 3, 101}));
    EXPECT_EQ(Form().CurrentPart(), nullptr);
    EXPECT_FALSE(Form().TrashButton()->isEnabled());
}

}  // namespace

#include "support/Scene3dsBytes.h"

namespace {

// The editor's own reader behind the form: names of a written scene, nothing for a file that is not there.
TEST_F(CSpecFormTest, ObjectNamesOfTheCarsScene)
{
    Scene3dsBytes scene;
    scene.BeginFile().BeginObject("#block").End().BeginObject("$hood").End().BeginObject("^wheel").End().EndAll();
    folder.WriteFile("car/Rig.3ds", scene.Data());
    const QenStr path = (folder.Path().string() + "/CAR/rig.3DS").c_str();
    EXPECT_EQ(ReadObjectNames(path), (std::vector<std::string>{"#block", "$hood", "^wheel"}));
    EXPECT_EQ(ReadObjectNames((folder.Path().string() + "/car/Van.3ds").c_str()), std::nullopt);
    EXPECT_EQ(ReadObjectNames((folder.Path().string() + "/car").c_str()), std::nullopt);

    // The window with its own reader offers them.
    frame = std::make_unique<CMainFrame>(desktop);
    frame->show();
    OpenSpec("car/Rig.spec", kRigSpec);
    ClickCell(2, 0);
    EXPECT_EQ(Items(Form().MeshCombo()), (QStringList{"#block", "$hood", "^wheel"}));
}

}  // namespace

namespace {

using CSpecFormEdgeTest = UiTest;

// With six-digit ids an attach list reaches the reader's line after 126 ids ("AttachDep: " and 126 ids joined by
// ", " take 1,017 characters; a 127th takes 1,025): the click that would add it is refused with a message, on
// both parts of the pair, and the list's line reads back whole.
TEST_F(CSpecFormEdgeTest, ADependencyThatWouldMakeItsLineTooLongIsRefused)
{
    std::string text = "Car: \"Rig\"\r\nPart#: 100000\r\nRegion: Engine\r\nAttachDep: ";
    for (int id = 100001; id <= 100126; ++id)
        text += std::to_string(id) + (id < 100126 ? ", " : "\r\n");
    for (int id = 100001; id <= 100127; ++id)
        text += "Part#: " + std::to_string(id) + "\r\nRegion: Engine\r\n";
    Open();
    OpenSpec("car/Rig.spec", text);
    ClickCell(0, 0);
    ASSERT_EQ(Form().CurrentPart(), Doc().FindPart(100000));
    List().scrollToBottom();
    Settle();
    ClickCell(127, 1);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("The dependency list would make a line of 1025 characters; "
                                                       "a line of the .spec text holds at most 1023."));
    EXPECT_EQ(CSpecPart::DepCount(Doc().FindPart(100000)->AttachDeps), 126);
    EXPECT_EQ(CSpecPart::DepCount(Doc().FindPart(100127)->RemoveDeps), 0);
    EXPECT_EQ(List().Mark(127, 1), -1);
    EXPECT_FALSE(Doc().IsModified());

    // Removing one makes room for the new one.
    ClickCell(126, 1);
    ClickCell(127, 1);
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(Doc().FindPart(100000)->HasAttachDep(100127));
    ASSERT_TRUE(frame->OnSave());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find(", 100125, 100127\r\n"), std::string::npos);
}

// In the compressed form a part's record is one line: an edit that would make it longer than the reader keeps is
// refused, and a save of a record that already is (from a file) is refused naming the part.
TEST_F(CSpecFormEdgeTest, ARecordThatWouldNotFitItsLineIsRefused)
{
    Store("SaveCompressed", 1);
    const std::string name(950, 'n');
    const std::string text = "Car: \"Rig\"\r\nPart#: 0001\r\nName: \"" + name +
                             "\" Stock\r\nRegion: Engine\r\nMeshName: \"\"\r\nCostRange: 10, 100\r\n";
    Open();
    OpenSpec("car/Rig.spec", text);
    ClickCell(0, 0);
    QLineEdit* max = Form().MaxCostEdit();
    max->setFocus();
    max->end(false);
    QTest::keyClicks(max, "5");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("The maximum cost would make a line of 1032 characters; a "
                                                       "line of the .spec text holds at most 1023."));
    EXPECT_STREQ(Doc().FindPart(1)->MaxCost.c_str(), "100");
    EXPECT_EQ(max->text(), QStringLiteral("100"));

    // Shortening is taken, though the record is still too long for a line; saving it is not.
    QLineEdit* partName = Form().PartNameEdit();
    partName->setFocus();
    partName->end(false);
    QTest::keyClick(partName, Qt::Key_Backspace);
    EXPECT_EQ(Doc().FindPart(1)->Name.Length(), 949);
    EXPECT_FALSE(frame->OnSave());
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[1].text.endsWith(
        QStringLiteral("Part 0001 would take a line of 1030 characters; a line holds at most 1023.")))
        << desktop.messages[1].text.toStdString();
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"), text);
}

// A value longer than its field's limit (written by hand, or by an older editor) shows whole, can be shortened
// one character at a time, and never grows past the length it was shown with.
TEST_F(CSpecFormEdgeTest, AValueLongerThanItsFieldShowsWhole)
{
    const std::string longName = std::string(128, 'x') + std::string(64, 'y');
    Open();
    OpenSpec("car/Rig.spec", "Car: \"" + longName + "\"\r\nCarID: " + std::string(200, '7') + "\r\nPart#: 0001\r\n"
                             "Name: \"" + longName + "\" Stock\r\nRegion: Engine\r\nCostRange: " +
                             std::string(150, '1') + ", " + std::string(140, '9') + "\r\n");
    ClickCell(0, 0);
    const std::vector<TextEdit> edits = TextEdits(Form(), Doc(), 1);
    for (const auto& [edit, stored] : edits) {
        const std::string value(stored->c_str());
        SCOPED_TRACE(value);
        EXPECT_EQ(edit->text().toStdString(), value);
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        const std::string shorter = value.substr(0, value.size() - 1);
        EXPECT_EQ(std::string(stored->c_str()), shorter);
        QTest::keyClicks(edit, "12");
        EXPECT_EQ(std::string(stored->c_str()), shorter + "1");
        EXPECT_EQ(edit->text().toStdString(), shorter + "1");
    }
    EXPECT_TRUE(desktop.messages.empty());
}

// Undo and redo of a value longer than its field's limit, read from a file: a part name of 1,009 characters (its
// line, "Name: " and the quotes and " Stock" besides, is the 1,023 a line holds) shortened by one comes back whole
// and goes again, without a message, and the value saved is the one in the field.
TEST_F(CSpecFormEdgeTest, UndoGivesBackAValueLongerThanItsField)
{
    const std::string name(1009, 'L');
    Open();
    OpenSpec("car/Rig.spec", "Part#: 0001\r\nName: \"" + name + "\" Stock\r\nRegion: Engine\r\nMeshName: \"\"\r\n"
                             "CostRange: 10, 100\r\n");
    Activate();
    ClickCell(0, 0);
    QLineEdit* edit = Form().PartNameEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Doc().FindPart(1)->Name.Length(), 1008);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), name);
    EXPECT_EQ(std::string(Doc().FindPart(1)->Name.c_str()), name);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->text().size(), 1008);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text().size(), 1009);
    EXPECT_TRUE(desktop.messages.empty());
    ASSERT_TRUE(frame->OnSave());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("Name: \"" + name + "\" Stock\r\n"), std::string::npos);
}

// A cost backspaced to empty and left gets back the cost from before the edit, not what its first keystroke left.
TEST_F(CSpecFormEdgeTest, ACostLeftEmptyGetsBackItsValueFromBeforeTheEdit)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QLineEdit* max = Form().MaxCostEdit();
    BackspaceToEmpty(max);
    QTest::keyClick(max, Qt::Key_Tab);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("The maximum cost must be one word without a comma."));
    EXPECT_EQ(max->text(), QStringLiteral("40"));
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "40");
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_FALSE(frame->isWindowModified());
    ASSERT_TRUE(frame->OnSave());
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("CostRange: 20, 40\r\n"), std::string::npos);

    // After a cost was typed and kept, a later edit left empty goes back to that cost.
    QTest::mouseClick(max, Qt::LeftButton);
    max->selectAll();
    QTest::keyClicks(max, "70");
    QTest::keyClick(max, Qt::Key_Tab);
    QTest::mouseClick(max, Qt::LeftButton);
    QTest::keyClick(max, Qt::Key_End);
    QTest::keyClick(max, Qt::Key_Backspace);
    QTest::keyClick(max, Qt::Key_Backspace);
    QTest::keyClick(max, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(max->text(), QStringLiteral("70"));
    QTest::keyClick(max, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(folder.ReadFile("car/Rig.spec").find("CostRange: 20, 70\r\n"), std::string::npos);
}

// Ctrl+S with an empty cost field warns once, though the message box takes the focus from the field.
TEST_F(CSpecFormEdgeTest, SavingWithAnEmptyCostWarnsOnce)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QWidget box;
    desktop.onMessage = [&box] {
        box.show();
        QApplication::setActiveWindow(&box);
    };
    QLineEdit* min = Form().MinCostEdit();
    EmptyField(min, Qt::Key_Delete);
    QTest::keyClick(min, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(min->text(), QStringLiteral("20"));
    EXPECT_EQ(folder.ReadFile("car/Rig.spec"), kRigSpec);
}

// A click on another part with a cost field left empty: the message box that reports the cost takes the focus
// and with it the mouse button's release, as a modal box does. The cost comes back on the part it was typed
// in, and the form shows the clicked part, as the list does.
TEST_F(CSpecFormEdgeTest, AClickOnAnotherPartWithAnEmptyCostShowsThatPart)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QWidget box;
    desktop.onMessage = [this, &box] {
        box.show();
        QApplication::setActiveWindow(&box);
        QTest::mouseRelease(&box, Qt::LeftButton);
        box.hide();
        Activate();
    };
    QLineEdit* max = Form().MaxCostEdit();
    EmptyField(max, Qt::Key_Backspace);
    QTest::mousePress(List().viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(0, 0));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "40");

    EXPECT_EQ(List().selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(List().selectionModel()->isRowSelected(0));
    ASSERT_NE(Form().CurrentPart(), nullptr);
    EXPECT_EQ(Form().CurrentPart()->Id, 1);
    EXPECT_EQ(Form().PartNameEdit()->text(), QStringLiteral("Block"));
    EXPECT_EQ(max->text(), QStringLiteral("100"));
    QTest::mouseClick(Form().PartNameEdit(), Qt::LeftButton);
    QTest::keyClick(Form().PartNameEdit(), Qt::Key_End);
    QTest::keyClicks(Form().PartNameEdit(), "X");
    EXPECT_STREQ(Doc().FindPart(1)->Name.c_str(), "BlockX");
    EXPECT_STREQ(Doc().FindPart(2)->Name.c_str(), "Starter");
}

// Reaching the list by keys with a cost field left empty reports the cost there; the keys that then move in the
// list show their part, and the list and the form agree.
TEST_F(CSpecFormEdgeTest, KeysInTheListAfterAnEmptyCostShowTheirPart)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QLineEdit* min = Form().MinCostEdit();
    EmptyField(min, Qt::Key_Delete);
    for (int tab = 0; tab < 40 && QApplication::focusWidget() != &List(); ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &List());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_STREQ(Doc().FindPart(2)->MinCost.c_str(), "20");

    const struct {
        Qt::Key key;
        int row;
        int32_t id;
    } moves[] = {{Qt::Key_Down, 2, 3}, {Qt::Key_Home, 0, 1}, {Qt::Key_End, 2, 3}, {Qt::Key_Up, 1, 2}};
    for (const auto& [key, row, id] : moves) {
        SCOPED_TRACE(id);
        QTest::keyClick(&List(), key);
        EXPECT_TRUE(List().selectionModel()->isRowSelected(row));
        ASSERT_NE(Form().CurrentPart(), nullptr);
        EXPECT_EQ(Form().CurrentPart()->Id, id);
        EXPECT_EQ(Form().PartNameEdit()->text().toStdString(), Doc().FindPart(id)->Name.c_str());
    }
    EXPECT_EQ(desktop.messages.size(), 1u);
}

// Switching to another program's window leaves an empty cost field as it is; moving to another control of the
// window finishes it.
TEST_F(CSpecFormEdgeTest, AnEmptyCostWaitsWhileTheWindowIsInactive)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QLineEdit* max = Form().MaxCostEdit();
    EmptyField(max, Qt::Key_Delete);

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(desktop.messages.empty());
    Activate();
    EXPECT_EQ(QApplication::focusWidget(), max);
    EXPECT_EQ(max->text(), QString());

    QTest::keyClicks(max, "55");
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "55");
    max->selectAll();
    QTest::keyClick(max, Qt::Key_Delete);
    QTest::mouseClick(Form().PartNameEdit(), Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(max->text(), QStringLiteral("40"));
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "40");
}

// The region radios and the Custom box refuse, at the click and with a message, a change that would make the
// part's record longer than a line the reader keeps; the control shows the stored value again. In the compressed
// form the record takes 79 characters besides the name, 1,023 with a name of 944: Engine is two characters longer
// than Body, Rgear one, Custom one longer than Stock. In the long form the name's line alone, 14 characters
// besides the name, 1,023 with a name of 1,009, holds the custom mark, and the region has a line of its own.
TEST_F(CSpecFormEdgeTest, ARegionOrCustomMarkThatWouldNotFitItsLineIsRefused)
{
    enum class Click { Engine, RGear, Custom };
    const struct {
        const char* name;
        bool compressed;
        int nameLength;
        Click click;
        const char* message;  // null when the change is taken
    } cases[] = {
        {"compressed, to Engine", true, 944, Click::Engine,
         "The region would make a line of 1025 characters; a line of the .spec text holds at most 1023."},
        {"compressed, to RGear", true, 944, Click::RGear,
         "The region would make a line of 1024 characters; a line of the .spec text holds at most 1023."},
        {"compressed, Custom", true, 944, Click::Custom,
         "The Custom mark would make a line of 1024 characters; a line of the .spec text holds at most 1023."},
        {"compressed, Custom with room", true, 943, Click::Custom, nullptr},
        {"long, Custom", false, 1009, Click::Custom,
         "The Custom mark would make a line of 1024 characters; a line of the .spec text holds at most 1023."},
        {"long, to Engine", false, 1009, Click::Engine, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store("SaveCompressed", c.compressed ? 1 : 0);
        desktop.messages.clear();
        Open();
        OpenSpec("car/Rig.spec", "Part#: 0101\r\nName: \"" + std::string(static_cast<size_t>(c.nameLength), 'n') +
                                     "\" Stock\r\nRegion: Body\r\nMeshName: \"\"\r\nCostRange: 10, 100\r\n");
        QTest::mouseClick(Form().RegionTabs(), Qt::LeftButton, Qt::NoModifier,
                          Form().RegionTabs()->tabRect(CSpecPart::kBody).center());
        ClickCell(0, 0);
        CSpecPart& part = *Doc().FindPart(101);
        ASSERT_EQ(Form().CurrentPart(), &part);
        QAbstractButton* button = c.click == Click::Engine  ? Form().RegionRadio(CSpecPart::kEngine)
                                  : c.click == Click::RGear ? Form().RegionRadio(CSpecPart::kRGear)
                                                            : static_cast<QAbstractButton*>(Form().CustomCheck());
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.message == nullptr) {
            EXPECT_TRUE(desktop.messages.empty());
            EXPECT_TRUE(button->isChecked());
            EXPECT_TRUE(Doc().IsModified());
            continue;
        }
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].text, QString::fromLatin1(c.message));
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(part.Region, CSpecPart::kBody);
        EXPECT_TRUE(Form().RegionRadio(CSpecPart::kBody)->isChecked());
        EXPECT_FALSE(part.Custom);
        EXPECT_FALSE(Form().CustomCheck()->isChecked());
        EXPECT_EQ(RowIds(), std::vector<int32_t>{101});
        EXPECT_FALSE(Doc().IsModified());
        EXPECT_TRUE(frame->OnSave());
    }
}

// Modify Costs with a cost field left empty multiplies the cost the field gets back, not what its last keystroke
// left: 40 emptied by two Backspaces, times 2, is 80.
TEST_F(CSpecFormEdgeTest, ModifyCostsWithAnEmptyCostUsesTheCostTheFieldGetsBack)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    QLineEdit* max = Form().MaxCostEdit();
    BackspaceToEmpty(max);
    ASSERT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "4");
    desktop.runDialog = [](QDialog& dialog) {
        auto& costs = dynamic_cast<CModifyCostsDlg&>(dialog);
        costs.AffectMin()->setChecked(false);
        costs.Factor()->selectAll();
        QTest::keyClicks(costs.Factor(), "2");
        QTest::mouseClick(costs.MultiplyButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    frame->Action(QStringLiteral("Modify Costs..."))->trigger();
    EXPECT_STREQ(Doc().FindPart(2)->MaxCost.c_str(), "  80");
    EXPECT_EQ(max->text(), QStringLiteral("  80"));
    EXPECT_STREQ(Doc().FindPart(1)->MaxCost.c_str(), " 200");
    // The field is reported as on leaving it, before the dialog opens.
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("The maximum cost must be one word without a comma."));
}

// A menu opened and closed again, by the mouse or by the keyboard, leaves an empty cost field as it is: no
// message, the field still empty and the focus back in it; leaving it for another control then reports it.
TEST_F(CSpecFormEdgeTest, AMenuLeavesAnEmptyCostAloneByMouseOrKeyboard)
{
    const auto escape = [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    };
    const struct {
        const char* name;
        std::function<void(CMainFrame&)> open;
    } ways[] = {
        {"the mouse", [](CMainFrame& frame) {
             QMenuBar* bar = frame.menuBar();
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions()[0]).center());
         }},
        {"Alt+F", [](CMainFrame& frame) { QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        desktop.messages.clear();
        Open();
        OpenSpec("car/Rig.spec", kRigSpec);
        Activate();
        ClickCell(1, 0);
        QLineEdit* max = Form().MaxCostEdit();
        EmptyField(max, Qt::Key_Delete);
        way.open(*frame);
        escape();
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_EQ(max->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), max);
        QTest::keyClick(max, Qt::Key_Tab);
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(max->text(), QStringLiteral("40"));
    }
}

}  // namespace

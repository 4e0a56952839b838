#include <QPixmap>
#include <QPushButton>

#include "spindrel/ui/PartIcons.h"
#include "spindrel/ui/UiFixture.h"

namespace {

using ScreenshotTest = UiTest;

// A picture to look at, not compared with anything: the main window with the sample car open and its starter
// selected, written as build/<preset>/spindrel-main-window.png. A new part that the starter must see removed
// first, and a set shared with the block, put a mark in each of the four mark columns.
TEST_F(ScreenshotTest, MainWindowWithTheSampleCar)
{
    objectNames["Cobra.3ds"] = {"#block", "#starter", "$bonnet", "^wheel_fl", "^wheel_fr"};
    Store("ShowGrid", 1);
    Store("ShowDebug", 1);
    Open();
    const QString sample = QStringLiteral(QR_SOURCE_DIR "/examples/Data/Cars/Cobra/Cobra.spec");
    ASSERT_TRUE(frame->LoadFile(sample));
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    ClickCell(0, 0);
    ClickCell(1, 0);
    ASSERT_NE(Form().CurrentPart(), nullptr);
    EXPECT_STREQ(Form().CurrentPart()->Name.c_str(), "Starter motor");
    ClickCell(0, 3);
    ClickCell(2, 2);
    EXPECT_EQ(List().Mark(0, 1), PartIcons::kAttachMark);
    EXPECT_EQ(List().Mark(2, 2), PartIcons::kRemoveMark);
    EXPECT_EQ(List().Mark(0, 3), PartIcons::kSetMark);
    EXPECT_EQ(List().Mark(0, 4), PartIcons::kSoundMark);
    QApplication::processEvents();
    const QPixmap picture = frame->grab();
    EXPECT_GT(picture.width(), 400);
    const QString path = QStringLiteral(QR_BUILD_DIR "/spindrel-main-window.png");
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

}  // namespace

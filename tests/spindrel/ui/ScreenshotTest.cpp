#include <QPixmap>

#include "spindrel/ui/UiFixture.h"

namespace {

using ScreenshotTest = UiTest;

// A picture to look at, not compared with anything: the main window with the sample car open and its starter
// selected, written as build/<preset>/spindrel-main-window.png.
TEST_F(ScreenshotTest, MainWindowWithTheSampleCar)
{
    objectNames["Cobra.3ds"] = {"#block", "#starter", "$bonnet", "^wheel_fl", "^wheel_fr"};
    Store("ShowGrid", 1);
    Store("ShowDebug", 1);
    Open();
    const QString sample = QStringLiteral(QR_SOURCE_DIR "/examples/Data/Cars/Cobra/Cobra.spec");
    ASSERT_TRUE(frame->LoadFile(sample));
    ClickCell(0, 0);
    ClickCell(1, 0);
    ASSERT_NE(Form().CurrentPart(), nullptr);
    EXPECT_STREQ(Form().CurrentPart()->Name.c_str(), "Starter motor");
    QApplication::processEvents();
    const QPixmap picture = frame->grab();
    EXPECT_GT(picture.width(), 400);
    const QString path = QStringLiteral(QR_BUILD_DIR "/spindrel-main-window.png");
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

}  // namespace

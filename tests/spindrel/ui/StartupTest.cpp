#include <QProcess>

#include "spindrel/ui/UiFixture.h"

namespace {

using StartupTest = UiTest;

// A file named on the command line that cannot be read is named on the standard error stream, and the program
// ends at once with exit code 1 (no window, no message box).
TEST_F(StartupTest, AFileThatCannotBeReadEndsStartUp)
{
    QProcess spindrel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folder.Path().string()));
    spindrel.setProcessEnvironment(environment);
    const QString missing = QString::fromStdString((folder.Path() / "Gone.spec").string());
    spindrel.start(QStringLiteral(QR_SPINDREL_BINARY), {missing});
    ASSERT_TRUE(spindrel.waitForFinished(60'000));
    EXPECT_EQ(spindrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(spindrel.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(spindrel.readAllStandardError()).contains(missing));
}

}  // namespace

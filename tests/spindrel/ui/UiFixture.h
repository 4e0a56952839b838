#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "spindrel/model/LaunchLine.h"
#include "spindrel/ui/CMainFrame.h"
#include "spindrel/ui/CPartListCtrl.h"
#include "spindrel/ui/Desktop.h"
#include "spindrel/ui/PartIcons.h"
#include "support/TempFolder.h"

// Texts in failure messages as text rather than as the bytes of their characters.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The desktop as a test scripts it: answers come from queues (Yes and Discard when empty), dialogs run through a
// handler (Rejected when none), and every message, start and timed call is recorded.
class FakeDesktop : public Desktop {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
    };

    void Message(QWidget*, Icon icon, const QString& title, const QString& text) override
    {
        messages.push_back({icon, title, text});
        if (onMessage)
            onMessage();
    }
    bool AskYesNo(QWidget*, const QString& title, const QString& text) override
    {
        questions.push_back({Icon::Question, title, text});
        if (yesNo.empty())
            return true;
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    SaveAnswer AskToSave(QWidget*, const QString& title, const QString& text) override
    {
        questions.push_back({Icon::Warning, title, text});
        if (saveAnswers.empty())
            return SaveAnswer::Discard;
        const SaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    QString OpenFileName(QWidget*, const QString&) override { return Next(openNames); }
    QString SaveFileName(QWidget* parent, const QString& suggested) override
    {
        ++saveDialogs;
        if (fileDialogs)
            return QtDesktop().SaveFileName(parent, suggested);
        return Next(saveNames);
    }
    int Run(QDialog& dialog) override { return runDialog ? runDialog(dialog) : 0; }
    bool Start(const HostLaunch& launch) override
    {
        starts.push_back(launch);
        if (startResults.empty())
            return true;
        const bool result = startResults.front();
        startResults.pop_front();
        return result;
    }
    void After(int milliseconds, std::function<void()> action) override
    {
        timers.emplace_back(milliseconds, std::move(action));
    }

    std::vector<Shown> messages;
    // Runs while a message is shown, as a modal box would take the focus.
    std::function<void()> onMessage;
    std::vector<Shown> questions;
    std::deque<bool> yesNo;
    std::deque<SaveAnswer> saveAnswers;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    // The program's own file dialog in place of the names queued above, for a test that types into it.
    bool fileDialogs = false;
    int saveDialogs = 0;
    std::function<int(QDialog&)> runDialog;
    std::vector<HostLaunch> starts;
    std::deque<bool> startResults;
    std::vector<std::pair<int, std::function<void()>>> timers;

private:
    static QString Next(std::deque<QString>& queue)
    {
        if (queue.empty())
            return QString();
        QString next = queue.front();
        queue.pop_front();
        return next;
    }
};

// One QApplication for the test program, on the offscreen platform, made before the first test and deleted after
// the last (while Qt's own globals still exist).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[17] = "spindrel_ui_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// A main window over a fresh settings folder, with object names served from a table by path.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString settings = QString::fromStdString((folder.Path() / "settings").string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    }

    void TearDown() override { frame.reset(); }

    // Empties a field as a user does: a click into it, all its text selected, then key (Delete or BackSpace).
    static void EmptyField(QLineEdit* field, Qt::Key key)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, key);
    }

    // Empties a field one Backspace at a time from its end, after a click into it: each key but the last leaves a
    // shorter value for the document.
    static void BackspaceToEmpty(QLineEdit* field)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        while (!field->text().isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
    }

    // Settings to store before the window reads them, as "Key" = value in group "Spindrel".
    void Store(const char* key, const QVariant& value)
    {
        QSettings settings(QStringLiteral("Tavrin"), QStringLiteral("Spindrel"));
        settings.setValue(QStringLiteral("Spindrel/") + key, value);
    }
    QVariant Stored(const char* key)
    {
        QSettings settings(QStringLiteral("Tavrin"), QStringLiteral("Spindrel"));
        return settings.value(QStringLiteral("Spindrel/") + key);
    }

    CMainFrame& Open()
    {
        frame = std::make_unique<CMainFrame>(desktop, [this](const QenStr& path) -> std::optional<std::vector<std::string>> {
            meshReads.push_back(path.c_str());
            const auto found = objectNames.find(std::string(FileNameOf(path).c_str()));
            if (found == objectNames.end())
                return std::nullopt;
            return found->second;
        });
        frame->show();
        return *frame;
    }

    CSpindrelDoc& Doc() { return frame->Document(); }
    CSpecForm& Form() { return frame->Form(); }
    CPartListCtrl& List() { return *Form().PartList(); }

    // A .spec in the temporary folder, opened in the window.
    QString OpenSpec(const std::string& relative, const std::string& text)
    {
        const QString path = QString::fromStdString(folder.WriteFile(relative, text).string());
        EXPECT_TRUE(frame->LoadFile(path));
        return path;
    }

    QPoint CellCenter(int row, int column)
    {
        return List().visualRect(List().model()->index(row, column)).center();
    }
    void ClickCell(int row, int column)
    {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(row, column));
    }
    // Lets the list lay out its rows (from a zero timer) and then its scroll bars (from the request that posts).
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Makes the window the active one, so that focus moves and key events reach it as the user's would.
    void Activate()
    {
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // Whether the whole icon of the image shows in the cell of a row that is not selected (a selected row tints
    // its icons), read from a picture of the list as drawn: the cell holds as many pixels of the icon's colour as
    // the icon itself.
    bool Drawn(int row, int column, int image)
    {
        const QImage icon = PartIcons::Icon(image).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb colour = MostCommonOpaqueColour(icon);
        const QImage shown = List().viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect cell = List().visualRect(List().model()->index(row, column)) & shown.rect();
        const int inIcon = PixelsOf(icon, icon.rect(), colour);
        return inIcon > 0 && PixelsOf(shown, cell, colour) == inIcon;
    }
    // The rows drawn in the selection's colour, read from a picture of the list as drawn: the right end of each
    // name cell in sight, which no text or icon covers. The style may shade the colour a little.
    std::vector<int> RowsDrawnSelected()
    {
        const QImage shown = List().viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPalette palette = List().palette();
        std::vector<int> rows;
        for (int row = 0; row < List().rowCount(); ++row) {
            const QRect cell = List().visualRect(List().model()->index(row, 0));
            const QPoint end(cell.right() - 2, cell.center().y());
            if (!shown.rect().contains(end))
                continue;
            const QRgb pixel = shown.pixel(end);
            const auto near = [pixel](QColor colour) {
                return std::abs(qRed(pixel) - colour.red()) <= 8 && std::abs(qGreen(pixel) - colour.green()) <= 8 &&
                       std::abs(qBlue(pixel) - colour.blue()) <= 8;
            };
            if (near(palette.color(QPalette::Active, QPalette::Highlight)) ||
                near(palette.color(QPalette::Inactive, QPalette::Highlight)))
                rows.push_back(row);
        }
        return rows;
    }
    static QRgb MostCommonOpaqueColour(const QImage& image)
    {
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255)
                    ++counts[image.pixel(x, y)];
            }
        }
        QRgb most = 0;
        int mostCount = 0;
        for (const auto& [colour, count] : counts) {
            if (count > mostCount)
                std::tie(most, mostCount) = std::pair(colour, count);
        }
        return most;
    }
    static int PixelsOf(const QImage& image, const QRect& area, QRgb colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == colour ? 1 : 0;
        }
        return count;
    }
    std::vector<int32_t> RowIds()
    {
        std::vector<int32_t> ids;
        for (int row = 0; row < List().rowCount(); ++row)
            ids.push_back(List().RowId(row));
        return ids;
    }
    std::vector<int32_t> PartOrder()
    {
        std::vector<int32_t> ids;
        for (unsigned index = 0; index < Doc().Parts.Count(); ++index)
            ids.push_back(Doc().Parts[index] == nullptr ? 0 : Doc().Parts[index]->Id);
        return ids;
    }

    TempFolder folder;
    FakeDesktop desktop;
    std::map<std::string, std::vector<std::string>> objectNames;
    // The paths the form asked the object names of, in order.
    std::vector<std::string> meshReads;
    std::unique_ptr<CMainFrame> frame;
};

// The sample car's text, as the examples folder holds it.
inline std::string CobraSpec()
{
    std::ifstream sample(QR_SOURCE_DIR "/examples/Data/Cars/Cobra/Cobra.spec", std::ios::binary);
    return {std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()};
}

// Four engine parts and one body part in a saved car of the temporary folder.
inline const char* kRigSpec =
    "Car: \"Rig\"\r\nCar3dFile: \"Rig.3ds\"\r\nCarID: 12\r\nCarMinSkill: 1\r\n"
    "Part#: 0001\r\nName: \"Block\" Stock\r\nRegion: Engine\r\nMeshName: \"#block\"\r\nCostRange: 10, 100\r\n"
    "Part#: 0002\r\nName: \"Starter\" Stock\r\nRegion: Engine\r\nMeshName: \"#starter\"\r\nCostRange: 20, 40\r\n"
    "Part#: 0003\r\nName: \"Valve\" Stock\r\nRegion: Engine\r\nMeshName: \"\"\r\nCostRange: 5, 7\r\n"
    "IgSound: \"start.wav\"\r\n"
    "Part#: 0101\r\nName: \"Hood\" Stock\r\nRegion: Body\r\nMeshName: \"$hood\"\r\nCostRange: 25, 80\r\n";

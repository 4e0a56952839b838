#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QSettings>
#include <QTest>

#include "spindrel/model/LaunchLine.h"
#include "spindrel/ui/CMainFrame.h"
#include "spindrel/ui/CPartListCtrl.h"
#include "spindrel/ui/Desktop.h"
#include "support/TempFolder.h"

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
    QString SaveFileName(QWidget*, const QString&) override
    {
        ++saveDialogs;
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
    std::vector<Shown> questions;
    std::deque<bool> yesNo;
    std::deque<SaveAnswer> saveAnswers;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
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
            ++meshReads;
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
    int meshReads = 0;
    std::unique_ptr<CMainFrame> frame;
};

// Four engine parts and one body part in a saved car of the temporary folder.
inline const char* kRigSpec =
    "Car: \"Rig\"\r\nCar3dFile: \"Rig.3ds\"\r\nCarID: 12\r\nCarMinSkill: 1\r\n"
    "Part#: 0001\r\nName: \"Block\" Stock\r\nRegion: Engine\r\nMeshName: \"#block\"\r\nCostRange: 10, 100\r\n"
    "Part#: 0002\r\nName: \"Starter\" Stock\r\nRegion: Engine\r\nMeshName: \"#starter\"\r\nCostRange: 20, 40\r\n"
    "Part#: 0003\r\nName: \"Valve\" Stock\r\nRegion: Engine\r\nMeshName: \"\"\r\nCostRange: 5, 7\r\n"
    "IgSound: \"start.wav\"\r\n"
    "Part#: 0101\r\nName: \"Hood\" Stock\r\nRegion: Body\r\nMeshName: \"$hood\"\r\nCostRange: 25, 80\r\n";

#pragma once

#include <QSettings>

#include "spindrel/model/SpindrelSettings.h"

// The editor's settings store: QSettings of organisation "Tavrin", application "Spindrel", group "Spindrel".
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();

    int ReadInt(std::string_view key, int fallback) const override;
    std::string ReadString(std::string_view key, std::string_view fallback) const override;
    void WriteInt(std::string_view key, int value) override;
    void WriteString(std::string_view key, std::string_view value) override;

    // The recent-file list (group "Recent File List", keys File1 to File4), newest first.
    QStringList RecentFiles() const;
    void SetRecentFiles(const QStringList& files);

    static constexpr int kRecentFiles = 4;

private:
    mutable QSettings settings_;
};

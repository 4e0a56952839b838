/*
 * Keeps the editor's settings in QSettings: each key goes under the "Spindrel/" prefix, and recent
 * files are numbered keys under their own group. Reads fall back to the caller's default when a
 * value is missing or, for integers, does not convert.
 */
#include "spindrel/ui/QtSettingsStore.h"

#include <QStringList>

namespace {

QString Key(std::string_view key)
{
    return QStringLiteral("Spindrel/") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

QString RecentKey(int number)
{
    return QStringLiteral("Recent File List/File%1").arg(number);
}

}  // namespace

QtSettingsStore::QtSettingsStore() : settings_(QStringLiteral("Tavrin"), QStringLiteral("Spindrel")) {}

int QtSettingsStore::ReadInt(std::string_view key, int fallback) const
{
    bool ok = false;
    const int value = settings_.value(Key(key), fallback).toInt(&ok);
    // A stored value such as "abc" gives fallback, not 0.
    return ok ? value : fallback;
}

std::string QtSettingsStore::ReadString(std::string_view key, std::string_view fallback) const
{
    const QVariant value = settings_.value(Key(key));
    // Only a missing key gives fallback; a stored empty string stays empty.
    if (!value.isValid())
        return std::string(fallback);
    return value.toString().toStdString();
}

void QtSettingsStore::WriteInt(std::string_view key, int value)
{
    settings_.setValue(Key(key), value);
}

void QtSettingsStore::WriteString(std::string_view key, std::string_view value)
{
    settings_.setValue(Key(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

QStringList QtSettingsStore::RecentFiles() const
{
    QStringList files;
    for (int number = 1; number <= kRecentFiles; ++number) {
        const QString file = settings_.value(RecentKey(number)).toString();
        // Empty slots are skipped: File1 and File3 set with File2 empty give a two-name list.
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

void QtSettingsStore::SetRecentFiles(const QStringList& files)
{
    for (int number = 1; number <= kRecentFiles; ++number) {
        if (number <= files.size())
            settings_.setValue(RecentKey(number), files[number - 1]);
        else
            settings_.remove(RecentKey(number));
    }
    settings_.sync();
}

#pragma once

#include <QFile>
#include <QString>

#include "foundation/QenStr.h"

// The .spec text and the names it holds are 8-bit: each byte is shown as the character of the same number
// (Latin-1) and each such character is taken back as its byte, so a value shown and not edited keeps its bytes.
// Characters above U+00FF have no byte; the form's edits refuse them as they are typed.
inline QString FromSpec(const char* text)
{
    return QString::fromLatin1(text);
}

inline QString FromSpec(const QenStr& text)
{
    return FromSpec(text.c_str());
}

inline QenStr ToSpec(const QString& text)
{
    return QenStr(text.toLatin1().constData());
}

// Paths of the host's files, in the file system's own encoding.
inline QString FromHostPath(const QenStr& path)
{
    return QFile::decodeName(path.c_str());
}

inline QenStr ToHostPath(const QString& path)
{
    return QenStr(QFile::encodeName(path).constData());
}

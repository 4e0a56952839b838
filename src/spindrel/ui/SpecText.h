#pragma once

#include <QString>

#include "foundation/QenStr.h"

// The .spec text and the file names it holds are 8-bit; the editor shows and takes them as UTF-8.
inline QString FromSpec(const QenStr& text)
{
    return QString::fromUtf8(text.c_str());
}

inline QenStr ToSpec(const QString& text)
{
    return QenStr(text.toUtf8().constData());
}

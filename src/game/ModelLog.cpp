/*
 * Sends model progress lines to LogStream when one exists, and fatal messages to DebugReportFatal
 * with the caller's file and line.
 */
#include "game/ModelLog.h"

#include "foundation/Debug.h"
#include "foundation/QenStr.h"

void ModelProgress(const QenStr& text)
{
    if (LogStream != nullptr)
        LogStream->Begin(__FILE__, __LINE__) << text << DebugBuffer::End;
}

void ModelFatal(const char* file, int line, const QenStr& text)
{
    DebugReportFatal(file, line, text.c_str());
}

#pragma once

class QenStr;

// Progress lines and fatal messages of the car, part and registry classes, through the program's message
// streams. A progress line is dropped while no stream exists. A fatal message ends the program under the
// default output; when a test's output function returns instead, the caller goes on with a safe result.
void ModelProgress(const QenStr& text);
void ModelFatal(const char* file, int line, const QenStr& text);

#pragma once

#include "foundation/QenStr.h"

// Whether the file name, taken in a folder below the data folder ("Cars\Cobra\" and "..\Shared\metal.bmp"),
// leaves the data folder once its ".." parts are applied: a rooted name ('\' or '/' first), a drive ("C:..."), or
// a ".." at a point where no folder below the data folder is left to go up from. '\' and '/' both separate; "."
// and empty parts stay where they are.
bool LeavesDataFolder(const QenStr& folderBelowData, const QenStr& name);

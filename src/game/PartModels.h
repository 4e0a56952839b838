#pragma once

class AutoData;

// Completes a header-only car model from its car file with its part models alone, for a caller that applies the
// attach and remove rules and nothing else (the car build's dependency check, which would otherwise read back
// every mesh and texture it has just written). The meshes, textures, materials and sounds are passed over, so
// the part models have no mesh and their multi-materials no materials; the model counts as loaded in full from
// then on, so cars of it never read the rest. It takes the full load's own walk of the car file
// (AutoData::ReadRecords), so both read one block the same way. Logs the progress lines of a full load.
void LoadPartModels(AutoData& model);

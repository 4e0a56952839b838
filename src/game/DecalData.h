#pragma once

#include "foundation/QenStr.h"

class Image;
class TagFileReader;

// One decal of a decal pack (DECALDATA record). The image is borrowed: the decal registry keeps the images it
// loads until the end of the run, and the decal pack build owns the images it sets.
class DecalData {
public:
    DecalData();
    DecalData(const DecalData&) = delete;
    DecalData& operator=(const DecalData&) = delete;
    ~DecalData();

    // Reads the children of one DECALDATA record until it ends: DD_ID, DD_NAME, DD_NUMPERBUY, DD_COST,
    // DD_COLORTYPE and DD_IMAGE (a bitmap record); others are skipped. A new image replaces the pointer only.
    void Load(TagFileReader& reader);

    int id = 0;
    QenStr name;
    int colorType = 0;
    int numPerBuy = 5;
    float cost = 10.0f;
    Image* image = nullptr;
};

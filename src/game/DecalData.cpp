/*
 * Fills one decal from a DECALDATA record. Later chunks of the same tag overwrite earlier ones.
 */
#include "game/DecalData.h"

#include "game/BitmapChunks.h"
#include "image/Image.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

DecalData::DecalData() : name("Unnamed") {}

DecalData::~DecalData() = default;

void DecalData::Load(TagFileReader& reader)
{
    // An image this call made and then replaced by a later DD_IMAGE of the same record is nobody's: free it.
    Image* made = nullptr;
    ForEachChild(reader, [&](int tag) {
        if (tag == DD_ID.Id()) {
            reader.ReadInt(&id);
        } else if (tag == DD_NAME.Id()) {
            reader.ReadString(&name);
        } else if (tag == DD_NUMPERBUY.Id()) {
            reader.ReadInt(&numPerBuy);
        } else if (tag == DD_COST.Id()) {
            reader.ReadFloat(&cost);
        } else if (tag == DD_COLORTYPE.Id()) {
            reader.ReadInt(&colorType);
        } else if (tag == DD_IMAGE.Id()) {
            Image* read = NewBitmapFromChunk(reader).release();
            // A refused bitmap leaves the current image pointer as it was.
            if (read == nullptr)
                return;
            // Frees only an image this call made; an image set before the call is never deleted
            // here.
            delete made;
            made = read;
            image = read;
        } else {
            reader.Skip();
        }
    });
}

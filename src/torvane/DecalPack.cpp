/*
 * Builds a decal pack in two steps that share the global DecalList. BuildDecalList reads the
 * pack's text into the list, and WriteDecalPack writes one DECALDATA chunk per listed decal
 * through a TagFileWriter. Read failures become fatal messages through PackFatal, and
 * ResetDecalList empties the list between runs.
 */
#include "torvane/DecalPack.h"

#include "game/BitmapChunks.h"
#include "game/Resourcer.h"
#include "platform/ReadingFile.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"


OwnedPtrArray<DevDecal> DecalList(0, DeleteItem<DevDecal>);

bool BuildDecalList(const QenStr& packName)
{
    const QenStr path = DataDir + "Decals/" + packName + "/" + packName + ".txt";
    ReadingFile in;
    if (!OpenPackText(path, in)) {
        PackFatal(QenStr("Couldn't open decaldata file: ") + path);
        return false;
    }
    // Passing LoadPackPicture makes each "File:" statement load its image while the text is read.
    const PackTextSource source{DataDir, packName, path, LoadPackPicture};
    // The list is not emptied first, so a second build in one run adds to the decals already
    // there.
    const PackRefusal refusal = ReadDecalText(in, source, DecalList);
    if (!refusal.IsEmpty()) {
        PackFatal(refusal);
        return false;
    }
    return true;
}

bool WriteDecalPack(const QenStr& packName)
{
    const QenStr path = DataDir + "Decals/" + packName + ".dpk";
    TagFileWriter writer;
    writer.Open(path, DECALFILE.Id());
    for (unsigned i = 0; i < DecalList.Count(); ++i) {
        // Null slots are skipped, so only real decals get a record.
        if (DecalList[i] != nullptr)
            WriteDecalData(*DecalList[i], writer);
    }
    // PlacePack gives the result; the writer's earlier calls are not checked here.
    return PlacePack(writer, path);
}

void WriteDecalData(const DevDecal& decal, TagFileWriter& writer)
{
    writer.BeginChunk(DECALDATA.Id());
    writer.WriteInt(DD_ID.Id(), decal.id);
    writer.WriteString(DD_NAME.Id(), decal.name);
    writer.WriteFloat(DD_COST.Id(), decal.cost);
    writer.WriteInt(DD_NUMPERBUY.Id(), decal.numPerBuy);
    writer.WriteInt(DD_COLORTYPE.Id(), decal.colorType);
    if (decal.image != nullptr)
        WriteBitmapChunk(writer, DD_IMAGE.Id(), *decal.image);
    writer.EndChunk();
}

void ResetDecalList()
{
    DecalList.Clear();
}

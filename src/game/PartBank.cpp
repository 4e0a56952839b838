/*
 * Saves and restores a player's spare parts. Save writes the car id, then each bin part and each
 * yard part as its own Part record. Load turns each record into a new Part in the list its tag
 * names.
 */
#include "game/PartBank.h"

#include "game/Part.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

// The lists never delete their items, so the destructor deletes each part itself.
PartBank::PartBank() : yard(0, NoDelete<Part>, 16), bin(0, NoDelete<Part>, 16) {}

PartBank::~PartBank()
{
    for (unsigned i = 0; i < yard.Count(); ++i)
        delete yard[i];
    yard.Clear();
    for (unsigned i = 0; i < bin.Count(); ++i)
        delete bin[i];
    bin.Clear();
}

void PartBank::Save(int tag, TagFileWriter& writer)
{
    writer.BeginChunk(tag);
    writer.WriteInt(PBANK_AUTOID.Id(), autoId);
    for (unsigned i = 0; i < bin.Count(); ++i) {
        if (bin[i] != nullptr)
            bin[i]->Save(PBANK_INBINPART.Id(), writer);
    }
    for (unsigned i = 0; i < yard.Count(); ++i) {
        if (yard[i] != nullptr)
            yard[i]->Save(PBANK_INYARDPART.Id(), writer);
    }
    writer.EndChunk();
}

void PartBank::Load(TagFileReader& reader)
{
    ForEachChild(reader, [&](int tag) {
        if (tag == PBANK_AUTOID.Id()) {
            reader.ReadInt(&autoId);
        } else if (tag == PBANK_INBINPART.Id() || tag == PBANK_INYARDPART.Id()) {
            // Appended to whatever the lists already hold; Load does not clear them first.
            auto* part = new Part;
            part->Load(reader);
            (tag == PBANK_INBINPART.Id() ? bin : yard).Append(part);
        } else {
            reader.Skip();
        }
    });
}

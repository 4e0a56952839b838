#pragma once

#include "tagfile/TagFileReader.h"

// Walks the children of the chunk whose header the reader returned last: visit(tag) runs once per child, with
// the child's header read, and reads or skips the child's payload. A chunk without the children bit (a leaf, or
// a container written without children, which reads back like a leaf of length 0) has no children to walk: its
// payload is skipped and visit never runs, so a loader never takes the chunks after it for its own. Either way
// the reader ends at the chunk's end, ready for its next sibling. Every loader walks its container through this.
template <typename Visit>
void ForEachChild(TagFileReader& reader, Visit&& visit)
{
    if (!reader.HasChildren()) {
        reader.Skip();
        return;
    }
    while (reader.NextChunk())
        visit(reader.Tag());
}

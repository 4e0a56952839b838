#pragma once

#include "tagfile/TagFileReader.h"

// Walks the children of the chunk whose header the reader returned last: visit(tag) runs once per child, with
// the child's header read, and reads or skips the child's payload. A chunk that holds no children (a leaf, or a
// container with an empty payload, children bit or not) has none to walk: its payload is skipped and visit never
// runs, so a loader never takes the chunks after it for its own. After each visit the walk goes on from the
// child's end, whatever visit read of it, so a payload read in part is never taken for chunk headers. Either way
// the reader ends at the chunk's end, ready for its next sibling. Every loader walks its container through this.
template <typename Visit>
void ForEachChild(TagFileReader& reader, Visit&& visit)
{
    if (!reader.HoldsChildren()) {
        reader.Skip();
        return;
    }
    const int level = reader.Level();
    while (reader.NextChild(level))
        visit(reader.Tag());
}

#include "FuzzInputFile.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The loaders' shape: enter containers, read typed chunks, read the start of raw ones, skip the rest.
void Walk(TagFileReader& reader)
{
    while (reader.NextChunk()) {
        int number = 0;
        float real = 0;
        QenStr text;
        uint8_t head[16];
        if (reader.HasChildren())
            Walk(reader);
        else if (reader.TypeBits() == 0x20000000)
            reader.ReadInt(&number);
        else if (reader.TypeBits() == 0x40000000)
            reader.ReadFloat(&real);
        else if (reader.TypeBits() == 0x60000000)
            reader.ReadString(&text);
        else if (reader.Tag() % 2 == 0)
            reader.Read(head, reader.Length() < sizeof head ? reader.Length() : sizeof head);
        else
            reader.Skip();
    }
}

// The same through ForEachChild, as every loader walks: containers entered, values read, and every third chunk
// left unread, so that each child's end is where the walk goes on.
void WalkChildren(TagFileReader& reader)
{
    int chunk = 0;
    ForEachChild(reader, [&](int tag) {
        int number = 0;
        if (reader.HoldsChildren() && tag % 2 == 0)
            WalkChildren(reader);
        else if (++chunk % 3 != 0)
            reader.ReadInt(&number);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzInputFile input("fuzz_tagfile");
    const std::string& path = input.Write(data, size);
    TagFileReader reader;
    if (reader.Open(path.c_str(), -1) != 0)
        Walk(reader);
    if (reader.Open(path.c_str(), CARFILE.Id()) == 1 && reader.Find(CARDATA.Id()))
        Walk(reader);
    if (reader.Open(path.c_str(), -1) != 0)
        WalkChildren(reader);
    return 0;
}

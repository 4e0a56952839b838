#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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

// The reader opens files by name, so each input goes through one file per process, removed at exit.
struct InputFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz_tagfile_" + std::to_string(::getpid()))).string();
    ~InputFile() { std::filesystem::remove(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const InputFile input;
    const std::string& path = input.path;
    // A fresh file each time: rewriting a truncated file makes some file systems flush it to disk.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    TagFileReader reader;
    if (reader.Open(path.c_str(), -1) != 0)
        Walk(reader);
    if (reader.Open(path.c_str(), CARFILE.Id()) == 1 && reader.Find(CARDATA.Id()))
        Walk(reader);
    return 0;
}

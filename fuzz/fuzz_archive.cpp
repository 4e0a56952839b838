/*
 * Writes each fuzz input as Data.dat in a private temporary folder and resets the archive state.
 * It then lists the archive's directory and opens every named entry, reading each to its end
 * through lstream. Every stream also seeks and lists the archive.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "image/archive/ArchiveState.h"
#include "image/archive/lstream.h"

// Each input is written as Data.dat in a private folder; every entry its directory names is then opened and read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs once per process: it makes the folder and sets both environment variables before the
    // first archive is opened.
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_archive_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        setenv("QUORREL_ARCHIVE_MASK", "0123456789abcdef", 1);
        setenv("QUORREL_ARCHIVE_BLOCK",
               "101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f3031323334353637", 1);
        return std::string(pattern) + "/";
    }();
    std::ofstream(folder + "Data.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Clears whatever the previous input left behind before this input is read.
    ResetArchiveState();

    // Stays open for the whole input while the entries are listed and read.
    lstream probe((folder + "Data\\?").c_str());
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : ArchiveDirectoryEntries())
        names.push_back(folder + "Data\\" + entry.name);
    std::vector<std::uint8_t> buffer(4096);
    for (const std::string& name : names) {
        lstream stream(name.c_str());
        // Seeking to the end and back exercises seeking before any read.
        stream.seekg(0, lstream::end);
        stream.seekg(0, lstream::beg);
        // Stops when a read returns nothing or the stream closes.
        while (stream.is_open()) {
            stream.read(buffer.data(), static_cast<int>(buffer.size()));
            if (stream.gcount() == 0)
                break;
        }
        stream.ListArchive();
    }
    return 0;
}

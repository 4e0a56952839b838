#pragma once

#include "foundation/QenStr.h"

#include <memory>

class Image;

// The data folder every game file lies below: "Data\", relative to the working folder.
extern QenStr DataDir;
// True in the 8-bit palette display mode: bitmaps then come from Gfx8 instead of Gfx24.
extern bool Display8Bit;
// 1 = 8-bit sound (Sound8), 2 = 16-bit sound (Sound16), anything else: no sound folder.
extern int SoundDepth;

// One loaded resource, keyed by the path it was loaded from. A bitmap entry owns its image; data is the image
// for a bitmap and the sound handle for a sound.
struct ResourceEntry {
    QenStr name;
    // 0 bitmap, 1 sound.
    int kind = 0;
    void* data = nullptr;
    int refCount = 0;
    std::unique_ptr<Image> image;
};

// The process-wide table of loaded bitmaps and sounds, reference-counted so that a resource asked for twice is
// loaded once. The table owns its entries and their images; they live until Reset or the end of the process.
// Paths stay Windows-form texts; the image loader resolves them when it opens the file.
namespace Resourcer {

// DataDir + "Gfx8\" or "Gfx24\" (by Display8Bit) + name. The text stays valid until the next call.
const char* GfxPath(const char* name);
// DataDir + "Sound8\" + name at sound depth 1, DataDir + "Sound16\" + name at depth 2, else name itself. The
// text stays valid until the next call.
const char* SoundPath(const char* name);

// The bitmap at GfxPath(name) (usePath) or at name, loaded on first use and converted to pixel format 24; every
// call adds one reference. A file that cannot be loaded or converted is a fatal message naming the path (null
// when the message output returns).
Image* LoadBitmap(const char* name, bool usePath);
// The data of the sound entry at SoundPath(name) (usePath) or name, with one more reference, when lookUp is set
// and the entry exists; otherwise null. Sounds are never loaded here.
void* LoadSound(const char* name, bool usePath, bool lookUp);

// The first entry whose name equals path without regard to case, or null.
ResourceEntry* FindByName(const QenStr& path);
// The first entry holding data, or null.
ResourceEntry* FindByData(const void* data);
// One reference less for the first entry named exactly path (case-sensitive). False when there is none or its
// count is already 0. The entry and its data stay.
bool ReleaseByName(const char* path);
// The same for the first entry holding data; false for null.
bool ReleaseByHandle(const void* data);
void ResetRefCounts();
// Progress line "Loaded Sounds:", then " " and the name of every sound entry.
void ListSounds();

// Registers a sound entry (the table takes no ownership of the handle); for the game's sound loader and tests.
ResourceEntry* AddSound(const char* path, void* handle);
// Entries in the table.
int Count();
// Frees every entry and its image and puts DataDir, Display8Bit and SoundDepth back to their start values.
void Reset();

}  // namespace Resourcer

/*
 * Keeps one process-wide, reference-counted table of loaded bitmaps and registered sounds, and
 * builds data-folder paths from DataDir, Display8Bit and SoundDepth. Loads look an entry up by
 * path and add a reference, creating a bitmap entry on first use. Release functions only lower
 * counts. Entries are freed only by Reset or the end of the process. Progress and failures go to
 * LogStream and FatalStream when those are set.
 */
#include "game/Resourcer.h"

#include "foundation/Debug.h"
#include "foundation/PtrArray.h"
#include "foundation/SourcePosition.h"
#include "image/Image.h"

#include <string>

// Start values; Reset writes the same ones back.
QenStr DataDir = "Data\\";
bool Display8Bit = false;
int SoundDepth = 3;

namespace {

PtrArray<ResourceEntry>& Table()
{
    // A function-local static, so the table exists on first use whatever the order of static
    // initialisation. DeleteItem is the deleter that frees entries when they are cleared.
    static PtrArray<ResourceEntry> table(0, DeleteItem<ResourceEntry>, 16);
    return table;
}

void Progress(const QenStr& text)
{
    if (LogStream != nullptr)
        LogStream->Begin(__FILE__, __LINE__) << text << DebugBuffer::End;
}

// Names the caller's position, where the failure was found.
void Fatal(const char* what, const QenStr& path, SourcePosition where = {})
{
    // Writes nothing when FatalStream is null; the caller returns null either way.
    if (FatalStream != nullptr)
        FatalStream->Begin(where.file, where.line) << what << path << DebugBuffer::End;
}

bool Release(ResourceEntry* entry)
{
    // A count already at 0 is not driven negative; false tells the caller that no reference was
    // dropped.
    if (entry == nullptr || entry->refCount <= 0)
        return false;
    --entry->refCount;
    return true;
}

}  // namespace

namespace Resourcer {

const char* GfxPath(const char* name)
{
    static std::string path;
    // The Gfx folder comes after DataDir without adding a separator, so DataDir must end in a
    // backslash.
    path = std::string(DataDir.c_str()) + (Display8Bit ? "Gfx8\\" : "Gfx24\\") + name;
    return path.c_str();
}

const char* SoundPath(const char* name)
{
    static std::string path;
    // The default depth of 3, like any value other than 1 and 2, falls into the last branch and
    // keeps name bare.
    if (SoundDepth == 1)
        path = std::string(DataDir.c_str()) + "Sound8\\" + name;
    else if (SoundDepth == 2)
        path = std::string(DataDir.c_str()) + "Sound16\\" + name;
    else
        path = name;
    return path.c_str();
}

Image* LoadBitmap(const char* name, bool usePath)
{
    // Copied into a QenStr at once, because GfxPath's buffer is overwritten by the next call.
    const QenStr path = usePath ? GfxPath(name) : name;
    ResourceEntry* entry = FindByName(path);
    // A path already in the table only gains a reference; the file is not read again.
    if (entry == nullptr) {
        Progress(QenStr("Loading Resource: ") + path);
        auto image = std::make_unique<Image>(path.c_str());
        // On failure nothing is added to the table, so a later call tries the file again.
        if (!image->Valid() || image->HasError()) {
            Fatal("Error loading bitmap resource. ", path);
            return nullptr;
        }
        // ConvertFormat returns nothing and can leave the format as it was, for example with no
        // converter or no memory, so the result is checked afterwards.
        image->ConvertFormat(24);
        if (image->Format() != 24 || image->HasError()) {
            Fatal("Error converting bitmap resource to 24 bits. ", path);
            return nullptr;
        }
        auto created = std::make_unique<ResourceEntry>();
        created->name = path;
        created->kind = 0;
        // data is taken before the image moves into the entry, so it points at the image the entry
        // now owns.
        created->data = image.get();
        created->image = std::move(image);
        entry = created.get();
        // release() hands the entry to the table, whose deleter frees it.
        Table().Append(created.release());
    }
    // New entries start at 0, so the first load leaves a count of 1.
    ++entry->refCount;
    return static_cast<Image*>(entry->data);
}

void* LoadSound(const char* name, bool usePath, bool lookUp)
{
    // Without lookUp the table is not touched at all.
    if (!lookUp)
        return nullptr;
    ResourceEntry* entry = FindByName(usePath ? SoundPath(name) : name);
    if (entry == nullptr)
        return nullptr;
    ++entry->refCount;
    return entry->data;
}

ResourceEntry* FindByName(const QenStr& path)
{
    PtrArray<ResourceEntry>& table = Table();
    for (unsigned i = 0; i < table.Count(); ++i) {
        if (table[i] != nullptr && table[i]->name == path)
            return table[i];
    }
    return nullptr;
}

ResourceEntry* FindByData(const void* data)
{
    PtrArray<ResourceEntry>& table = Table();
    for (unsigned i = 0; i < table.Count(); ++i) {
        if (table[i] != nullptr && table[i]->data == data)
            return table[i];
    }
    return nullptr;
}

bool ReleaseByName(const char* path)
{
    PtrArray<ResourceEntry>& table = Table();
    for (unsigned i = 0; i < table.Count(); ++i) {
        // Compared as std::string, unlike the QenStr comparison in FindByName.
        if (table[i] != nullptr && std::string(table[i]->name.c_str()) == path)
            return Release(table[i]);
    }
    return false;
}

bool ReleaseByHandle(const void* data)
{
    // Null is rejected first, so an entry holding null data is never released through it.
    return data != nullptr && Release(FindByData(data));
}

void ResetRefCounts()
{
    PtrArray<ResourceEntry>& table = Table();
    for (unsigned i = 0; i < table.Count(); ++i) {
        // Counts drop to 0 but no entry or image is freed.
        if (table[i] != nullptr)
            table[i]->refCount = 0;
    }
}

void ListSounds()
{
    Progress("Loaded Sounds:");
    PtrArray<ResourceEntry>& table = Table();
    for (unsigned i = 0; i < table.Count(); ++i) {
        if (table[i] != nullptr && table[i]->kind == 1)
            Progress(QenStr(" ") + table[i]->name);
    }
}

ResourceEntry* AddSound(const char* path, void* handle)
{
    // No check for duplicates: a second AddSound of the same path adds another entry, and
    // FindByName still returns the first one.
    auto entry = std::make_unique<ResourceEntry>();
    entry->name = path;
    entry->kind = 1;
    entry->data = handle;
    ResourceEntry* added = entry.get();
    Table().Append(entry.release());
    return added;
}

int Count()
{
    return static_cast<int>(Table().Count());
}

void Reset()
{
    // Images handed out by LoadBitmap are freed here and must not be used afterwards.
    Table().Clear();
    DataDir = "Data\\";
    Display8Bit = false;
    SoundDepth = 3;
}

}  // namespace Resourcer

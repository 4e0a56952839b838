#pragma once

#include "foundation/QenStr.h"
#include "foundation/SourcePosition.h"
#include "foundation/SpecStatements.h"

#include <functional>

class Image;
class ReadingFile;
class TagFileWriter;

// Loads the picture a pack text names, by its Windows-form path below the data folder. Null when the picture
// cannot be had; the loader reports why itself (the builds' loader through the resource loader's fatal message).
// The picture belongs to the loader.
using PictureLoader = std::function<Image*(const QenStr& path)>;

// What a pack text reader needs besides the text: the data folder its names lie below, the pack (which is also
// the folder of the text and its pictures) and the way pictures are loaded.
struct PackTextSource {
    QenStr dataFolder;
    QenStr packName;
    // The text's own path, named in refusals.
    QenStr path;
    PictureLoader loadPicture;
};

// The path of a picture named in a pack text: dataFolder + folderBelowData + name. Empty, with the refusal
// "File outside the data folder: <path>" stored, when the name leads out of the data folder.
QenStr PackPicturePath(const QenStr& dataFolder, const QenStr& folderBelowData, const QenStr& name, QenStr& refusal);

// Opens the file at a Windows-form path for reading as text (OpenToRead). False when there is none or it cannot
// be opened; nothing is created.
bool OpenPackText(const QenStr& path, ReadingFile& in);

// The builds' picture loader: the resource loader's bitmap at path as given (no display-depth folder), in pixel
// format 24. An unreadable picture is the resource loader's fatal message; null when that message returns.
Image* LoadPackPicture(const QenStr& path);

// Why a pack text stops its build, and where the reader found it: the fatal message names that place. Empty
// text: no refusal.
struct PackRefusal {
    QenStr text;
    SourcePosition where = {};

    bool IsEmpty() const { return text.IsEmpty(); }
};

// A text line that the reader did not keep whole, which a build must not go on from (a value cut short would build
// a wrong file): "Line longer than 1023 characters in <kind> file: <path>, line <n>", or "Line with a NUL byte in
// <kind> file: <path>, line <n>".
QenStr CutLineRefusal(const char* kind, const QenStr& path, const SpecStatements::CutLine& line);

// Stages the pack's file and puts it in place (StagedOutput.h). False after the fatal message "Couldn't write
// file: <path> (<reason>)"; the previous pack stays whole.
bool PlacePack(TagFileWriter& writer, const QenStr& path);

// The builds' fatal message on the fatal stream, naming the caller's position (a refusal's: where it was found);
// the default output ends the program, a test's output returns.
void PackFatal(const QenStr& text, SourcePosition where = {});
void PackFatal(const PackRefusal& refusal);

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "foundation/QenStr.h"

class CSpecPart;
class CSpindrelDoc;

// The text fields of a document and its parts that the .spec text stores.
enum class SpecField { CarName, Car3dFile, CarID, Name, MeshName, MinCost, MaxCost, IgSound };

// Reader and writer of the car specification text (".spec"); stateless. The text is 8-bit, one statement per
// line ("Car:", "Car3dFile:", "CarID:", "CarMinSkill:", then per part "Part#:", "Name:", "Region:", "MeshName:",
// "CostRange:" and the optional "AttachDep:", "RemoveDep:", "MutualExc:", "VIC:", "AMEA:", "IgSound:",
// "Special:"), ';' starting a comment line. A "/" token after a statement lets the next one follow on the same
// line, which is how the compressed form keeps a part's five record fields on one line. Torvane reads the same
// text with its own parser, so the writer only writes what both read alike.
class CSpecFile {
public:
    enum class Form { Long, Compressed };

    // The whole text of the document, with CR LF line ends. Parts are grouped by region (Engine, Body, RGear),
    // in array order within a region; parts of any other region are not written.
    std::string Write(const CSpindrelDoc& doc, Form form) const;
    // Writes the text through a temporary file that replaces the file at path only when complete. The path is a
    // host path the user chose, used as it stands: a file whose name differs from it only in case is another
    // file, and a '\' is a character of a name. A path that is a symbolic link writes the file it leads to,
    // beside which the temporary file goes. False when it cannot be written; the reason goes to error. A file the
    // user may not write (see IsReadOnly) is left alone, and so is every file when a line of the text would be
    // longer than the reader keeps (OverlongLine).
    bool Save(const QenStr& path, const CSpindrelDoc& doc, Form form, std::string* error = nullptr) const;

    // Reads the text of the file at path (a host path, as it stands) into the document: the n-th "Part#:" (from
    // 0) fills the part at index n of the array, creating it when that slot is empty. False, with the document
    // untouched, when the file cannot be opened; otherwise the document's parts are emptied first.
    bool Load(const QenStr& path, CSpindrelDoc& doc) const;
    // Reads until the end of the stream or until it fails; accepts LF and CR LF line ends. The document's shell
    // is told, in one message, of every line not read as it stands (QenStr::ReadLine cuts a line longer than
    // QenStr::kMaxLine characters, and one holding a NUL byte, keeping its beginning, and a quoted value cut there
    // keeps its beginning too; a carriage return that ends no line leaves its line one line), of "Part#:"
    // statements past kMaxParts, which are passed over with the part statements after them, and of ids that more
    // than one part has.
    void Read(std::istream& in, CSpindrelDoc& doc) const;

    // Far above any car; Torvane refuses a file with more.
    static constexpr int kMaxParts = 4096;

    // Empty when the text reads back as value (apart from the leading blanks of a cost and the final '_' of a
    // mesh name, which reading drops); otherwise why it would not, naming the field. The length of a value is the
    // business of its line (LongestLine) and of the field's edit (MaxLength).
    static std::string Refusal(SpecField field, const QenStr& value);
    // The longest value of the field that may be typed, in bytes. Typed values within these limits keep every
    // statement within the reader's line, also a compressed record holding a part's name, mesh name and both
    // costs on one line.
    static int MaxLength(SpecField field);
    // The field as messages name it: "part name", "maximum cost".
    static const char* Label(SpecField field);

    // The longest line, line end not counted, that the car's fields take in the text (the document's, or the
    // values given), and that the part's statements take in the given form (0 for a part of no region, which is
    // not written).
    static size_t LongestLine(const CSpindrelDoc& doc);
    static size_t LongestCarLine(const QenStr& name, const QenStr& file3d, const QenStr& id, int32_t minSkill);
    static size_t LongestLine(const CSpecPart& part, Form form);
    // Empty when every line of the document's text fits the reader's line (QenStr::kMaxLine); otherwise a
    // message naming the car's fields or the first part whose line would not.
    static std::string OverlongLine(const CSpindrelDoc& doc, Form form);
};

// True when the file exists and must not be written: it has no write permission bit at all (a mode the user
// chose, which counts even for a user the system would let write, such as root), or the system refuses this
// user write access to it.
bool IsReadOnly(const std::filesystem::path& file);

// The file that writing to file writes: file itself, or the end of the chain of symbolic links that starts at it
// (nothing when the chain loops or cannot be read). A link to a file not yet there leads to that file.
std::optional<std::filesystem::path> WrittenFile(const std::filesystem::path& file);

// The text between the first and the last double quote of value, or value itself when it holds none; a value
// with a single double quote gives an empty text, as Torvane reads it.
QenStr ExtractQuoted(const QenStr& value);

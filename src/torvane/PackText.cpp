/*
 * Helpers shared by the pack text readers and builds: checking and forming picture paths, opening
 * texts by host path, loading pictures as 24-bit images, wording cut-line refusals, putting a
 * written pack in place and sending fatal messages to the fatal stream.
 */
#include "torvane/PackText.h"

#include "foundation/Debug.h"
#include "game/Resourcer.h"
#include "image/Image.h"
#include "platform/FileReplace.h"
#include "platform/HostPath.h"
#include "platform/ReadingFile.h"
#include "tagfile/TagFileWriter.h"
#include "torvane/DataFolder.h"
#include "torvane/StagedOutput.h"

#include <filesystem>
#include <memory>
#include <optional>

QenStr PackPicturePath(const QenStr& dataFolder, const QenStr& folderBelowData, const QenStr& name, QenStr& refusal)
{
    const QenStr path = dataFolder + folderBelowData + name;
    // The check sees only folderBelowData and name, not dataFolder; a path that leads out is put
    // in the refusal and never returned.
    if (!LeavesDataFolder(folderBelowData, name))
        return path;
    refusal = QenStr("File outside the data folder: ") + path;
    return QenStr();
}

bool OpenPackText(const QenStr& path, ReadingFile& in)
{
    const std::optional<std::filesystem::path> host = ResolveHostPath(path.c_str());
    // OpenToRead is tried only when the Windows-form path resolves to a host path.
    return host && OpenToRead(in, *host);
}

Image* LoadPackPicture(const QenStr& path)
{
    Image* image = Resourcer::LoadBitmap(path.c_str(), false);
    // A null bitmap is passed on as it is; conversion happens only when the format is not already
    // 24.
    if (image != nullptr && image->Format() != 24)
        image->ConvertFormat(24);
    return image;
}

QenStr CutLineRefusal(const char* kind, const QenStr& path, const SpecStatements::CutLine& line)
{
    QenStr text;
    if (line.cause == QenStr::LineCut::kAtNul)
        text.Format("Line with a NUL byte in %s file: %s, line %d", kind, path.c_str(), line.number);
    else
        text.Format("Line longer than %d characters in %s file: %s, line %d", QenStr::kMaxLine, kind, path.c_str(),
                    line.number);
    return text;
}

bool PlacePack(TagFileWriter& writer, const QenStr& path)
{
    // A failed stage is reported with the writer's error, a failed placing with the staged file's
    // error.
    const std::unique_ptr<ReplacingFile> staged = StageOutput(writer);
    if (staged == nullptr) {
        PackFatal(CouldNotWrite(path, writer.Error()));
        return false;
    }
    if (!PlaceOutput(*staged)) {
        PackFatal(CouldNotWrite(path, staged->Error()));
        return false;
    }
    return true;
}

void PackFatal(const QenStr& text, SourcePosition where)
{
    if (FatalStream != nullptr)
        FatalStream->Begin(where.file, where.line) << text << DebugBuffer::End;
}

void PackFatal(const PackRefusal& refusal)
{
    PackFatal(refusal.text, refusal.where);
}

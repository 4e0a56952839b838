// The torvane binary on texts with lines at the length the readers keep: every text kind (car specification,
// decal text, job text) keeps lines of up to 1,023 characters, the carriage returns that end a line not counted,
// whether the line ends in LF, CR LF, CR CR LF (a CR LF written in Windows' text mode) or not at all; a longer line
// is refused, naming the file and the line, and the earlier output stays. Before, the car specification's reader
// counted a carriage return of CR CR LF, and refused a line of 1,023 characters that the others built.

#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
constexpr const char* kEarlier = "earlier output";

struct TextKind {
    const char* argument;
    // Below the sample folder.
    const char* output;
    const char* text;
    // The last line of the sample text, which is stretched.
    std::string lastLine;
    // The text as the refusal names it.
    std::string refusal;
};

// The sample text's lines, without their line ends.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return lines;
}

TEST(LongLinesBinaryTest, LinesUpTo1023CharactersBuildAndLongerOnesAreRefusedUnderEveryLineEnd)
{
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    const fs::path& samples = folder.Path();
    const TextKind kinds[] = {
        {"Cobra", "Data/Cars/Cobra.car", "Data/Cars/Cobra/Cobra.spec", "CostRange: 40, 55",
         "spec file: Data\\Cars\\Cobra\\Cobra.spec"},
        {"Stickers.dpk", "Data/Decals/Stickers.dpk", "Data/Decals/Stickers/Stickers.txt", "Cost: 20",
         "decaldata file: Data\\Decals/Stickers/Stickers.txt"},
        {"Jobs.jpk", "Data/Jobs/Jobs.jpk", "Data/Jobs/Jobs/Tidy.job", "}", "job file: Data\\Jobs\\Jobs\\Tidy.job"},
    };
    // The car first: the jobs build derives fees from it.
    for (const TextKind& kind : kinds)
        ASSERT_EQ(RunProgramIn(QR_TORVANE_BINARY, samples, {kind.argument}, "Torvane.log").exitCode, 0);

    const struct {
        const char* name;
        const char* end;
    } lineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR CR LF", "\r\r\n"}};
    for (const TextKind& kind : kinds) {
        const fs::path text = samples / kind.text;
        const fs::path output = samples / kind.output;
        const std::string original = ReadFileText(text);
        const std::vector<uint8_t> built = ReadFileBytes(output);
        std::vector<std::string> lines = LinesOf(original);
        ASSERT_EQ(lines.back(), kind.lastLine);
        for (const auto& lineEnd : lineEnds) {
            for (const bool endsLast : {true, false}) {
                for (const size_t length : {1022u, 1023u, 1024u}) {
                    SCOPED_TRACE(std::string(kind.argument) + ", " + lineEnd.name + (endsLast ? "" : ", no last line end")
                                 + ", " + std::to_string(length) + " characters");
                    lines.back() = std::string(length - kind.lastLine.size(), ' ') + kind.lastLine;
                    std::string stretched;
                    for (size_t i = 0; i < lines.size(); ++i)
                        stretched += lines[i] + (i + 1 < lines.size() || endsLast ? lineEnd.end : "");
                    WriteFileText(text, stretched);
                    WriteFileText(output, kEarlier);

                    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, samples, {kind.argument}, "Torvane.log");
                    if (length <= 1023) {
                        EXPECT_EQ(run.exitCode, 0) << run.log;
                        EXPECT_TRUE(ReadFileBytes(output) == built) << "the output differs";
                    } else {
                        EXPECT_EQ(run.exitCode, 1);
                        EXPECT_EQ(WithoutSourcePosition(LastLogLine(run.log)),
                                  "FATAL ERROR: (position) Line longer than 1023 characters in " + kind.refusal + ", line "
                                      + std::to_string(lines.size()));
                        EXPECT_EQ(ReadFileText(output), kEarlier);
                    }
                }
            }
        }
        lines.back() = kind.lastLine;
        WriteFileText(text, original);
        WriteFileBytes(output, built);
    }
}

}  // namespace

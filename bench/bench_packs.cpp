// The jobs pack build on a pack of 200 jobs naming 50 pictures (PNG, 128 x 128), from the job texts to the
// written .jpk (the derived fees of half the jobs included), against decoding the 50 pictures alone in the same
// run; and both pack text readers on texts of several megabytes against tokenizing the same text line by line
// with the same line reader and tokenizer. "ratio" is the build's (reader's) time over its baseline's, "aim" the
// bound it should stay under. A reader or collector that searches its lists per item shows as a ratio that
// climbs with the size.

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Debug.h"
#include "game/AutoRegistry.h"
#include "game/Resourcer.h"
#include "image/Image.h"
#include "support/CarFileBytes.h"
#include "support/PngWriter.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"
#include "torvane/DecalText.h"
#include "torvane/JobPack.h"
#include "torvane/JobText.h"

namespace {

constexpr int kJobs = 200;
constexpr int kPictures = 50;
constexpr int kSide = 128;

std::vector<uint8_t> PicturePng(int seed)
{
    PngPicture png;
    png.width = kSide;
    png.height = kSide;
    png.colourType = 2;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            png.samples.push_back((x * 3 + seed * 17) & 255);
            png.samples.push_back((y * 5 + seed * 29) & 255);
            png.samples.push_back((x * y + seed) & 255);
        }
    }
    return WritePng(png);
}

// One job text per job: two phases with pictures, stats of both kinds; every other job derives its fee.
std::string JobText(int job)
{
    std::string text = "; bench job\nJobID: " + std::to_string(job) + "\nCarID: 7\n";
    text += job % 2 == 0 ? "Fee: AUTO 75\n" : "Fee: 300\n";
    text += "Anxiety: 2\nLegalModes: ENGINE, BODY\nCarColor: 0.5, 0.25, 0.75\n";
    text += "Phase\n{\n  Type: REQUEST\n  Text: \"Please fix job " + std::to_string(job) + "\"\n  Image: p" +
            std::to_string(job % kPictures) + ".png\n}\n";
    text += "Phase\n{\n  Type: NAG\n  Text: \"Hurry up\"\n  Image: p" + std::to_string((job * 7 + 3) % kPictures) +
            ".png\n}\n";
    text += "StartStats\n{\n  Part: " + std::to_string(job % 20 + 1) + ", 1\n  Region: ENGINE, 2\n}\n";
    text += "CompleteStats\n{\n  Part: " + std::to_string(job % 20 + 1) + ", 3\n}\n";
    return text;
}

struct JobsFolder {
    TempFolder folder;

    JobsFolder()
    {
        for (int p = 0; p < kPictures; ++p)
            folder.WriteFile("Data/Jobs/Bench/p" + std::to_string(p) + ".png", PicturePng(p));
        for (int j = 0; j < kJobs; ++j)
            folder.WriteFile("Data/Jobs/Bench/job" + std::to_string(1000 + j) + ".job", JobText(j));
        CarDesc car;
        car.id = 7;
        car.name = "Bench";
        for (int id = 1; id <= 20; ++id) {
            PartDesc part;
            part.id = id;
            part.name = "part" + std::to_string(id);
            part.costMin = 10.0f * id;
            part.costMax = 20.0f * id;
            car.parts.push_back(part);
        }
        folder.WriteFile("Data/Cars/Bench.car", CarFile(car));
    }
};

void Quiet(int, const char*) {}

void BM_JobsPackAgainstDecodingThePictures(benchmark::State& state)
{
    const JobsFolder data;
    const ScopedWorkingFolder inData(data.folder.Path());
    DebugInit(Quiet);
    bool built = true;
    CompareWithBaseline(
        state, 2.0,
        [&] {
            ResetJobLists();
            Resourcer::Reset();
            ResetAutoRegistry();
            built = BuildJobList("Bench") && WriteJobPack("Bench") && built;
        },
        [&] {
            for (int p = 0; p < kPictures; ++p) {
                Image image(("Data\\Jobs\\Bench\\p" + std::to_string(p) + ".png").c_str());
                benchmark::DoNotOptimize(image.Pixels());
            }
        });
    ResetJobLists();
    Resourcer::Reset();
    ResetAutoRegistry();
    DebugShutdown();
    if (!built)
        state.SkipWithError("the jobs pack was not built");
}

// The tokenizing every reader of a pack text must do at least: each line through the line reader, each token
// of it through the tokenizer.
size_t Tokenize(const std::string& text)
{
    std::istringstream in(text);
    QenStr line;
    size_t tokens = 0;
    while (in.good()) {
        line.ReadLine(in);
        for (QenStr token = line.NextTokenOf(0, ";,"); !token.IsEmpty(); token = line.NextTokenOf(0, ",")) {
            ++tokens;
            benchmark::DoNotOptimize(token.c_str());
        }
    }
    return tokens;
}

std::string LargeJobText(int jobs)
{
    std::string text;
    for (int j = 0; j < jobs; ++j)
        text += JobText(j);
    return text;
}

std::string LargeDecalText(int decals)
{
    std::string text = "; bench decals\n";
    for (int d = 0; d < decals; ++d) {
        const std::string n = std::to_string(d);
        text += "ID: " + n + "\nName: \"Decal " + n + "\"\nFile: d" + std::to_string(d % 50) +
                ".bmp\nColor: tint\nNum: 3\nCost: 12.5\n";
    }
    return text;
}

// Pictures for the readers without files: one blank image per distinct path, the same object when the path
// comes again, as the resource loader gives them.
PictureLoader BlankPictures(std::map<std::string, std::unique_ptr<Image>>& made)
{
    return [&made](const QenStr& path) {
        std::unique_ptr<Image>& image = made[path.c_str()];
        if (!image)
            image = std::make_unique<Image>(1, 1, 24);
        return image.get();
    };
}

void BM_JobTextReader(benchmark::State& state)
{
    const std::string text = LargeJobText(static_cast<int>(state.range(0)));
    CompareWithBaseline(
        state, 2.0,
        [&] {
            std::map<std::string, std::unique_ptr<Image>> pictures;
            const PackTextSource source{"Data\\", "Bench", "bench.job", BlankPictures(pictures)};
            OwnedPtrArray<DevJob> jobs(0, DeleteItem<DevJob>);
            std::istringstream in(text);
            ReadJobText(in, source, jobs);
            PtrArray<Image> images(0, NoDelete<Image>);
            CollectJobImages(jobs, images);
            benchmark::DoNotOptimize(images.Count());
        },
        [&] { benchmark::DoNotOptimize(Tokenize(text)); });
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_DecalTextReader(benchmark::State& state)
{
    const std::string text = LargeDecalText(static_cast<int>(state.range(0)));
    CompareWithBaseline(
        state, 2.0,
        [&] {
            std::map<std::string, std::unique_ptr<Image>> pictures;
            const PackTextSource source{"Data\\", "Bench", "Bench.txt", BlankPictures(pictures)};
            OwnedPtrArray<DevDecal> decals(0, DeleteItem<DevDecal>);
            std::istringstream in(text);
            ReadDecalText(in, source, decals);
            benchmark::DoNotOptimize(decals.Count());
        },
        [&] { benchmark::DoNotOptimize(Tokenize(text)); });
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

BENCHMARK(BM_JobsPackAgainstDecodingThePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JobTextReader)->Arg(1000)->Arg(20'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecalTextReader)->Arg(1000)->Arg(50'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

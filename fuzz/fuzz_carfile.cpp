#include "FuzzDataFolder.h"
#include "game/Auto.h"
#include "game/AutoData.h"
#include "game/AutoRegistry.h"
#include "game/DecalData.h"
#include "game/DecalRegistry.h"
#include "game/Part.h"
#include "game/PartData.h"
#include "platform/RuntimeRandom.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The tag a saved game stores its cars under.
constexpr int kSavedCar = 1408;

void RemoveEverything(Auto& car)
{
    while (car.parts.Count() > 0)
        car.RemovePart(car.parts[0]);
}

// Every part of the car painted in a random colour, from a fixed seed so that a run repeats.
void PaintEverything(Auto& car)
{
    RuntimeSrand(1);
    for (unsigned i = 0; i < car.parts.Count(); ++i) {
        if (car.parts[i] != nullptr)
            car.parts[i]->PaintRandom(&car);
    }
}

// The car registry's header read, the full load, a car with every non-custom part attached and painted, that
// car's record saved and loaded into a new car, then every part of both removed.
void LoadAsCar(const FuzzDataFolder& folder)
{
    InitAllAutoData();
    const AutoData* header = AllAutoData.Count() > 0 ? AllAutoData[0] : nullptr;
    if (header == nullptr || FindAutoData(header->id, true) == nullptr)
        return;
    const int id = header->id;
    Auto car(id);
    for (unsigned i = 0; i < car.model->parts.Count(); ++i) {
        const PartData* part = car.model->parts[i];
        if (part != nullptr && !part->custom)
            car.AddPart(part->id, 3.0f, 0.0f, 99999, false);
    }
    PaintEverything(car);
    const std::string saved = folder.Path("saved.bin");
    TagFileWriter writer;
    if (writer.Open(saved.c_str(), CARFILE.Id())) {
        car.Save(kSavedCar, writer);
        writer.Close();
    }
    Auto loaded(id);
    TagFileReader reader;
    if (reader.Open(saved.c_str(), CARFILE.Id()) == 1 && reader.Find(kSavedCar))
        loaded.Load(reader);
    RemoveEverything(loaded);
    RemoveEverything(car);
}

// The decal registry's load, then a lookup of every decal it registered.
void LoadAsDecalPack()
{
    LoadAllDecalData();
    for (unsigned i = 0; i < AllDecalData.Count(); ++i) {
        if (FindDecalData(AllDecalData[i]->id) == nullptr)
            __builtin_trap();
    }
}

}  // namespace

// The input goes through the game's own loaders both as a car file and as a decal pack; the root decides which
// of the two reads more than its header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzDataFolder folder("fuzz_carfile");
    folder.Write("Data/Cars/fuzz.car", data, size);
    folder.Write("Data/Decals/fuzz.dpk", data, size);
    LoadAsCar(folder);
    ResetAutoRegistry();
    LoadAsDecalPack();
    ResetDecalRegistry();
    return 0;
}

/*
 * Writes a synthetic car of chosen size as the files a car build reads: a specification, a 3D
 * Studio scene and, when textured, three bitmaps and a JPEG. SpecOf and SceneOf both name mesh m
 * through MeshName, and kGeneratedCarPictures gives the same file names to the scene's maps and to
 * the written pictures. Pixel values come from fixed formulas rather than random ones.
 */
#include "support/GeneratedCar.h"

#include "support/BmpWriter.h"
#include "support/FileBytes.h"
#include "support/JpegWriter.h"
#include "support/Scene3dsBytes.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace {

using S = Scene3dsBytes;

const char* const kMaterialNames[] = {"M0", "M1", "M2"};

std::vector<uint8_t> PictureBmp(int side, uint8_t seed)
{
    BmpDescription bmp;
    bmp.width = side;
    bmp.height = side;
    for (int y = 0; y < side; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(side) * 3);
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<uint8_t>(x * 7 + static_cast<size_t>(y) * 3 + seed);
        bmp.rows.push_back(std::move(row));
    }
    return WriteBmp(bmp);
}

std::vector<uint8_t> PaintJpeg(int side)
{
    JpegPicture picture;
    picture.width = side;
    picture.height = side;
    picture.quality = 90;
    picture.samples.resize(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0; i < picture.samples.size(); ++i)
        picture.samples[i] = static_cast<uint8_t>(i * 13 / 7);
    return WriteJpeg(picture);
}

std::string MeshName(const GeneratedCar& car, int m)
{
    // Meshes below paintOnMeshes are $paint<m>, the rest #part<m>: with paintOnMeshes 2, mesh 3 is
    // #part3.
    return std::string(m < car.paintOnMeshes ? "$paint" : "#part") + std::to_string(m);
}

std::vector<uint8_t> SceneOf(const GeneratedCar& car)
{
    S s;
    s.BeginFile();
    for (int t = 0; t < 3; ++t) {
        s.BeginMaterial(kMaterialNames[t]);
        if (car.textured)
            s.Map(S::kTextureMap1, kGeneratedCarPictures[t]);
        s.End();
    }
    if (car.paintOnMeshes > 0)
        s.BeginMaterial("PAINT").Map(S::kTextureMap1, "bodytex.jpg").End();
    for (int m = 0; m < car.parts; ++m) {
        std::vector<S::Vec3> vertices;
        std::vector<std::array<float, 2>> uvs;
        // A zigzag strip: vertex v lies at (v / 2, v % 2) in the plane z = m, and face f joins
        // vertices f, f + 1 and f + 2.
        for (int v = 0; v < car.trianglesPerMesh + 2; ++v) {
            vertices.push_back({static_cast<float>(v / 2), static_cast<float>(v % 2), static_cast<float>(m)});
            uvs.push_back({static_cast<float>(v) / car.trianglesPerMesh, static_cast<float>(v % 2)});
        }
        std::vector<S::Face> faces;
        for (int f = 0; f < car.trianglesPerMesh; ++f)
            faces.push_back({static_cast<uint16_t>(f), static_cast<uint16_t>(f + 1), static_cast<uint16_t>(f + 2), 0});
        s.BeginObject(MeshName(car, m)).Begin(S::kTrimesh).Vertices(vertices).BeginFaces(faces);
        s.Begin(S::kFaceMaterial).Name(m < car.paintOnMeshes ? "PAINT" : kMaterialNames[m % 3]);
        // One face-material chunk covers every face of the mesh: the count, then face indices from
        // 0 up.
        s.U16(static_cast<uint16_t>(faces.size()));
        for (int f = 0; f < car.trianglesPerMesh; ++f)
            s.U16(static_cast<uint16_t>(f));
        // The ends close the face-material and face chunks, then, after the texture coordinates,
        // the trimesh and the object.
        s.End().End().Mapping(uvs).End().End();
    }
    s.EndAll();
    return s.Data();
}

std::string SpecOf(const GeneratedCar& car)
{
    std::ostringstream spec;
    spec << "Car: \"" << car.name << "\"\nCar3dFile: \"" << car.name << ".3ds\"\nCarID: " << car.id << "\n";
    for (int m = 0; m < car.parts; ++m) {
        const bool body = m < car.paintOnMeshes;
        spec << "Part#: " << m + 1 << "\nName: \"Part " << m << "\" Stock\n";
        spec << "Region: " << (body ? "Body" : "Engine") << "\nMeshName: \"" << MeshName(car, m)
             << "\"\nCostRange: 10, 20\n";
        // Four parts to a parent: m 1 to 4 depend on id 1, m 5 to 8 on id 2.
        if (m > 0)
            spec << "AttachDep: " << (m - 1) / 4 + 1 << "\n";
    }
    return spec.str();
}

}  // namespace

void WriteGeneratedCar(const std::filesystem::path& folder, const GeneratedCar& car)
{
    const std::filesystem::path carFolder = folder / "Data/Cars" / car.name;
    // Creates every missing folder on the way; this overload reports failure by exception.
    std::filesystem::create_directories(carFolder);
    WriteFileText(carFolder / (std::string(car.name) + ".spec"), SpecOf(car));
    WriteFileBytes(carFolder / (std::string(car.name) + ".3ds"), SceneOf(car));
    if (car.textured) {
        for (int t = 0; t < 3; ++t) {
            // Seeds 0, 40 and 80 make the three bitmaps differ.
            const auto seed = static_cast<uint8_t>(t * 40);
            WriteFileBytes(carFolder / kGeneratedCarPictures[t], PictureBmp(car.pictureSide, seed));
        }
        WriteFileBytes(carFolder / kGeneratedCarPictures[3], PaintJpeg(car.pictureSide));
    }
}

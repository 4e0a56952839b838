#pragma once

#include "support/TagFileBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Car files (".car") and the game's stored records for tests, built from a readable description with
// TagFileBytes. The tag numbers are the format's, written out here so that the fixtures do not come from the
// table under test.
namespace CarTags {
constexpr uint32_t VERSION = 0, CARFILE = 1, DECALFILE = 2;
constexpr uint32_t CARDATA = 100, DECALDATA = 101;
constexpr uint32_t CD_ID = 200, CD_NAME = 201, CD_TEXTURE = 202, CD_MATERIAL = 203, CD_AUTOMESH = 204,
                   CD_SPECMESH = 205, CD_PARTDATA = 206, CD_SOUND_NOSTARTER = 207, CD_SOUND_FALSESTART = 208,
                   CD_SOUND_IGNITION = 209, CD_MINSKILL = 210;
constexpr uint32_t PD_ID = 300, PD_NAME = 301, PD_CUSTOM = 302, PD_REGION = 303, PD_MESHNAME = 304,
                   PD_COSTMIN = 305, PD_COSTMAX = 306, PD_ATTACHDEP = 307, PD_REMOVEDEP = 308, PD_MUTEXCSET = 309,
                   PD_AMEA = 310, PD_VIC = 311, PD_SPECIAL = 312, PD_BOLT = 313, PD_MULTIMAT = 314;
constexpr uint32_t TEX_NAME = 400, TEX_FLAGS = 401, TEX_BITMAP = 402;
constexpr uint32_t MMAT_MATERIALINDEX = 500, MMAT_SWITCHPOLYLIST = 501;
constexpr uint32_t MAT_NAME = 600, MAT_COLOR = 601, MAT_BLENDSRC = 602, MAT_BLENDDST = 603, MAT_SHADEALPHA = 604,
                   MAT_SHADECOLOR = 605, MAT_ALPHA = 606, MAT_FLAGS = 607, MAT_TEXINDEX1 = 608, MAT_TEXINDEX2 = 609;
constexpr uint32_t MESH_NAME = 700, MESH_INDEX = 701, MESH_LOC = 702, MESH_MATRIXX = 703, MESH_MATRIXY = 704,
                   MESH_MATRIXZ = 705, MESH_NUMPOLYS = 706, MESH_NUMVERTS = 707, MESH_VERT = 708, MESH_POLY = 709;
constexpr uint32_t POLY_VERTINDEX1 = 800, POLY_VERTINDEX2 = 801, POLY_VERTINDEX3 = 802, POLY_MAP1 = 803,
                   POLY_MAP2 = 804, POLY_MAP3 = 805, POLY_MATINDEX = 806;
constexpr uint32_t VERT_LOC = 900, VERT_NORMAL = 901;
constexpr uint32_t BITMAP_WIDTH = 1000, BITMAP_HEIGHT = 1001, BITMAP_FORMAT = 1002, BITMAP_DATA = 1003,
                   BITMAP_PALETTE = 1004;
constexpr uint32_t DD_ID = 1100, DD_NAME = 1101, DD_COST = 1102, DD_COLORTYPE = 1103, DD_NUMPERBUY = 1104,
                   DD_IMAGE = 1105;
constexpr uint32_t PART_ID = 1200, PART_AUTOID = 1201, PART_CONDITION = 1202, PART_VALUEWIGGLE = 1203;
constexpr uint32_t PBANK_AUTOID = 1300, PBANK_INBINPART = 1301, PBANK_INYARDPART = 1302;
constexpr uint32_t CAR_ID = 1500, CAR_ISTOP = 1501, CAR_REPAIRTIME = 1502, CAR_REPAIRCOST = 1503,
                   CAR_PURCHASECOST = 1504, CAR_CAREERNUM = 1505, CAR_PART = 1506, CAR_PAINTONTEX = 1507;
constexpr uint32_t IS_PARTID = 2100, IS_WAVFILE = 2101;
}  // namespace CarTags

struct BitmapDesc {
    int width = 1;
    int height = 1;
    int format = 24;
    // width x height x bytes per pixel; zeros of that size when empty.
    std::vector<uint8_t> pixels;
};

struct TextureDesc {
    std::string name;
    int flags = 1;
    BitmapDesc bitmap;
};

struct MaterialDesc {
    std::string name = "mat";
    std::array<float, 3> colour{0.5f, 0.5f, 0.5f};
    int shadeMode = 2;
    int flags = 0;
    // Index into the car's textures, or -1 for none.
    int texture1 = -1;
};

struct MultiMatDesc {
    // Indexes into the car's materials; 666 stands for the paint-on material.
    std::vector<int> materials;
    std::vector<int32_t> switchPolys;
};

struct PartDesc {
    int id = 0;
    std::string name;
    bool custom = false;
    int region = 1;
    std::string meshName;
    float costMin = 0.0f;
    float costMax = 0.0f;
    std::vector<int> attachDeps;
    std::vector<int> removeDeps;
    int mutexSet = 0;
    bool amea = false;
    int special = 0;
    std::vector<std::array<float, 3>> bolts;
    std::optional<MultiMatDesc> multiMat;
};

struct PolyDesc {
    std::array<int, 3> corners{0, 1, 2};
    // Index into the car's materials, 666 for the paint-on marker, -1 for no POLY_MATINDEX chunk.
    int material = -1;
    std::array<std::array<float, 2>, 3> uv{};
};

struct MeshDesc {
    std::string name;
    int index = 0;
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    // Rows 0 to 2 of the local matrix.
    std::array<std::array<float, 3>, 3> matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::vector<std::array<float, 3>> vertices;
    std::vector<PolyDesc> polygons;
};

struct CarDesc {
    std::optional<int> id;
    std::optional<std::string> name;
    std::optional<int> minSkill;
    std::vector<TextureDesc> textures;
    std::vector<MaterialDesc> materials;
    std::vector<MeshDesc> meshes;
    // Specular meshes; each is written after the car mesh of the same index.
    std::vector<MeshDesc> specMeshes;
    std::vector<PartDesc> parts;
    std::vector<int> ignitionParts;
};

// The chunks of the records, each under the tag given, for tests that put them into files of their own.
void AppendBitmap(TagFileBytes& out, uint32_t tag, const BitmapDesc& bitmap);
void AppendTexture(TagFileBytes& out, uint32_t tag, const TextureDesc& texture);
void AppendMaterial(TagFileBytes& out, uint32_t tag, const MaterialDesc& material);
void AppendMesh(TagFileBytes& out, uint32_t tag, const MeshDesc& mesh);
void AppendPart(TagFileBytes& out, uint32_t tag, const PartDesc& part);
void AppendCarData(TagFileBytes& out, const CarDesc& car);

// A whole car file in the writer's order: CARFILE, VERSION 1, CARDATA with id, name, skill, textures,
// materials, meshes (each specular mesh after its car mesh), parts, ignition sounds.
std::vector<uint8_t> CarFile(const CarDesc& car);

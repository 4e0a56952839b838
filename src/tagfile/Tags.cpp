/*
 * Defines every tag as a TagId whose number comes from the shared counter in TagId.cpp, so nothing
 * but the order of these definitions in this one translation unit fixes the numbers. Each group
 * opens with an unnamed static entry given an explicit number. That entry resets the counter, and
 * the group's named tags then run on one by one from one above it. Because every group restarts at
 * its own fixed number, a tag added or removed shifts only later tags of its own group and never
 * those of another group. The trailing 0 argument is the same for every entry.
 */
#include "tagfile/Tags.h"

// Definition order is construction order, and construction order hands out the numbers: the order of this
// table is the file format. Each group starts with an unnamed entry one below the group's first number.

// File roots
static const TagId fileGroup("", -1, 0);
// The explicit -1 above makes VERSION 0 and the roots 0 to 6 without relying on the counter's
// starting value; this is the only group whose unnamed entry is negative.
const TagId VERSION("VERSION", TagId::kNextNumber, 0);
const TagId CARFILE("CARFILE", TagId::kNextNumber, 0);
const TagId DECALFILE("DECALFILE", TagId::kNextNumber, 0);
const TagId MECHANICFILE("MECHANICFILE", TagId::kNextNumber, 0);
const TagId JOBFILE("JOBFILE", TagId::kNextNumber, 0);
const TagId UPDATEFILE("UPDATEFILE", TagId::kNextNumber, 0);
const TagId CINDRALPLAYERFILE("CINDRALPLAYERFILE", TagId::kNextNumber, 0);

// Top-level records
static const TagId recordGroup("", 99, 0);
// The 99 of recordGroup puts CARDATA at 100 and CINDRALPLAYERDATA at 106, leaving 7 to 98 free for
// more file roots.
const TagId CARDATA("CARDATA", TagId::kNextNumber, 0);
const TagId DECALDATA("DECALDATA", TagId::kNextNumber, 0);
const TagId MECHANIC("MECHANIC", TagId::kNextNumber, 0);
const TagId JOBDATA("JOBDATA", TagId::kNextNumber, 0);
const TagId JOBPHASEIMAGE("JOBPHASEIMAGE", TagId::kNextNumber, 0);
const TagId UPDATEDATA("UPDATEDATA", TagId::kNextNumber, 0);
const TagId CINDRALPLAYERDATA("CINDRALPLAYERDATA", TagId::kNextNumber, 0);

// Car model children
static const TagId carDataGroup("", 199, 0);
// CD_ID is 200 and CD_MINSKILL 210. The game-only records CD_SOUND_NOSTARTER (207) and
// CD_SOUND_FALSESTART (208) must stay where they are, or CD_SOUND_IGNITION and CD_MINSKILL would
// move off 209 and 210.
const TagId CD_ID("CD_ID", TagId::kNextNumber, 0);
const TagId CD_NAME("CD_NAME", TagId::kNextNumber, 0);
const TagId CD_TEXTURE("CD_TEXTURE", TagId::kNextNumber, 0);
const TagId CD_MATERIAL("CD_MATERIAL", TagId::kNextNumber, 0);
const TagId CD_AUTOMESH("CD_AUTOMESH", TagId::kNextNumber, 0);
const TagId CD_SPECMESH("CD_SPECMESH", TagId::kNextNumber, 0);
const TagId CD_PARTDATA("CD_PARTDATA", TagId::kNextNumber, 0);
const TagId CD_SOUND_NOSTARTER("CD_SOUND_NOSTARTER", TagId::kNextNumber, 0);
const TagId CD_SOUND_FALSESTART("CD_SOUND_FALSESTART", TagId::kNextNumber, 0);
const TagId CD_SOUND_IGNITION("CD_SOUND_IGNITION", TagId::kNextNumber, 0);
const TagId CD_MINSKILL("CD_MINSKILL", TagId::kNextNumber, 0);

// Part model children
static const TagId partDataGroup("", 299, 0);
// PD_ID is 300 and PD_MULTIMAT, the fifteenth tag, is 314. Group bases up to here are 100 apart,
// so a group can hold 100 tags (200 to 299 for the car model) before reaching the next group's
// first number.
const TagId PD_ID("PD_ID", TagId::kNextNumber, 0);
const TagId PD_NAME("PD_NAME", TagId::kNextNumber, 0);
const TagId PD_CUSTOM("PD_CUSTOM", TagId::kNextNumber, 0);
const TagId PD_REGION("PD_REGION", TagId::kNextNumber, 0);
const TagId PD_MESHNAME("PD_MESHNAME", TagId::kNextNumber, 0);
const TagId PD_COSTMIN("PD_COSTMIN", TagId::kNextNumber, 0);
const TagId PD_COSTMAX("PD_COSTMAX", TagId::kNextNumber, 0);
const TagId PD_ATTACHDEP("PD_ATTACHDEP", TagId::kNextNumber, 0);
const TagId PD_REMOVEDEP("PD_REMOVEDEP", TagId::kNextNumber, 0);
const TagId PD_MUTEXCSET("PD_MUTEXCSET", TagId::kNextNumber, 0);
const TagId PD_AMEA("PD_AMEA", TagId::kNextNumber, 0);
const TagId PD_VIC("PD_VIC", TagId::kNextNumber, 0);
const TagId PD_SPECIAL("PD_SPECIAL", TagId::kNextNumber, 0);
const TagId PD_BOLT("PD_BOLT", TagId::kNextNumber, 0);
const TagId PD_MULTIMAT("PD_MULTIMAT", TagId::kNextNumber, 0);

// Texture children
static const TagId textureGroup("", 399, 0);
// TEX_NAME, TEX_FLAGS and TEX_BITMAP take 400, 401 and 402.
const TagId TEX_NAME("TEX_NAME", TagId::kNextNumber, 0);
const TagId TEX_FLAGS("TEX_FLAGS", TagId::kNextNumber, 0);
const TagId TEX_BITMAP("TEX_BITMAP", TagId::kNextNumber, 0);

// Multi-material children
static const TagId multiMatGroup("", 499, 0);
// MMAT_MATERIALINDEX is 500 and MMAT_SWITCHPOLYLIST 501.
const TagId MMAT_MATERIALINDEX("MMAT_MATERIALINDEX", TagId::kNextNumber, 0);
const TagId MMAT_SWITCHPOLYLIST("MMAT_SWITCHPOLYLIST", TagId::kNextNumber, 0);

// Material children
static const TagId materialGroup("", 599, 0);
// MAT_NAME is 600 and MAT_TEXINDEX2, the tenth, is 609.
const TagId MAT_NAME("MAT_NAME", TagId::kNextNumber, 0);
const TagId MAT_COLOR("MAT_COLOR", TagId::kNextNumber, 0);
const TagId MAT_BLENDSRC("MAT_BLENDSRC", TagId::kNextNumber, 0);
const TagId MAT_BLENDDST("MAT_BLENDDST", TagId::kNextNumber, 0);
const TagId MAT_SHADEALPHA("MAT_SHADEALPHA", TagId::kNextNumber, 0);
const TagId MAT_SHADECOLOR("MAT_SHADECOLOR", TagId::kNextNumber, 0);
const TagId MAT_ALPHA("MAT_ALPHA", TagId::kNextNumber, 0);
const TagId MAT_FLAGS("MAT_FLAGS", TagId::kNextNumber, 0);
const TagId MAT_TEXINDEX1("MAT_TEXINDEX1", TagId::kNextNumber, 0);
const TagId MAT_TEXINDEX2("MAT_TEXINDEX2", TagId::kNextNumber, 0);

// Mesh children
static const TagId meshGroup("", 699, 0);
// MESH_NAME is 700, MESH_VERT 708 and MESH_POLY 709.
const TagId MESH_NAME("MESH_NAME", TagId::kNextNumber, 0);
const TagId MESH_INDEX("MESH_INDEX", TagId::kNextNumber, 0);
const TagId MESH_LOC("MESH_LOC", TagId::kNextNumber, 0);
const TagId MESH_MATRIXX("MESH_MATRIXX", TagId::kNextNumber, 0);
const TagId MESH_MATRIXY("MESH_MATRIXY", TagId::kNextNumber, 0);
const TagId MESH_MATRIXZ("MESH_MATRIXZ", TagId::kNextNumber, 0);
const TagId MESH_NUMPOLYS("MESH_NUMPOLYS", TagId::kNextNumber, 0);
const TagId MESH_NUMVERTS("MESH_NUMVERTS", TagId::kNextNumber, 0);
const TagId MESH_VERT("MESH_VERT", TagId::kNextNumber, 0);
const TagId MESH_POLY("MESH_POLY", TagId::kNextNumber, 0);

// Polygon children
static const TagId polygonGroup("", 799, 0);
// POLY_VERTINDEX1 is 800 and POLY_MATINDEX, the seventh, is 806.
const TagId POLY_VERTINDEX1("POLY_VERTINDEX1", TagId::kNextNumber, 0);
const TagId POLY_VERTINDEX2("POLY_VERTINDEX2", TagId::kNextNumber, 0);
const TagId POLY_VERTINDEX3("POLY_VERTINDEX3", TagId::kNextNumber, 0);
const TagId POLY_MAP1("POLY_MAP1", TagId::kNextNumber, 0);
const TagId POLY_MAP2("POLY_MAP2", TagId::kNextNumber, 0);
const TagId POLY_MAP3("POLY_MAP3", TagId::kNextNumber, 0);
const TagId POLY_MATINDEX("POLY_MATINDEX", TagId::kNextNumber, 0);

// Vertex children
static const TagId vertexGroup("", 899, 0);
// VERT_LOC is 900 and VERT_NORMAL 901.
const TagId VERT_LOC("VERT_LOC", TagId::kNextNumber, 0);
const TagId VERT_NORMAL("VERT_NORMAL", TagId::kNextNumber, 0);

// Bitmap children
static const TagId bitmapGroup("", 999, 0);
// BITMAP_WIDTH is 1000 and BITMAP_PALETTE 1004. From here the group bases have four digits but
// stay 100 apart until the update group.
const TagId BITMAP_WIDTH("BITMAP_WIDTH", TagId::kNextNumber, 0);
const TagId BITMAP_HEIGHT("BITMAP_HEIGHT", TagId::kNextNumber, 0);
const TagId BITMAP_FORMAT("BITMAP_FORMAT", TagId::kNextNumber, 0);
const TagId BITMAP_DATA("BITMAP_DATA", TagId::kNextNumber, 0);
const TagId BITMAP_PALETTE("BITMAP_PALETTE", TagId::kNextNumber, 0);

// Decal children
static const TagId decalGroup("", 1099, 0);
// DD_ID is 1100 and DD_IMAGE 1105.
const TagId DD_ID("DD_ID", TagId::kNextNumber, 0);
const TagId DD_NAME("DD_NAME", TagId::kNextNumber, 0);
const TagId DD_COST("DD_COST", TagId::kNextNumber, 0);
const TagId DD_COLORTYPE("DD_COLORTYPE", TagId::kNextNumber, 0);
const TagId DD_NUMPERBUY("DD_NUMPERBUY", TagId::kNextNumber, 0);
const TagId DD_IMAGE("DD_IMAGE", TagId::kNextNumber, 0);

// Installed part children
static const TagId partGroup("", 1199, 0);
// PART_ID is 1200 and PART_VALUEWIGGLE 1203. This one group gives the children of CAR_PART and of
// both part bank records.
const TagId PART_ID("PART_ID", TagId::kNextNumber, 0);
const TagId PART_AUTOID("PART_AUTOID", TagId::kNextNumber, 0);
const TagId PART_CONDITION("PART_CONDITION", TagId::kNextNumber, 0);
const TagId PART_VALUEWIGGLE("PART_VALUEWIGGLE", TagId::kNextNumber, 0);

// Part bank children
static const TagId partBankGroup("", 1299, 0);
// PBANK_AUTOID is 1300, PBANK_INBINPART 1301 and PBANK_INYARDPART 1302.
const TagId PBANK_AUTOID("PBANK_AUTOID", TagId::kNextNumber, 0);
const TagId PBANK_INBINPART("PBANK_INBINPART", TagId::kNextNumber, 0);
const TagId PBANK_INYARDPART("PBANK_INYARDPART", TagId::kNextNumber, 0);

// Mechanic children (game files)
static const TagId mechanicGroup("", 1399, 0);
// The thirteen game tags still take 1400 to 1412, so each keeps its place in the numbering.
const TagId MECH_ID("MECH_ID", TagId::kNextNumber, 0);
const TagId MECH_NAME("MECH_NAME", TagId::kNextNumber, 0);
const TagId MECH_SKILLINDEX("MECH_SKILLINDEX", TagId::kNextNumber, 0);
const TagId MECH_CASH("MECH_CASH", TagId::kNextNumber, 0);
const TagId MECH_TOTALCAREERAUTOS("MECH_TOTALCAREERAUTOS", TagId::kNextNumber, 0);
const TagId MECH_TOTALWORKTIME("MECH_TOTALWORKTIME", TagId::kNextNumber, 0);
const TagId MECH_NUMCURAUTOS("MECH_NUMCURAUTOS", TagId::kNextNumber, 0);
const TagId MECH_PARTSBANK("MECH_PARTSBANK", TagId::kNextNumber, 0);
const TagId MECH_AUTO("MECH_AUTO", TagId::kNextNumber, 0);
const TagId MECH_DECAL("MECH_DECAL", TagId::kNextNumber, 0);
const TagId MECH_LASTAUTONUM("MECH_LASTAUTONUM", TagId::kNextNumber, 0);
const TagId MECH_COMPLETEDJOBS("MECH_COMPLETEDJOBS", TagId::kNextNumber, 0);
const TagId MECH_AUTOJOBREQUEST("MECH_AUTOJOBREQUEST", TagId::kNextNumber, 0);

// Car children
static const TagId carGroup("", 1499, 0);
// CAR_ID is 1500 and CAR_PAINTONTEX 1507.
const TagId CAR_ID("CAR_ID", TagId::kNextNumber, 0);
const TagId CAR_ISTOP("CAR_ISTOP", TagId::kNextNumber, 0);
const TagId CAR_REPAIRTIME("CAR_REPAIRTIME", TagId::kNextNumber, 0);
const TagId CAR_REPAIRCOST("CAR_REPAIRCOST", TagId::kNextNumber, 0);
const TagId CAR_PURCHASECOST("CAR_PURCHASECOST", TagId::kNextNumber, 0);
const TagId CAR_CAREERNUM("CAR_CAREERNUM", TagId::kNextNumber, 0);
const TagId CAR_PART("CAR_PART", TagId::kNextNumber, 0);
const TagId CAR_PAINTONTEX("CAR_PAINTONTEX", TagId::kNextNumber, 0);

// Owned decal children (game files)
static const TagId decalCopyGroup("", 1599, 0);
// DECAL_ID is 1600 and DECAL_COPIES 1601.
const TagId DECAL_ID("DECAL_ID", TagId::kNextNumber, 0);
const TagId DECAL_COPIES("DECAL_COPIES", TagId::kNextNumber, 0);

// Job children
static const TagId jobGroup("", 1699, 0);
// JOB_ID is 1700. The game tag JOB_ILLEGALPART comes last at 1711, so removing it would shift no
// other job tag.
const TagId JOB_ID("JOB_ID", TagId::kNextNumber, 0);
const TagId JOB_CARID("JOB_CARID", TagId::kNextNumber, 0);
const TagId JOB_ANXIETY("JOB_ANXIETY", TagId::kNextNumber, 0);
const TagId JOB_FEE("JOB_FEE", TagId::kNextNumber, 0);
const TagId JOB_CARCOLOR("JOB_CARCOLOR", TagId::kNextNumber, 0);
const TagId JOB_CARBITMAP("JOB_CARBITMAP", TagId::kNextNumber, 0);
const TagId JOB_LEGALMODES("JOB_LEGALMODES", TagId::kNextNumber, 0);
const TagId JOB_PHASE("JOB_PHASE", TagId::kNextNumber, 0);
const TagId JOB_STARTSTAT("JOB_STARTSTAT", TagId::kNextNumber, 0);
const TagId JOB_COMPLETESTAT("JOB_COMPLETESTAT", TagId::kNextNumber, 0);
const TagId JOB_ALLOWCUSTOMPARTS("JOB_ALLOWCUSTOMPARTS", TagId::kNextNumber, 0);
const TagId JOB_ILLEGALPART("JOB_ILLEGALPART", TagId::kNextNumber, 0);

// Job phase children
static const TagId jobPhaseGroup("", 1799, 0);
// JP_TYPE, JP_TEXT and JP_IMAGEINDEX take 1800 to 1802.
const TagId JP_TYPE("JP_TYPE", TagId::kNextNumber, 0);
const TagId JP_TEXT("JP_TEXT", TagId::kNextNumber, 0);
const TagId JP_IMAGEINDEX("JP_IMAGEINDEX", TagId::kNextNumber, 0);

// Job statistic children
static const TagId jobStatGroup("", 1899, 0);
// JS_TYPE, JS_SUBJECT and JS_CONDITION take 1900 to 1902.
const TagId JS_TYPE("JS_TYPE", TagId::kNextNumber, 0);
const TagId JS_SUBJECT("JS_SUBJECT", TagId::kNextNumber, 0);
const TagId JS_CONDITION("JS_CONDITION", TagId::kNextNumber, 0);

// File list children (game files)
static const TagId fileListGroup("", 1999, 0);
// FL_IR is 2000, FL_NAME 2001 and FL_DATA 2002.
const TagId FL_IR("FL_IR", TagId::kNextNumber, 0);
const TagId FL_NAME("FL_NAME", TagId::kNextNumber, 0);
const TagId FL_DATA("FL_DATA", TagId::kNextNumber, 0);

// Ignition sound children
static const TagId ignitionSoundGroup("", 2099, 0);
// IS_PARTID is 2100 and IS_WAVFILE 2101. The numbers 2102 to 4999 belong to no tag.
const TagId IS_PARTID("IS_PARTID", TagId::kNextNumber, 0);
const TagId IS_WAVFILE("IS_WAVFILE", TagId::kNextNumber, 0);

// Update children (game files)
static const TagId updateGroup("", 4999, 0);
// updateGroup jumps to 4999, so UPDATE_NAME is 5000 and UPDATE_SIZE, the tenth, is 5009.
const TagId UPDATE_NAME("UPDATE_NAME", TagId::kNextNumber, 0);
const TagId UPDATE_ID("UPDATE_ID", TagId::kNextNumber, 0);
const TagId UPDATE_DESCRIPTION("UPDATE_DESCRIPTION", TagId::kNextNumber, 0);
const TagId UPDATE_CRC("UPDATE_CRC", TagId::kNextNumber, 0);
const TagId UPDATE_DESTLOC("UPDATE_DESTLOC", TagId::kNextNumber, 0);
const TagId UPDATE_REQUIRES("UPDATE_REQUIRES", TagId::kNextNumber, 0);
const TagId UPDATE_INSTALLTYPE("UPDATE_INSTALLTYPE", TagId::kNextNumber, 0);
const TagId UPDATE_FILENAME("UPDATE_FILENAME", TagId::kNextNumber, 0);
const TagId UPDATE_FILE("UPDATE_FILE", TagId::kNextNumber, 0);
const TagId UPDATE_SIZE("UPDATE_SIZE", TagId::kNextNumber, 0);

// Player children (game files)
static const TagId playerGroup("", 5999, 0);
// CINDPLAYER_NAME is 6000 and CINDPLAYER_SCORE 6002.
const TagId CINDPLAYER_NAME("CINDPLAYER_NAME", TagId::kNextNumber, 0);
const TagId CINDPLAYER_LASTLEVEL("CINDPLAYER_LASTLEVEL", TagId::kNextNumber, 0);
const TagId CINDPLAYER_SCORE("CINDPLAYER_SCORE", TagId::kNextNumber, 0);

// Score children (game files)
static const TagId scoreGroup("", 6099, 0);
// CINDSCORE_LEVELNAME is 6100 and CINDSCORE_TIME 6101, the highest number in the table.
const TagId CINDSCORE_LEVELNAME("CINDSCORE_LEVELNAME", TagId::kNextNumber, 0);
const TagId CINDSCORE_TIME("CINDSCORE_TIME", TagId::kNextNumber, 0);

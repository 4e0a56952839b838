/*
 * Checks that each tag object of the tag table carries the number written to files for it, and
 * that TagId numbering follows the order in which tags are constructed. The first test walks a
 * fixed table of name, tag and expected number, comparing each against the tag's Id(). The second
 * builds local TagIds one after another and depends on that order. A tag given TagId::kNextNumber
 * takes one more than the tag constructed just before it. A tag given an explicit number keeps it
 * and becomes the base for the next one.
 */
#include "tagfile/TagId.h"
#include "tagfile/Tags.h"

#include <gtest/gtest.h>

namespace {

// One row of kTable. It pairs a tag object with the number that files must hold for it.
struct TagCase {
    // Used only to label a failing row in the trace. It is never compared against the tag itself.
    const char* name;
    // Points at the tag object itself rather than at a copied number, so the check reads Id() as
    // the tag was actually built.
    const TagId* tag;
    // The numbers start a new group at each hundred, with the UPDATE and CINDPLAYER groups at 5000
    // and 6000. The groups skip no numbers, so a tag added or dropped inside a group shifts every
    // number after it and fails those rows.
    int number;
};

// Every tag of the table with the number files carry for it. A tag added, dropped or moved inside its group
// shows up here as a renumbered neighbour.
const TagCase kTable[] = {
        {"VERSION", &VERSION, 0},
        {"CARFILE", &CARFILE, 1},
        {"DECALFILE", &DECALFILE, 2},
        {"MECHANICFILE", &MECHANICFILE, 3},
        {"JOBFILE", &JOBFILE, 4},
        {"UPDATEFILE", &UPDATEFILE, 5},
        {"CINDRALPLAYERFILE", &CINDRALPLAYERFILE, 6},
        {"CARDATA", &CARDATA, 100},
        {"DECALDATA", &DECALDATA, 101},
        {"MECHANIC", &MECHANIC, 102},
        {"JOBDATA", &JOBDATA, 103},
        {"JOBPHASEIMAGE", &JOBPHASEIMAGE, 104},
        {"UPDATEDATA", &UPDATEDATA, 105},
        {"CINDRALPLAYERDATA", &CINDRALPLAYERDATA, 106},
        {"CD_ID", &CD_ID, 200},
        {"CD_NAME", &CD_NAME, 201},
        {"CD_TEXTURE", &CD_TEXTURE, 202},
        {"CD_MATERIAL", &CD_MATERIAL, 203},
        {"CD_AUTOMESH", &CD_AUTOMESH, 204},
        {"CD_SPECMESH", &CD_SPECMESH, 205},
        {"CD_PARTDATA", &CD_PARTDATA, 206},
        {"CD_SOUND_NOSTARTER", &CD_SOUND_NOSTARTER, 207},
        {"CD_SOUND_FALSESTART", &CD_SOUND_FALSESTART, 208},
        {"CD_SOUND_IGNITION", &CD_SOUND_IGNITION, 209},
        {"CD_MINSKILL", &CD_MINSKILL, 210},
        {"PD_ID", &PD_ID, 300},
        {"PD_NAME", &PD_NAME, 301},
        {"PD_CUSTOM", &PD_CUSTOM, 302},
        {"PD_REGION", &PD_REGION, 303},
        {"PD_MESHNAME", &PD_MESHNAME, 304},
        {"PD_COSTMIN", &PD_COSTMIN, 305},
        {"PD_COSTMAX", &PD_COSTMAX, 306},
        {"PD_ATTACHDEP", &PD_ATTACHDEP, 307},
        {"PD_REMOVEDEP", &PD_REMOVEDEP, 308},
        {"PD_MUTEXCSET", &PD_MUTEXCSET, 309},
        {"PD_AMEA", &PD_AMEA, 310},
        {"PD_VIC", &PD_VIC, 311},
        {"PD_SPECIAL", &PD_SPECIAL, 312},
        {"PD_BOLT", &PD_BOLT, 313},
        {"PD_MULTIMAT", &PD_MULTIMAT, 314},
        {"TEX_NAME", &TEX_NAME, 400},
        {"TEX_FLAGS", &TEX_FLAGS, 401},
        {"TEX_BITMAP", &TEX_BITMAP, 402},
        {"MMAT_MATERIALINDEX", &MMAT_MATERIALINDEX, 500},
        {"MMAT_SWITCHPOLYLIST", &MMAT_SWITCHPOLYLIST, 501},
        {"MAT_NAME", &MAT_NAME, 600},
        {"MAT_COLOR", &MAT_COLOR, 601},
        {"MAT_BLENDSRC", &MAT_BLENDSRC, 602},
        {"MAT_BLENDDST", &MAT_BLENDDST, 603},
        {"MAT_SHADEALPHA", &MAT_SHADEALPHA, 604},
        {"MAT_SHADECOLOR", &MAT_SHADECOLOR, 605},
        {"MAT_ALPHA", &MAT_ALPHA, 606},
        {"MAT_FLAGS", &MAT_FLAGS, 607},
        {"MAT_TEXINDEX1", &MAT_TEXINDEX1, 608},
        {"MAT_TEXINDEX2", &MAT_TEXINDEX2, 609},
        {"MESH_NAME", &MESH_NAME, 700},
        {"MESH_INDEX", &MESH_INDEX, 701},
        {"MESH_LOC", &MESH_LOC, 702},
        {"MESH_MATRIXX", &MESH_MATRIXX, 703},
        {"MESH_MATRIXY", &MESH_MATRIXY, 704},
        {"MESH_MATRIXZ", &MESH_MATRIXZ, 705},
        {"MESH_NUMPOLYS", &MESH_NUMPOLYS, 706},
        {"MESH_NUMVERTS", &MESH_NUMVERTS, 707},
        {"MESH_VERT", &MESH_VERT, 708},
        {"MESH_POLY", &MESH_POLY, 709},
        {"POLY_VERTINDEX1", &POLY_VERTINDEX1, 800},
        {"POLY_VERTINDEX2", &POLY_VERTINDEX2, 801},
        {"POLY_VERTINDEX3", &POLY_VERTINDEX3, 802},
        {"POLY_MAP1", &POLY_MAP1, 803},
        {"POLY_MAP2", &POLY_MAP2, 804},
        {"POLY_MAP3", &POLY_MAP3, 805},
        {"POLY_MATINDEX", &POLY_MATINDEX, 806},
        {"VERT_LOC", &VERT_LOC, 900},
        {"VERT_NORMAL", &VERT_NORMAL, 901},
        {"BITMAP_WIDTH", &BITMAP_WIDTH, 1000},
        {"BITMAP_HEIGHT", &BITMAP_HEIGHT, 1001},
        {"BITMAP_FORMAT", &BITMAP_FORMAT, 1002},
        {"BITMAP_DATA", &BITMAP_DATA, 1003},
        {"BITMAP_PALETTE", &BITMAP_PALETTE, 1004},
        {"DD_ID", &DD_ID, 1100},
        {"DD_NAME", &DD_NAME, 1101},
        {"DD_COST", &DD_COST, 1102},
        {"DD_COLORTYPE", &DD_COLORTYPE, 1103},
        {"DD_NUMPERBUY", &DD_NUMPERBUY, 1104},
        {"DD_IMAGE", &DD_IMAGE, 1105},
        {"PART_ID", &PART_ID, 1200},
        {"PART_AUTOID", &PART_AUTOID, 1201},
        {"PART_CONDITION", &PART_CONDITION, 1202},
        {"PART_VALUEWIGGLE", &PART_VALUEWIGGLE, 1203},
        {"PBANK_AUTOID", &PBANK_AUTOID, 1300},
        {"PBANK_INBINPART", &PBANK_INBINPART, 1301},
        {"PBANK_INYARDPART", &PBANK_INYARDPART, 1302},
        {"MECH_ID", &MECH_ID, 1400},
        {"MECH_NAME", &MECH_NAME, 1401},
        {"MECH_SKILLINDEX", &MECH_SKILLINDEX, 1402},
        {"MECH_CASH", &MECH_CASH, 1403},
        {"MECH_TOTALCAREERAUTOS", &MECH_TOTALCAREERAUTOS, 1404},
        {"MECH_TOTALWORKTIME", &MECH_TOTALWORKTIME, 1405},
        {"MECH_NUMCURAUTOS", &MECH_NUMCURAUTOS, 1406},
        {"MECH_PARTSBANK", &MECH_PARTSBANK, 1407},
        {"MECH_AUTO", &MECH_AUTO, 1408},
        {"MECH_DECAL", &MECH_DECAL, 1409},
        {"MECH_LASTAUTONUM", &MECH_LASTAUTONUM, 1410},
        {"MECH_COMPLETEDJOBS", &MECH_COMPLETEDJOBS, 1411},
        {"MECH_AUTOJOBREQUEST", &MECH_AUTOJOBREQUEST, 1412},
        {"CAR_ID", &CAR_ID, 1500},
        {"CAR_ISTOP", &CAR_ISTOP, 1501},
        {"CAR_REPAIRTIME", &CAR_REPAIRTIME, 1502},
        {"CAR_REPAIRCOST", &CAR_REPAIRCOST, 1503},
        {"CAR_PURCHASECOST", &CAR_PURCHASECOST, 1504},
        {"CAR_CAREERNUM", &CAR_CAREERNUM, 1505},
        {"CAR_PART", &CAR_PART, 1506},
        {"CAR_PAINTONTEX", &CAR_PAINTONTEX, 1507},
        {"DECAL_ID", &DECAL_ID, 1600},
        {"DECAL_COPIES", &DECAL_COPIES, 1601},
        {"JOB_ID", &JOB_ID, 1700},
        {"JOB_CARID", &JOB_CARID, 1701},
        {"JOB_ANXIETY", &JOB_ANXIETY, 1702},
        {"JOB_FEE", &JOB_FEE, 1703},
        {"JOB_CARCOLOR", &JOB_CARCOLOR, 1704},
        {"JOB_CARBITMAP", &JOB_CARBITMAP, 1705},
        {"JOB_LEGALMODES", &JOB_LEGALMODES, 1706},
        {"JOB_PHASE", &JOB_PHASE, 1707},
        {"JOB_STARTSTAT", &JOB_STARTSTAT, 1708},
        {"JOB_COMPLETESTAT", &JOB_COMPLETESTAT, 1709},
        {"JOB_ALLOWCUSTOMPARTS", &JOB_ALLOWCUSTOMPARTS, 1710},
        {"JOB_ILLEGALPART", &JOB_ILLEGALPART, 1711},
        {"JP_TYPE", &JP_TYPE, 1800},
        {"JP_TEXT", &JP_TEXT, 1801},
        {"JP_IMAGEINDEX", &JP_IMAGEINDEX, 1802},
        {"JS_TYPE", &JS_TYPE, 1900},
        {"JS_SUBJECT", &JS_SUBJECT, 1901},
        {"JS_CONDITION", &JS_CONDITION, 1902},
        {"FL_IR", &FL_IR, 2000},
        {"FL_NAME", &FL_NAME, 2001},
        {"FL_DATA", &FL_DATA, 2002},
        {"IS_PARTID", &IS_PARTID, 2100},
        {"IS_WAVFILE", &IS_WAVFILE, 2101},
        {"UPDATE_NAME", &UPDATE_NAME, 5000},
        {"UPDATE_ID", &UPDATE_ID, 5001},
        {"UPDATE_DESCRIPTION", &UPDATE_DESCRIPTION, 5002},
        {"UPDATE_CRC", &UPDATE_CRC, 5003},
        {"UPDATE_DESTLOC", &UPDATE_DESTLOC, 5004},
        {"UPDATE_REQUIRES", &UPDATE_REQUIRES, 5005},
        {"UPDATE_INSTALLTYPE", &UPDATE_INSTALLTYPE, 5006},
        {"UPDATE_FILENAME", &UPDATE_FILENAME, 5007},
        {"UPDATE_FILE", &UPDATE_FILE, 5008},
        {"UPDATE_SIZE", &UPDATE_SIZE, 5009},
        {"CINDPLAYER_NAME", &CINDPLAYER_NAME, 6000},
        {"CINDPLAYER_LASTLEVEL", &CINDPLAYER_LASTLEVEL, 6001},
        {"CINDPLAYER_SCORE", &CINDPLAYER_SCORE, 6002},
        {"CINDSCORE_LEVELNAME", &CINDSCORE_LEVELNAME, 6100},
        {"CINDSCORE_TIME", &CINDSCORE_TIME, 6101},
};

// Compares the full table row by row and keeps going after a mismatch. This way every wrong number
// in one run is reported, not just the first.
TEST(Tags, EveryTagHasItsFileNumber)
{
    for (const TagCase& c : kTable) {
        // The loop covers the whole table, so the trace gives the failing tag's name. For example,
        // a renumbered neighbour of CD_SOUND_IGNITION would show up as "CD_SOUND_IGNITION" with
        // 209 against the actual Id.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tag->Id(), c.number);
    }
}

// These tags are constructed in sequence inside the test. Each expected number depends on the tag
// built directly before it, so the statements must stay in this order.
TEST(TagId, ExplicitNumberIsKeptAndTheNextTagFollowsIt)
{
    // Uses an explicit number well above the table's groups, so that the tags after it have a
    // known base.
    const TagId first("first", 7000, 0);
    // kNextNumber follows the previous tag, so 7000 + 1 gives 7001.
    const TagId second("second", TagId::kNextNumber, 0);
    // The third argument is 123 here instead of 0, yet the number still comes out as 7002. That
    // argument plays no part in the numbering.
    const TagId third("third", TagId::kNextNumber, 123);
    EXPECT_EQ(first.Id(), 7000);
    EXPECT_EQ(second.Id(), 7001);
    EXPECT_EQ(third.Id(), 7002);

    // An explicit number below the counter moves it back, as the group starts of the table rely on.
    const TagId restart("restart", 41, 0);
    // Follows restart rather than the earlier 7002, so 41 + 1 gives 42. This confirms that the
    // explicit lower number reset the base.
    const TagId next("next", TagId::kNextNumber, 0);
    EXPECT_EQ(restart.Id(), 41);
    // If the reset did not happen, this would read 7003, continuing from the third tag.
    EXPECT_EQ(next.Id(), 42);
}

}  // namespace

#pragma once

#include "tagfile/TagId.h"

// The tag table, in the order Tags.cpp constructs it. Payload kinds: int, float and string chunks carry the
// writer's type bits; raw chunks carry bytes; a record is a container of the children named; "game" tags are
// written and read only by the game and keep the numbering whole.

// File roots
extern const TagId VERSION;  // int, always 1; the first child of every root
extern const TagId CARFILE;  // root of a car file
extern const TagId DECALFILE;  // root of a decal pack
extern const TagId MECHANICFILE;  // game file
extern const TagId JOBFILE;  // root of a jobs pack
extern const TagId UPDATEFILE;  // game file
extern const TagId CINDRALPLAYERFILE;  // game file

// Top-level records
extern const TagId CARDATA;  // one car model (CD_ children)
extern const TagId DECALDATA;  // one decal (DD_ children)
extern const TagId MECHANIC;  // game record
extern const TagId JOBDATA;  // one job (JOB_ children)
extern const TagId JOBPHASEIMAGE;  // bitmap record (BITMAP_ children)
extern const TagId UPDATEDATA;  // game record
extern const TagId CINDRALPLAYERDATA;  // game record

// Car model children
extern const TagId CD_ID;  // int
extern const TagId CD_NAME;  // string
extern const TagId CD_TEXTURE;  // texture record (TEX_ children)
extern const TagId CD_MATERIAL;  // material record (MAT_ children)
extern const TagId CD_AUTOMESH;  // mesh record (MESH_ children)
extern const TagId CD_SPECMESH;  // mesh record (MESH_ children)
extern const TagId CD_PARTDATA;  // part model record (PD_ children)
extern const TagId CD_SOUND_NOSTARTER;  // game record
extern const TagId CD_SOUND_FALSESTART;  // game record
extern const TagId CD_SOUND_IGNITION;  // record: IS_PARTID, then IS_WAVFILE unless the sound is the default one
extern const TagId CD_MINSKILL;  // int

// Part model children
extern const TagId PD_ID;  // int
extern const TagId PD_NAME;  // string
extern const TagId PD_CUSTOM;  // int, 0 or 1
extern const TagId PD_REGION;  // int
extern const TagId PD_MESHNAME;  // string
extern const TagId PD_COSTMIN;  // float
extern const TagId PD_COSTMAX;  // float
extern const TagId PD_ATTACHDEP;  // raw: 32-bit part ids
extern const TagId PD_REMOVEDEP;  // raw: 32-bit part ids
extern const TagId PD_MUTEXCSET;  // int
extern const TagId PD_AMEA;  // int, 0 or 1
extern const TagId PD_VIC;  // int, 0 or 1
extern const TagId PD_SPECIAL;  // int
extern const TagId PD_BOLT;  // raw: 3 floats, one chunk per bolt
extern const TagId PD_MULTIMAT;  // multi-material record (MMAT_ children)

// Texture children
extern const TagId TEX_NAME;  // string
extern const TagId TEX_FLAGS;  // int
extern const TagId TEX_BITMAP;  // bitmap record (BITMAP_ children)

// Multi-material children
extern const TagId MMAT_MATERIALINDEX;  // int, one chunk per material
extern const TagId MMAT_SWITCHPOLYLIST;  // raw: 32-bit polygon indexes

// Material children
extern const TagId MAT_NAME;  // string
extern const TagId MAT_COLOR;  // raw: 3 floats
extern const TagId MAT_BLENDSRC;  // int
extern const TagId MAT_BLENDDST;  // int
extern const TagId MAT_SHADEALPHA;  // int
extern const TagId MAT_SHADECOLOR;  // int
extern const TagId MAT_ALPHA;  // float
extern const TagId MAT_FLAGS;  // int
extern const TagId MAT_TEXINDEX1;  // int
extern const TagId MAT_TEXINDEX2;  // int

// Mesh children
extern const TagId MESH_NAME;  // string
extern const TagId MESH_INDEX;  // int
extern const TagId MESH_LOC;  // raw: 3 floats
extern const TagId MESH_MATRIXX;  // raw: 3 floats
extern const TagId MESH_MATRIXY;  // raw: 3 floats
extern const TagId MESH_MATRIXZ;  // raw: 3 floats
extern const TagId MESH_NUMPOLYS;  // int
extern const TagId MESH_NUMVERTS;  // int
extern const TagId MESH_VERT;  // vertex record (VERT_ children)
extern const TagId MESH_POLY;  // polygon record (POLY_ children)

// Polygon children
extern const TagId POLY_VERTINDEX1;  // int
extern const TagId POLY_VERTINDEX2;  // int
extern const TagId POLY_VERTINDEX3;  // int
extern const TagId POLY_MAP1;  // raw: 2 floats
extern const TagId POLY_MAP2;  // raw: 2 floats
extern const TagId POLY_MAP3;  // raw: 2 floats
extern const TagId POLY_MATINDEX;  // int

// Vertex children
extern const TagId VERT_LOC;  // raw: 3 floats
extern const TagId VERT_NORMAL;  // raw: 3 floats

// Bitmap children
extern const TagId BITMAP_WIDTH;  // int
extern const TagId BITMAP_HEIGHT;  // int
extern const TagId BITMAP_FORMAT;  // int
extern const TagId BITMAP_DATA;  // raw: pixel bytes
extern const TagId BITMAP_PALETTE;  // raw: 768 bytes

// Decal children
extern const TagId DD_ID;  // int
extern const TagId DD_NAME;  // string
extern const TagId DD_COST;  // float
extern const TagId DD_COLORTYPE;  // int
extern const TagId DD_NUMPERBUY;  // int
extern const TagId DD_IMAGE;  // bitmap record (BITMAP_ children)

// Installed part children
extern const TagId PART_ID;  // int
extern const TagId PART_AUTOID;  // int
extern const TagId PART_CONDITION;  // int
extern const TagId PART_VALUEWIGGLE;  // float

// Part bank children
extern const TagId PBANK_AUTOID;  // int
extern const TagId PBANK_INBINPART;  // installed part record (PART_ children)
extern const TagId PBANK_INYARDPART;  // installed part record (PART_ children)

// Mechanic children (game files)
extern const TagId MECH_ID;  // game
extern const TagId MECH_NAME;  // game
extern const TagId MECH_SKILLINDEX;  // game
extern const TagId MECH_CASH;  // game
extern const TagId MECH_TOTALCAREERAUTOS;  // game
extern const TagId MECH_TOTALWORKTIME;  // game
extern const TagId MECH_NUMCURAUTOS;  // game
extern const TagId MECH_PARTSBANK;  // game
extern const TagId MECH_AUTO;  // game
extern const TagId MECH_DECAL;  // game
extern const TagId MECH_LASTAUTONUM;  // game
extern const TagId MECH_COMPLETEDJOBS;  // game
extern const TagId MECH_AUTOJOBREQUEST;  // game

// Car children
extern const TagId CAR_ID;  // int
extern const TagId CAR_ISTOP;  // int
extern const TagId CAR_REPAIRTIME;  // int
extern const TagId CAR_REPAIRCOST;  // float
extern const TagId CAR_PURCHASECOST;  // float
extern const TagId CAR_CAREERNUM;  // int
extern const TagId CAR_PART;  // installed part record (PART_ children)
extern const TagId CAR_PAINTONTEX;  // texture record (TEX_ children)

// Owned decal children (game files)
extern const TagId DECAL_ID;  // game
extern const TagId DECAL_COPIES;  // game

// Job children
extern const TagId JOB_ID;  // int
extern const TagId JOB_CARID;  // int
extern const TagId JOB_ANXIETY;  // int
extern const TagId JOB_FEE;  // float
extern const TagId JOB_CARCOLOR;  // raw: 3 floats
extern const TagId JOB_CARBITMAP;  // bitmap record (BITMAP_ children)
extern const TagId JOB_LEGALMODES;  // raw: 4 32-bit values
extern const TagId JOB_PHASE;  // job phase record (JP_ children)
extern const TagId JOB_STARTSTAT;  // job statistic record (JS_ children)
extern const TagId JOB_COMPLETESTAT;  // job statistic record (JS_ children)
extern const TagId JOB_ALLOWCUSTOMPARTS;  // int
extern const TagId JOB_ILLEGALPART;  // game

// Job phase children
extern const TagId JP_TYPE;  // int
extern const TagId JP_TEXT;  // string
extern const TagId JP_IMAGEINDEX;  // int

// Job statistic children
extern const TagId JS_TYPE;  // int
extern const TagId JS_SUBJECT;  // int
extern const TagId JS_CONDITION;  // int

// File list children (game files)
extern const TagId FL_IR;  // game
extern const TagId FL_NAME;  // game
extern const TagId FL_DATA;  // game

// Ignition sound children
extern const TagId IS_PARTID;  // int
extern const TagId IS_WAVFILE;  // raw: the whole contents of a sound file

// Update children (game files)
extern const TagId UPDATE_NAME;  // game
extern const TagId UPDATE_ID;  // game
extern const TagId UPDATE_DESCRIPTION;  // game
extern const TagId UPDATE_CRC;  // game
extern const TagId UPDATE_DESTLOC;  // game
extern const TagId UPDATE_REQUIRES;  // game
extern const TagId UPDATE_INSTALLTYPE;  // game
extern const TagId UPDATE_FILENAME;  // game
extern const TagId UPDATE_FILE;  // game
extern const TagId UPDATE_SIZE;  // game

// Player children (game files)
extern const TagId CINDPLAYER_NAME;  // game
extern const TagId CINDPLAYER_LASTLEVEL;  // game
extern const TagId CINDPLAYER_SCORE;  // game

// Score children (game files)
extern const TagId CINDSCORE_LEVELNAME;  // game
extern const TagId CINDSCORE_TIME;  // game

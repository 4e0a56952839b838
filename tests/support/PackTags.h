#pragma once

#include <cstdint>

// The jobs pack's tag numbers, written out for tests so that fixtures do not come from the table under test.
// The decal pack and bitmap tags are in CarTags (CarFileBytes.h).
namespace PackTags {
constexpr uint32_t JOBFILE = 4;
constexpr uint32_t JOBDATA = 103, JOBPHASEIMAGE = 104;
constexpr uint32_t JOB_ID = 1700, JOB_CARID = 1701, JOB_ANXIETY = 1702, JOB_FEE = 1703, JOB_CARCOLOR = 1704,
                   JOB_CARBITMAP = 1705, JOB_LEGALMODES = 1706, JOB_PHASE = 1707, JOB_STARTSTAT = 1708,
                   JOB_COMPLETESTAT = 1709, JOB_ALLOWCUSTOMPARTS = 1710;
constexpr uint32_t JP_TYPE = 1800, JP_TEXT = 1801, JP_IMAGEINDEX = 1802;
constexpr uint32_t JS_TYPE = 1900, JS_SUBJECT = 1901, JS_CONDITION = 1902;
}  // namespace PackTags

#pragma once

#include "engine/Vector3.h"
#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "game/JobRecords.h"

class Image;

// One repair job as a jobs pack stores it. Owns its phases and statistics; the pictures (car picture and phase
// pictures) are borrowed from whoever loaded them.
struct JobData {
    // Draws the car colour from the runtime generator: z, then y, then x, each rand() / 32767 x 0.99.
    JobData();
    JobData(const JobData&) = delete;
    JobData& operator=(const JobData&) = delete;

    int id = 0;
    // The car model's number.
    int carId = 0;
    int anxiety = 0;
    // Below 0: derived from the part prices at -fee percent (see DeriveJobFees).
    float fee = 0.0f;
    Vector3 carColour;
    Image* carBitmap = nullptr;
    // [0] is never changed by a text; [1] engine, [2] body, [3] running gear.
    bool legalModes[4] = {true, true, true, true};
    bool allowCustomParts = true;
    OwnedPtrArray<JobPhase> phases{0, DeleteItem<JobPhase>};
    OwnedPtrArray<JobStat> startStats{0, DeleteItem<JobStat>};
    OwnedPtrArray<JobStat> completeStats{0, DeleteItem<JobStat>};
};

// A job read by the jobs build, with the pack it was read for (also the folder of its text and pictures).
struct DevJob : JobData {
    explicit DevJob(const QenStr& pack) : packName(pack) {}

    QenStr packName;
};

// One colour component as the jobs build draws it: rand() / 32767 x 0.99 in double, rounded once to float.
float RandomColourComponent();

#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "torvane/JobData.h"

class Image;
class TagFileWriter;

// The jobs of this run's jobs pack in reading order (owned), and their distinct phase pictures in order of first
// use (borrowed from the resource loader).
extern OwnedPtrArray<DevJob> JobList;
extern PtrArray<Image> JobImageList;

// Reads every DataDir + "Jobs\" + pack + "\*.job" in the platform's sorted order into JobList, collects the
// phase pictures and derives the fees that ask for it. A pack without job texts stops after the search. False
// after a fatal message: a text that cannot be opened ("Couldn't open job file: <path>"), a refusal of the job
// text reader, or a derived fee that cannot be computed.
bool BuildJobList(const QenStr& packName);

// Adds each phase picture of the jobs, in job and phase order, to images unless that picture is already there.
// Phases without a picture add nothing.
void CollectJobImages(const PtrArray<DevJob>& jobs, PtrArray<Image>& images);

// For a job whose fee is below 0: the part prices of its stats in its car model (loaded in full from the
// registry), times -fee / 100, and the progress message "Calced job fee for job: ..." with the path of the first
// phase's picture, the model's name, the first phase's text and the fee. Other jobs are left alone. False after
// a fatal message: no model has the job's car id ("Couldn't find Auto with ModelNumber == <n>"), or a part
// stat names a part the model lacks (the model's own message).
bool DeriveJobFee(JobData& job);

// Writes DataDir + "Jobs\" + pack + ".jpk": root JOBFILE with VERSION 1, a JOBPHASEIMAGE bitmap record per
// picture of JobImageList, then a JOBDATA record per job. False after the fatal message "Couldn't write file:
// <path> (<reason>)"; the previous pack stays whole.
bool WriteJobPack(const QenStr& packName);

// One JOBDATA record; phase pictures are written as their index in images (the image count for none).
void WriteJobData(TagFileWriter& writer, const JobData& job, const PtrArray<Image>& images);

// Empties both lists, for tests.
void ResetJobLists();

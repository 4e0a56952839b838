/*
 * Checks ReadJobText, which parses a job text's keys and blocks into DevJob records. It loads
 * pictures through a loader and returns a refusal text that is empty on success. The file also
 * checks CollectJobImages and ClampColour. Every text is read through FakePictures, which maps
 * each Image back to its path, and each job is flattened by Describe into a single line, so one
 * case compares whole jobs as strings.
 */
#include "torvane/JobText.h"

#include "PackFixture.h"
#include "platform/RuntimeRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Type 1 prints as a region and any other type as a part, matching the Region: and Part: keys of
// the texts.
std::string Stat(const JobStat& stat)
{
    std::ostringstream out;
    out << (stat.type == 1 ? "region " : "part ") << stat.subject << " cond " << stat.condition;
    return out.str();
}

// A job in one line: its numbers, legal modes and custom flag, then its phases and stats; the colour only
// when asked, since it is drawn at random unless the text sets it.
std::string Describe(const DevJob& job, const FakePictures& pictures, bool colour)
{
    std::ostringstream out;
    // legalModes prints as four digits with no separator, so 1010 means the first and third modes
    // are allowed.
    out << "job " << job.id << " car " << job.carId << " anxiety " << job.anxiety << " fee " << job.fee
        << " modes " << job.legalModes[0] << job.legalModes[1] << job.legalModes[2] << job.legalModes[3]
        << " custom " << job.allowCustomParts;
    if (colour)
        out << " colour " << job.carColour.x << " " << job.carColour.y << " " << job.carColour.z;
    if (job.carBitmap != nullptr)
        out << " picture " << pictures.PathOf(job.carBitmap);
    // Phases print in file order; a phase without an image prints only its type and quoted text.
    for (unsigned i = 0; i < job.phases.Count(); ++i) {
        const JobPhase& phase = *job.phases[i];
        out << " | phase " << phase.type << " '" << phase.text.c_str() << "'";
        if (phase.image != nullptr)
            out << " " << pictures.PathOf(phase.image);
    }
    for (unsigned i = 0; i < job.startStats.Count(); ++i)
        out << " | start " << Stat(*job.startStats[i]);
    for (unsigned i = 0; i < job.completeStats.Count(); ++i)
        out << " | complete " << Stat(*job.completeStats[i]);
    return out.str();
}

struct Read {
    std::vector<std::string> jobs;
    std::string refusal;
};

// Reads through a caller's stream, picture loader and job array, so a test can keep the jobs and
// their pictures after the read, as the image collection test does.
Read ReadText(std::istream& in, FakePictures& pictures, bool colour, OwnedPtrArray<DevJob>& jobs)
{
    // The data folder, the pack's name and the job file's path, which every refusal names;
    // pictures resolve under Data\Jobs\P, as the expected paths show.
    const PackTextSource source{"Data\\", "P", "Data\\Jobs\\P\\a.job", pictures.Loader()};
    Read read;
    // Jobs read before a refusal stay in jobs, so the refusal cases can count them.
    read.refusal = ReadJobText(in, source, jobs).text.c_str();
    for (unsigned i = 0; i < jobs.Count(); ++i)
        read.jobs.push_back(Describe(*jobs[i], pictures, colour));
    return read;
}

Read ReadText(const std::string& text, bool colour = false)
{
    std::istringstream in(text);
    FakePictures pictures;
    // Only this path fails to load, which the refusal for a picture the loader cannot give relies
    // on.
    pictures.refuse.insert("Data\\Jobs\\P\\gone.bmp");
    // The array owns its jobs and deletes them through DeleteItem.
    OwnedPtrArray<DevJob> jobs(0, DeleteItem<DevJob>);
    return ReadText(in, pictures, colour, jobs);
}

TEST(JobTextTest, KeysFillTheJobs)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> jobs;
    };
    // Unset keys give car 0, anxiety 0, fee 0, all four modes and custom parts. LegalModes clears
    // every mode but the first and sets those its words name, compared with case: ENGINE the
    // second, BODY the third, RGEAR the fourth, while body sets nothing, so ENGINE,RGEAR, body
    // gives 1101. Phase types read REQUEST as 0, NAG as 1 and any other word, or none, as 2.
    const Case cases[] = {
        {"a bare job: defaults", "JobID: 1\n", {"job 1 car 0 anxiety 0 fee 0 modes 1111 custom 1"}},
        {"plain keys and the car picture",
         "JobID: 4\nCarID: 7\nAnxiety: 3\nFee: 250\nCarTex: car.bmp\n",
         {"job 4 car 7 anxiety 3 fee 250 modes 1111 custom 1 picture Data\\Jobs\\P\\car.bmp"}},
        {"Fee: AUTO alone is -100", "JobID: 1\nFee: AUTO\n", {"job 1 car 0 anxiety 0 fee -100 modes 1111 custom 1"}},
        {"Fee: AUTO with a percentage", "JobID: 1\nFee: AUTO 50\n",
         {"job 1 car 0 anxiety 0 fee -50 modes 1111 custom 1"}},
        {"LegalModes: BODY", "JobID: 1\nLegalModes: BODY\n", {"job 1 car 0 anxiety 0 fee 0 modes 1010 custom 1"}},
        {"LegalModes: alone", "JobID: 1\nLegalModes:\n", {"job 1 car 0 anxiety 0 fee 0 modes 1000 custom 1"}},
        {"LegalModes: a list; words compare with case", "JobID: 1\nLegalModes: ENGINE,RGEAR, body\n",
         {"job 1 car 0 anxiety 0 fee 0 modes 1101 custom 1"}},
        {"HideParts: custom", "JobID: 1\nHideParts: engines, custom\n",
         {"job 1 car 0 anxiety 0 fee 0 modes 1111 custom 0"}},
        {"HideParts: Custom is another word", "JobID: 1\nHideParts: Custom\n",
         {"job 1 car 0 anxiety 0 fee 0 modes 1111 custom 1"}},
        {"several jobs in one text", "JobID: 1\nCarID: 2\nJobID: 3\nCarID: 4\n",
         {"job 1 car 2 anxiety 0 fee 0 modes 1111 custom 1", "job 3 car 4 anxiety 0 fee 0 modes 1111 custom 1"}},
        {"keys run on along a line", "JobID: 5 CarID: 6 Anxiety: 1\n",
         {"job 5 car 6 anxiety 1 fee 0 modes 1111 custom 1"}},
        {"comments: a key beginning with ';' drops the rest of its line",
         "; JobID: 9\nJobID: 1 ; CarID: 5\n;CarID: 4\nCarID: 6\n",
         {"job 1 car 6 anxiety 0 fee 0 modes 1111 custom 1"}},
        {"keys before the first JobID: are ignored",
         "CarID: 5\nFee: 9\nPhase { Type: NAG }\nJobID: 2\n",
         {"job 2 car 0 anxiety 0 fee 0 modes 1111 custom 1"}},
        {"a phase and both stat kinds, every token on a line of its own",
         "JobID: 1\nPhase\n{\nType:\nNAG\nText: \"Hello, you\"\nImage:\nface.bmp\n}\n"
         "StartStats\n{\nPart:\n3\n,\n1\nRegion:\nENGINE\n,\n2\n}\nCompleteStats { Region: COMPLETE, 3 }\n",
         {"job 1 car 0 anxiety 0 fee 0 modes 1111 custom 1 | phase 1 'Hello, you' Data\\Jobs\\P\\face.bmp"
          " | start part 3 cond 1 | start region 1 cond 2 | complete region 0 cond 3"}},
        {"type and region words, case kept",
         "JobID: 1\nPhase { Type: REQUEST }\nPhase { Type: request }\n"
         "StartStats { Region: BODY, 0 Region: Wheels, 1 Region: engine, 2 }\n",
         {"job 1 car 0 anxiety 0 fee 0 modes 1111 custom 1 | phase 0 '' | phase 2 ''"
          " | start region 2 cond 0 | start region 3 cond 1 | start region 3 cond 2"}},
        {"unset values: phase type 2 without picture, stat subject 0 and condition -1",
         "JobID: 1\nPhase { Text: \"no type\" }\nCompleteStats { Part: }\nStartStats { Part: 4 }\n",
         {"job 1 car 0 anxiety 0 fee 0 modes 1111 custom 1 | phase 2 'no type' | start part 4 cond -1"
          " | complete part 0 cond -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadText(c.text);
        // A text read through to its end leaves the refusal empty.
        EXPECT_EQ(read.refusal, "");
        EXPECT_EQ(read.jobs, c.jobs);
    }
}

TEST(JobTextTest, CarColourIsClampedByBitPattern)
{
    struct Case {
        const char* text;
        std::string colour;
    };
    // Each component is kept or set to 1 by its bits, so 2, -0.1 and even -0 all become 1 while
    // 0.25, 0.5 and 0 stay.
    const Case cases[] = {
        {"CarColor: 0.5, 2, -0.1", "colour 0.5 1 1"},
        {"CarColor: 0.25,0.5,0", "colour 0.25 0.5 0"},
        {"CarColor: 1, -0, 0.75 0.1", "colour 1 1 0.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = ReadText(std::string("JobID: 1\n") + c.text + "\n", true);
        ASSERT_EQ(read.jobs.size(), 1u);
        // A substring search, since the rest of the line is the default job.
        EXPECT_NE(read.jobs[0].find(c.colour), std::string::npos) << read.jobs[0];
    }
}

TEST(JobTextTest, ClampColourKeepsOneAndBelowAndClampsEverythingElse)
{
    // nextafter gives the smallest float above 1, which is clamped while 1 itself is kept; -1e-30
    // is negative, so it becomes 1 rather than 0.
    Vector3 colour(1.0f, std::nextafter(1.0f, 2.0f), -1e-30f);
    ClampColour(colour);
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_EQ(colour.y, 1.0f);
    EXPECT_EQ(colour.z, 1.0f);
    // Values from 0 up to just below 1, down to a tiny positive 1e-30, are kept as they are.
    Vector3 small(0.0f, 0.999f, 1e-30f);
    ClampColour(small);
    EXPECT_EQ(small.x, 0.0f);
    EXPECT_EQ(small.y, 0.999f);
    EXPECT_EQ(small.z, 1e-30f);
}

TEST(JobTextTest, RefusalsNameTheTextOrThePath)
{
    struct Case {
        const char* name;
        std::string text;
        std::string refusal;
        size_t jobs;
    };
    // Reading stops at the first refusal: jobs begun before it are kept and a JobID after it is
    // never reached. Picture paths leaving the data folder are refused with either separator. A
    // line over 1,023 characters, or one holding a NUL byte, is refused by its 1-based line
    // number, even inside a comment or a block.
    const Case cases[] = {
        {"end of text inside a phase", "JobID: 1\nPhase {\nType: NAG\n",
         "Job file ends inside a Phase block: Data\\Jobs\\P\\a.job", 1},
        {"end of text before a block's {", "JobID: 1\nJobID: 2\nStartStats\n",
         "Job file ends inside a StartStats block: Data\\Jobs\\P\\a.job", 2},
        {"end of text before a stat's numbers", "JobID: 1\nCompleteStats { Part: 3",
         "Job file ends inside a CompleteStats block: Data\\Jobs\\P\\a.job", 1},
        {"end of text where a phase's type belongs", "JobID: 1\nPhase { Type:",
         "Job file ends inside a Phase block: Data\\Jobs\\P\\a.job", 1},
        {"a car picture leading out of the data folder", "JobID: 1\nCarTex: ..\\..\\..\\x.bmp\nJobID: 2\n",
         "File outside the data folder: Data\\Jobs\\P\\..\\..\\..\\x.bmp", 1},
        {"a phase picture leading out of the data folder", "JobID: 1\nPhase { Image: ../../../../x.bmp }\n",
         "File outside the data folder: Data\\Jobs\\P\\../../../../x.bmp", 1},
        {"a picture the loader cannot give", "JobID: 1\nPhase { Image: gone.bmp }\nJobID: 2\n",
         "Couldn't load job picture: Data\\Jobs\\P\\gone.bmp", 1},
        // "Fee: 250" cut after its first digit would pay 2.
        {"a line longer than the reader keeps", "JobID: 1\nAnxiety: 2" + std::string(1010, ' ') + "Fee: 250\n",
         "Line longer than 1023 characters in job file: Data\\Jobs\\P\\a.job, line 2", 1},
        {"a cut line inside a block", "JobID: 1\nPhase {\nText: \"" + std::string(1100, 't') + "\"\n}\nJobID: 2\n",
         "Line longer than 1023 characters in job file: Data\\Jobs\\P\\a.job, line 3", 1},
        {"a line of four megabytes", "JobID: 1\n" + std::string(4 << 20, 'x') + "\nJobID: 2\n",
         "Line longer than 1023 characters in job file: Data\\Jobs\\P\\a.job, line 2", 1},
        // "Fee: 2<NUL> 50" would pay 2.
        {"a NUL byte inside a fee", "JobID: 1\nFee: 2" + std::string(1, '\0') + " 50\n",
         "Line with a NUL byte in job file: Data\\Jobs\\P\\a.job, line 2", 1},
        {"a NUL byte in a phase's text", "JobID: 1\nPhase {\nText: \"Fix" + std::string(1, '\0') + " it\"\n}\n",
         "Line with a NUL byte in job file: Data\\Jobs\\P\\a.job, line 3", 1},
        {"a cut comment line", "; " + std::string(1100, 'c') + "\nJobID: 1\n",
         "Line longer than 1023 characters in job file: Data\\Jobs\\P\\a.job, line 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.refusal, c.refusal);
        // The count of jobs begun before the refusal.
        EXPECT_EQ(read.jobs.size(), c.jobs);
    }
}

TEST(JobTextTest, TextThatCannotBeReadIsRefused)
{
    std::istringstream in("JobID: 1\n");
    // With badbit set, the stream fails on its first read, so the refusal is the plain one naming
    // the job file rather than a parse error.
    in.setstate(std::ios::badbit);
    FakePictures pictures;
    OwnedPtrArray<DevJob> jobs(0, DeleteItem<DevJob>);
    EXPECT_EQ(ReadText(in, pictures, false, jobs).refusal, "Couldn't read job file: Data\\Jobs\\P\\a.job");
}

TEST(JobTextTest, PhasePicturesAreScaledTo75AndCollectedOnceInOrderOfFirstUse)
{
    std::istringstream in(
        "JobID: 1\nPhase { Image: b.bmp }\nPhase { Text: \"none\" }\nPhase { Image: a.bmp }\n"
        "JobID: 2\nPhase { Image: a.bmp }\nPhase { Image: b.bmp }\nCarTex: car.bmp\n");
    FakePictures pictures;
    OwnedPtrArray<DevJob> jobs(0, DeleteItem<DevJob>);
    ASSERT_EQ(ReadText(in, pictures, false, jobs).refusal, "");

    // The collected array does not own its images; they stay with the jobs' phases.
    PtrArray<Image> images(0, NoDelete<Image>);
    CollectJobImages(jobs, images);
    // b.bmp and a.bmp are each used twice across the two jobs but collected once, b first since
    // job 1 uses it first; the phase without a picture adds nothing.
    ASSERT_EQ(images.Count(), 2u);
    EXPECT_EQ(pictures.PathOf(images[0]), "Data\\Jobs\\P\\b.bmp");
    EXPECT_EQ(pictures.PathOf(images[1]), "Data\\Jobs\\P\\a.bmp");
    for (unsigned i = 0; i < images.Count(); ++i) {
        EXPECT_EQ(images[i]->Width(), 75);
        EXPECT_EQ(images[i]->Height(), 75);
    }
    // The same path gives the same Image in both jobs.
    EXPECT_EQ(jobs[1]->phases[0]->image, jobs[0]->phases[2]->image);
    // The car picture is not a phase picture: neither scaled nor collected.
    EXPECT_EQ(jobs[1]->carBitmap->Width(), 2);
}

TEST(JobTextTest, EachJobDrawsItsColourZThenYThenX)
{
    // Seeds the runtime generator so the jobs get the draws worked in the comment below, whatever
    // earlier tests drew.
    RuntimeSrand(1);
    const Read read = ReadText("JobID: 1\nJobID: 2\nCarColor: 0.5\n", true);
    // Worked from seed 1: the generator gives 41, 18467, 6334, then 26500, 19169, 15724; each is
    // n / 32767.0 * 0.99 rounded once to float. The second job's text sets only x.
    ASSERT_EQ(read.jobs.size(), 2u);
    std::ostringstream first;
    // Formatted with the default stream settings Describe also uses, so the digits match; the
    // first job's x comes from the third draw, showing that z is drawn first.
    first << "colour " << float(6334 / 32767.0 * 0.99) << " " << float(18467 / 32767.0 * 0.99) << " "
          << float(41 / 32767.0 * 0.99);
    EXPECT_NE(read.jobs[0].find(first.str()), std::string::npos) << read.jobs[0];
    std::ostringstream second;
    second << "colour 0.5 " << float(19169 / 32767.0 * 0.99) << " " << float(26500 / 32767.0 * 0.99);
    EXPECT_NE(read.jobs[1].find(second.str()), std::string::npos) << read.jobs[1];
}

}  // namespace

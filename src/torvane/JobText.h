#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "torvane/JobData.h"
#include "torvane/PackText.h"

#include <istream>
#include <optional>

class Vector3;

// Job texts are read token by token; keys and words compare exactly (case matters).
//
//   JobID: 12            starts a job; every key after it fills that job, until the next JobID:
//   CarID: 7             Anxiety: 3         Fee: 250  or  Fee: AUTO [percent]
//   CarTex: car.bmp      LegalModes: ENGINE, BODY, RGEAR        HideParts: custom
//   CarColor: 0.5, 0.25, 1
//   Phase { Type: REQUEST  Text: "Fix it"  Image: face.bmp }
//   StartStats { Part: 3, 1  Region: ENGINE, 2 }      CompleteStats { ... }
//   ; a comment to the end of the line
//
// The values of plain keys come from the rest of the key's line; inside the blocks every token, values included,
// may stand on a later line, except the text after Text:. Pictures are named relative to the pack's folder
// below the data folder.

// The lines of a job text as ReadNextToken reads them: how many were read, and the first that the line reader
// did not keep whole.
struct JobLines {
    std::istream& in;
    int read = 0;
    std::optional<SpecStatements::CutLine> firstCut;
};

// The next token of line. While it is empty or is one of the delimiter characters the next one is taken, and
// the next line of lines.in is read whenever line is used up. Empty at the end of the text.
QenStr ReadNextToken(QenStr& line, JobLines& lines, const char* delimiters);

// Every component whose bit pattern, as an unsigned number, lies above that of 1.0 becomes 1.0: values above
// 1.0 and every negative value (its sign bit set).
void ClampColour(Vector3& colour);

// Reads one job text into new jobs added to jobs. Keys before the first JobID: have no job and are ignored.
// Returns the refusal that stopped the reading, naming the text or the picture: a block that the end of the
// text cuts off, a line the reader did not keep whole (CutLineRefusal; reading stops there), a text that cannot
// be read, a picture name leading out of the data folder, or a picture the loader could not give. Empty when the text was read to its end. The jobs read until then stay in the list.
PackRefusal ReadJobText(std::istream& in, const PackTextSource& source, PtrArray<DevJob>& jobs);

#pragma once

#include "foundation/QenStr.h"

#include <iosfwd>
#include <vector>

// The statement discipline of the tool chain's text files (car specifications, decal and job texts), shared by
// every reader of them. A statement's key is the first token of its line, with ';' as a delimiter, so a line whose
// first non-blank character is ';' is a comment. A "/" token after a statement continues with the next statement
// on the same line; anything else left on a line is dropped. Lines keep at most QenStr::kMaxLine characters, and
// what comes before a NUL byte (QenStr::ReadLine); every line cut so is noted with its number and cause.
//
// Borrows the stream; the caller keeps it open while reading.
//
//     SpecStatements statements(in);
//     while (statements.Next()) {
//         if (statements.Key() == "Car:") name = statements.Rest().NextTokenOf(QenStr::kQuotes, "");
//     }
class SpecStatements {
public:
    // A line that the line reader did not keep whole.
    struct CutLine {
        int number = 0;  // from 1
        QenStr::LineCut cause = QenStr::LineCut::kWhole;
        bool operator==(const CutLine&) const = default;
    };

    explicit SpecStatements(std::istream& in);
    SpecStatements(const SpecStatements&) = delete;
    SpecStatements& operator=(const SpecStatements&) = delete;

    // Moves to the next statement with a key. False once the stream has reported its end or a failure and the
    // line read last holds no further statement, so a last line without a line feed is read whole.
    bool Next();

    // The statement's key, as written (compare it without regard to case with QenStr's ==).
    const QenStr& Key() const { return key_; }
    // What follows the key on its line; the caller takes the statement's values from its front.
    QenStr& Rest() { return rest_; }
    // The number of the line the statement is on, from 1.
    int LineNumber() const { return lineNumber_; }
    // The lines read so far that were not kept whole, in order, each with its cause.
    const std::vector<CutLine>& Cuts() const { return cuts_; }
    // The numbers of those that were longer than QenStr::kMaxLine characters, in order.
    std::vector<int> CutLines() const;

private:
    std::istream& in_;
    QenStr key_;
    QenStr rest_;
    int lineNumber_ = 0;
    std::vector<CutLine> cuts_;
};

#pragma once

#include <streambuf>
#include <vector>

// Passes the bytes of a stream on unchanged and notes, as they pass, the lines that hold a carriage return that
// ends no line: a line ends in LF, CR LF, or CRs before an LF (as a text written twice in Windows' text mode
// has them), so a carriage return followed by anything else is read as part of its line. Lines are counted from
// 1 at each LF, as the line reader counts them. Memory stays one buffer whatever the stream's size.
//
// Borrows the source buffer; the caller keeps it for as long as this one is read.
class LoneCarriageReturns : public std::streambuf {
public:
    explicit LoneCarriageReturns(std::streambuf* source);

    // The numbers of the lines noted so far, in order, each once.
    const std::vector<int>& Lines() const { return lines_; }

protected:
    int_type underflow() override;

private:
    std::streambuf* source_;
    std::vector<char> buffer_;
    int line_ = 1;
    // The bytes seen last were carriage returns: what follows them decides whether they end the line.
    bool returnsPending_ = false;
    std::vector<int> lines_;
};

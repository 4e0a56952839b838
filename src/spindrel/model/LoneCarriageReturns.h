#pragma once

#include <streambuf>
#include <vector>

// Passes the bytes of a stream on unchanged and notes, as they pass, the lines that hold a carriage return that
// ends no line: a line ends in LF, CR LF, or CRs before an LF (as a text written twice in Windows' text mode
// has them), so a carriage return followed by anything else is read as part of its line. Lines are counted from
// 1 at each LF, as the line reader counts them. Memory stays one buffer and the first few line numbers, whatever
// the stream's size.
//
// Borrows the source buffer; the caller keeps it for as long as this one is read.
class LoneCarriageReturns : public std::streambuf {
public:
    explicit LoneCarriageReturns(std::streambuf* source);

    // How many of the lines noted are kept by number.
    static constexpr size_t kKept = 5;

    // The numbers of the first lines noted so far (kKept at most), in order, and how many were noted in all.
    const std::vector<int>& FirstLines() const { return lines_; }
    int Count() const { return count_; }

protected:
    int_type underflow() override;

private:
    // Makes the first size bytes of the buffer what is read next.
    int_type Deliver(std::streamsize size);

    std::streambuf* source_;
    std::vector<char> buffer_;
    // The number of the line at the end of the bytes judged so far.
    int line_ = 1;
    // The bytes seen last were carriage returns: what follows them decides whether they end the line.
    bool returnsPending_ = false;
    std::vector<int> lines_;
    int count_ = 0;
    // The line noted last, so that a line is noted once.
    int lastNoted_ = 0;
};

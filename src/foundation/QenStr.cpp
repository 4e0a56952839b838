#include "foundation/QenStr.h"

#include "foundation/AsciiCase.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <new>
#include <ostream>

#include "foundation/DebugBuffer.h"

// Header of a heap block; the characters follow it, with room for capacity + 4 bytes.
struct QenStr::Block {
    int refCount;
    int length;
    int capacity;

    char* Text() { return reinterpret_cast<char*>(this) + sizeof(Block); }

    // A request for n bytes gets the smallest capacity not below n whose four low bits are all set.
    static int CapacityFor(int n) { return n | 15; }

    static Block* Allocate(int n) {
        const int capacity = CapacityFor(n);
        void* memory = ::operator new(sizeof(Block) + static_cast<size_t>(capacity) + 4);
        Block* block = new (memory) Block{1, 0, capacity};
        block->Text()[0] = '\0';
        return block;
    }

    static void Free(Block* block) { ::operator delete(block); }

    // The shared block of every empty string that was never written to; its count reads 2 so that any write
    // first moves to a block of its own.
    static Block* EmptyBlock() {
        alignas(Block) static char storage[sizeof(Block) + 4] = {};
        static Block* const block = new (storage) Block{2, 0, 1};
        return block;
    }
};

namespace {

constexpr int kFormatLimit = 204799;
constexpr int kMaxDelimiterChars = 49;

// The C locale's white space: blank, tab, line feed, vertical tab, form feed, carriage return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool EqualNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (FoldToAsciiUpper(*a) != FoldToAsciiUpper(*b)) return false;
    }
    return *a == *b;
}

bool MatchesAt(const char* at, const char* sub, int length, bool caseSensitive) {
    for (int i = 0; i < length; ++i) {
        if (caseSensitive ? at[i] != sub[i] : FoldToAsciiUpper(at[i]) != FoldToAsciiUpper(sub[i])) return false;
    }
    return true;
}

// True when a cut of n characters (negative: counted from the other end) reaches the whole text; written
// without negating n, which overflows for INT_MIN.
bool CoversAll(int n, int length) { return n >= length || n <= -length; }

int CheckedLength(const char* text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }

bool Within(const char* text, const QenStr& string) {
    const std::less_equal<const char*> notAfter;
    return notAfter(string.c_str(), text) && notAfter(text, string.c_str() + string.Length());
}

}  // namespace

QenStr::QenStr() { InitEmpty(); }

QenStr::QenStr(const char* text) {
    InitEmpty();
    *this = text;
}

QenStr::QenStr(const QenStr& other) {
    InitEmpty();
    ShareBlock(other);
}

QenStr::~QenStr() { Release(); }

void QenStr::InitEmpty() { block_ = Block::EmptyBlock(); }

void QenStr::Release() {
    Block* block = block_;
    InitEmpty();
    if (block == Block::EmptyBlock()) return;
    if (--block->refCount < 1) Block::Free(block);
}

void QenStr::ShareBlock(const QenStr& other) {
    if (block_ == other.block_) return;
    Release();
    block_ = other.block_;
    if (block_ != Block::EmptyBlock()) ++block_->refCount;
}

void QenStr::MakeUnique() {
    if (block_->refCount > 1) CopyBeforeWrite();
}

void QenStr::CopyBeforeWrite() {
    Block* old = block_;
    Block* block = Block::Allocate(old->length + 1);
    std::memcpy(block->Text(), old->Text(), static_cast<size_t>(old->length) + 1);
    block->length = old->length;
    Release();
    block_ = block;
}

void QenStr::AllocBuffer(int n) {
    if (block_->refCount < 2 && block_->capacity == Block::CapacityFor(n)) return;
    Release();
    block_ = Block::Allocate(n);
}

void QenStr::ReallocBuffer(int n) {
    if (block_->refCount < 2 && block_->capacity == Block::CapacityFor(n)) {
        Text()[std::min(block_->length, n - 1)] = '\0';
    } else {
        Block* block = Block::Allocate(n);
        const int kept = std::min(block_->length, n - 1);
        std::memcpy(block->Text(), c_str(), static_cast<size_t>(kept));
        block->Text()[kept] = '\0';
        Release();
        block_ = block;
    }
    block_->length = static_cast<int>(std::strlen(c_str()));
}

char* QenStr::Text() { return block_->Text(); }

const char* QenStr::c_str() const { return block_->Text(); }

int QenStr::Length() const { return block_->length; }

int QenStr::RefCount() const { return block_->refCount; }

int QenStr::Capacity() const { return block_->capacity; }

// Text that lies inside this string's own block is kept alive by a second reference while the block is
// replaced, so appending or assigning a string to itself (or a part of itself) reads live memory.
void QenStr::Assign(const char* text, int length) {
    if (length == 0) {
        Empty();
        return;
    }
    const QenStr keep = Within(text, *this) ? *this : QenStr();
    AllocBuffer(length + 1);
    std::memmove(Text(), text, static_cast<size_t>(length));
    Text()[length] = '\0';
    block_->length = length;
}

void QenStr::Append(const char* text, int length) {
    if (length == 0) return;
    const QenStr keep = Within(text, *this) ? *this : QenStr();
    const int old = Length();
    ReallocBuffer(old + length + 1);
    std::memmove(Text() + old, text, static_cast<size_t>(length));
    Text()[old + length] = '\0';
    block_->length = old + length;
}

QenStr QenStr::Joined(const char* text, int length) const {
    QenStr result;
    const int total = Length() + length;
    if (total == 0) return result;
    result.AllocBuffer(total + 1);
    std::memcpy(result.Text(), c_str(), static_cast<size_t>(Length()));
    std::memcpy(result.Text() + Length(), text, static_cast<size_t>(length));
    result.Text()[total] = '\0';
    result.block_->length = total;
    return result;
}

QenStr& QenStr::operator=(char c) {
    if (c == '\0') {
        Empty();
    } else {
        Assign(&c, 1);
    }
    return *this;
}

QenStr& QenStr::operator=(const char* text) {
    Assign(text, CheckedLength(text));
    return *this;
}

QenStr& QenStr::operator=(const QenStr& other) {
    ShareBlock(other);
    return *this;
}

void QenStr::Empty() { Release(); }

QenStr& QenStr::operator+=(const char* text) {
    Append(text, CheckedLength(text));
    return *this;
}

QenStr& QenStr::operator+=(const QenStr& other) {
    Append(other.c_str(), other.Length());
    return *this;
}

QenStr& QenStr::operator+=(char c) {
    if (c != '\0') Append(&c, 1);
    return *this;
}

QenStr QenStr::operator+(char c) const { return Joined(&c, c == '\0' ? 0 : 1); }

QenStr QenStr::operator+(const char* text) const { return Joined(text, CheckedLength(text)); }

QenStr QenStr::operator+(const QenStr& other) const { return Joined(other.c_str(), other.Length()); }

bool QenStr::operator==(const QenStr& other) const {
    if (block_ == other.block_) return true;
    if (Length() != other.Length()) return false;
    return EqualNoCase(c_str(), other.c_str());
}

bool QenStr::operator==(const char* text) const { return EqualNoCase(c_str(), text == nullptr ? "" : text); }

bool QenStr::EqualsCharNoCase(char c) const { return Length() == 1 && FoldToAsciiUpper(c_str()[0]) == FoldToAsciiUpper(c); }

void QenStr::CopyTo(char* buffer, int size) const { StrNCopy(buffer, c_str(), size); }

std::ostream& operator<<(std::ostream& out, const QenStr& text) { return out << text.c_str(); }

QenStr QenStr::Left(int n) const {
    const int length = Length();
    if (length == 0 || n == 0) return QenStr();
    if (CoversAll(n, length)) return *this;
    QenStr result;
    result.Assign(c_str(), n > 0 ? n : length + n);
    return result;
}

QenStr QenStr::Right(int n) const {
    const int length = Length();
    if (length == 0 || n == 0) return QenStr();
    if (CoversAll(n, length)) return *this;
    const int start = n > 0 ? length - n : -n;
    QenStr result;
    result.Assign(c_str() + start, length - start);
    return result;
}

void QenStr::DropLeft(int n) {
    const int length = Length();
    if (length == 0 || n == 0) return;
    if (CoversAll(n, length)) {
        Empty();
        return;
    }
    const int start = n > 0 ? n : length + n;
    Assign(c_str() + start, length - start);
}

void QenStr::DropRight(int n) {
    const int length = Length();
    if (length == 0 || n == 0) return;
    if (CoversAll(n, length)) {
        Empty();
        return;
    }
    Truncate(n > 0 ? length - n : -n);
}

QenStr QenStr::SplitLeft(int n) {
    QenStr taken = Left(n);
    DropLeft(n);
    return taken;
}

QenStr QenStr::SplitRight(int n) {
    QenStr taken = Right(n);
    DropRight(n);
    return taken;
}

void QenStr::Truncate(int n) {
    if (n <= 0) {
        Empty();
        return;
    }
    MakeUnique();
    if (Length() > n) {
        Text()[n] = '\0';
        block_->length = n;
    }
}

int QenStr::Find(const char* sub, int start, bool caseSensitive) const {
    const int subLength = CheckedLength(sub);
    const int length = Length();
    start = std::max(start, 0);
    if (subLength == 0 || length == 0 || start >= length || start + subLength > length) return -1;
    for (int at = start; at + subLength <= length; ++at) {
        if (MatchesAt(c_str() + at, sub, subLength, caseSensitive)) return at;
    }
    return -1;
}

void QenStr::ReplaceAll(const QenStr& from, const QenStr& to, bool caseSensitive) {
    const QenStr source(*this);
    const QenStr pattern(from);
    const QenStr replacement(to);
    QenStr result;
    int done = 0;
    for (int at = source.Find(pattern.c_str(), 0, caseSensitive); at >= 0;
         at = source.Find(pattern.c_str(), done, caseSensitive)) {
        result.Append(source.c_str() + done, at - done);
        result += replacement;
        done = at + pattern.Length();
    }
    if (done == 0) return;
    result.Append(source.c_str() + done, source.Length() - done);
    *this = result;
}

void QenStr::Trim() {
    const char* text = c_str();
    int begin = 0;
    int end = Length();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    if (begin == 0 && end == Length()) return;
    Assign(text + begin, end - begin);
}

bool QenStr::ToInt(int* out) const {
    QenStr trimmed(*this);
    trimmed.Trim();
    const char first = trimmed[0];
    if (!(first >= '0' && first <= '9') && first != '-') return false;
    // Like the runtime's atoi: the leading number, 0 when there is none, clamped to int on overflow.
    const long value = std::strtol(trimmed.c_str(), nullptr, 10);
    *out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
    return true;
}

namespace {

// What atof gives for a number that from_chars found out of a double's range: infinity with the number's sign
// when it is too large, 0 when it is too small. The number is [begin, end): sign, digits with an optional
// point, optional exponent.
double OutOfRangeValue(const char* begin, const char* end) {
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    // Decimal exponent of the first non-zero digit, before the written exponent is added.
    long long leading = 0;
    bool seenPoint = false;
    bool found = false;
    for (; p < end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (!found) {
            if (*p != '0') {
                found = true;
                leading = seenPoint ? leading - 1 : 0;
            } else if (seenPoint) {
                --leading;
            }
        } else if (!seenPoint) {
            ++leading;
        }
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1LL << 40);
        if (negativeExponent) exponent = -exponent;
    }
    if (!found || leading + exponent < 0) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

}  // namespace

bool QenStr::ToFloat(float* out) const {
    QenStr trimmed(*this);
    trimmed.Trim();
    const char first = trimmed[0];
    if (!(first >= '0' && first <= '9') && first != '-' && first != '.') return false;
    // Parsed as the runtime's atof does in the C locale, whatever locale the program runs in (a desktop
    // program's locale may use a decimal comma): the leading number as a double, 0 when there is none.
    double value = 0.0;
    const char* begin = trimmed.c_str();
    const auto [end, error] = std::from_chars(begin, begin + trimmed.Length(), value);
    if (error == std::errc::result_out_of_range) value = OutOfRangeValue(begin, end);
    *out = static_cast<float>(value);
    return true;
}

std::istream& QenStr::ReadLine(std::istream& in, LineCut* cut) {
    char line[kMaxLine + 1];
    line[0] = '\0';
    in.getline(line, sizeof line);
    // The characters getline stored: all it took, less the line feed it took when it found one.
    const auto taken = static_cast<size_t>(in.gcount());
    const size_t stored = taken > 0 && !in.fail() && !in.eof() ? taken - 1 : std::min(taken, sizeof line - 1);
    bool full = false;
    bool skipped = false;
    if (in.fail() && !in.eof() && in.gcount() == kMaxLine) {
        // The line did not fit: keep what was read and skip the rest of it, so that the stream stays good
        // and the next call reads the next line. Carriage returns that end the line are part of its line end
        // (CR LF, and CR CR LF as Windows' text mode writes a CR LF), so a rest of nothing else skips nothing.
        // The buffer is asked directly so that looking ahead at the end of the input leaves the stream's state
        // alone; a buffer that fails to read (throws, as the stream's own operations would catch) makes the
        // stream bad.
        full = true;
        in.clear();
        std::streambuf* buffer = in.rdbuf();
        try {
            while (buffer->sgetc() == '\r')
                buffer->sbumpc();
            const int next = buffer->sgetc();
            skipped = next != '\n' && next != std::char_traits<char>::eof();
        } catch (...) {
            in.setstate(std::ios::badbit);
            skipped = true;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    int length = static_cast<int>(std::strlen(line));
    const bool atNul = static_cast<size_t>(length) < stored;
    if (cut != nullptr)
        *cut = atNul ? LineCut::kAtNul : skipped ? LineCut::kTooLong : LineCut::kWhole;
    if (!full && !atNul && length > 0 && line[length - 1] == '\r') --length;
    Assign(line, length);
    return in;
}

QenStr& QenStr::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 1 || length > kFormatLimit) {
        va_end(again);
        *this = "#ERROR#";
        return *this;
    }
    // The arguments may point into this string's block.
    const QenStr keep(*this);
    AllocBuffer(length + 1);
    std::vsnprintf(Text(), static_cast<size_t>(length) + 1, format, again);
    va_end(again);
    block_->length = length;
    return *this;
}

QenStr QenStr::NextToken(int flags, const char* const* delimiters) {
    if (IsEmpty()) return QenStr();
    const char* text = c_str();
    const char* p = text;
    while (IsSpace(*p)) ++p;
    if (*p == '\0') {
        Empty();
        return QenStr();
    }
    const char* end = nullptr;
    for (const char* q = p; end == nullptr;) {
        if (*q == '\0') {
            end = q;
            break;
        }
        if ((flags & kQuotes) != 0 && *q == '"') {
            const char* close = std::strchr(q + 1, '"');
            end = close == nullptr ? q + std::strlen(q) : close + 1;
            break;
        }
        for (const char* const* d = delimiters; d != nullptr && *d != nullptr && **d != '\0'; ++d) {
            const size_t length = std::strlen(*d);
            if (std::strncmp(q, *d, length) == 0) {
                end = q == p ? q + length : q;
                break;
            }
        }
        if (end != nullptr) break;
        if (IsSpace(*q)) {
            end = q;
            break;
        }
        ++q;
    }
    QenStr token;
    token.Assign(p, static_cast<int>(end - p));
    DropLeft(static_cast<int>(end - text));
    return token;
}

QenStr QenStr::NextTokenOf(int flags, const char* delimiterChars) {
    int count = CheckedLength(delimiterChars);
    if (count > kMaxDelimiterChars) {
        DebugReportFatal(__FILE__, __LINE__, "Too many tokens -- rewrite me");
        count = kMaxDelimiterChars;
    }
    char singles[kMaxDelimiterChars][2];
    const char* list[kMaxDelimiterChars + 1];
    for (int i = 0; i < count; ++i) {
        singles[i][0] = delimiterChars[i];
        singles[i][1] = '\0';
        list[i] = singles[i];
    }
    list[count] = nullptr;
    return NextToken(flags, list);
}

void StrNCopy(char* dst, const char* src, int size) {
    if (size <= 0) return;
    const size_t length = std::min(std::strlen(src), static_cast<size_t>(size) - 1);
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

void StrNCat(char* dst, const char* src, int size) {
    if (size <= 0) return;
    const size_t used = strnlen(dst, static_cast<size_t>(size));
    if (used + 1 >= static_cast<size_t>(size)) return;
    StrNCopy(dst + used, src, size - static_cast<int>(used));
}

void StripQuotes(QenStr& text) {
    const char* first = std::strchr(text.c_str(), '"');
    if (first == nullptr) return;
    const char* last = std::strrchr(text.c_str(), '"');
    const int begin = static_cast<int>(first - text.c_str()) + 1;
    const int end = static_cast<int>(last - text.c_str());
    if (end <= begin) {
        text.Empty();
        return;
    }
    text = text.Left(end).Right(end - begin);
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

namespace {

int LastSeparator(const QenStr& path) {
    for (int i = path.Length() - 1; i >= 0; --i) {
        if (IsPathSeparator(path[i])) return i;
    }
    return -1;
}

}  // namespace

QenStr FileNameOf(const QenStr& path) {
    const int separator = LastSeparator(path);
    if (separator < 0) return path;
    return QenStr(path.c_str() + separator + 1);
}

QenStr DirectoryOf(const QenStr& path) {
    const int separator = LastSeparator(path);
    if (separator < 0) return QenStr();
    return path.Left(separator + 1);
}

QenStr WithTrailingSlash(const QenStr& path) {
    if (path.IsEmpty() || IsPathSeparator(path[path.Length() - 1])) return path;
    return path + "/";
}

QenStr ExtensionOf(const QenStr& path) {
    const char* dot = std::strchr(path.c_str(), '.');
    if (dot == nullptr) return QenStr();
    QenStr extension(dot + 1);
    const int slash = extension.Find("/", 0, true);
    if (slash >= 0) extension.Truncate(slash);
    return extension;
}

bool IsVowel(char c) { return c != '\0' && std::strchr("aeiouAEIOU", c) != nullptr; }

QenStr TimeToText(int seconds, bool clockForm) {
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    const int rest = seconds % 60;
    QenStr text;
    if (clockForm) return text.Format("%02i:%02i:%02i", hours, minutes, rest);
    QenStr part;
    if (hours != 0) text += part.Format("%i%s", hours, hours < 2 ? " hour and " : " hours and ");
    if (minutes != 0) text += part.Format("%i%s", minutes, minutes < 2 ? " minute and " : " minutes and ");
    text += part.Format("%i%s", rest, rest < 2 ? " second" : " seconds");
    return text;
}

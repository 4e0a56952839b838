#pragma once

#include <iosfwd>

// The system's text type: a reference-counted string with copy-on-write. Copies share one heap block until one
// of them changes; the last string to release a block frees it. Empty strings that were never written to share
// one process-wide empty block that is never counted or freed. Equality ignores ASCII case.
class QenStr {
public:
    // Flag of NextToken / NextTokenOf: a double quote runs the token on to just after the next double quote.
    static constexpr int kQuotes = 1;
    // Lines longer than this keep their first kMaxLine characters (ReadLine).
    static constexpr int kMaxLine = 1023;

    QenStr();
    QenStr(const char* text);
    QenStr(const QenStr& other);
    ~QenStr();

    QenStr& operator=(char c);
    QenStr& operator=(const char* text);
    QenStr& operator=(const QenStr& other);
    void Empty();

    QenStr& operator+=(const char* text);
    QenStr& operator+=(const QenStr& other);
    QenStr& operator+=(char c);
    QenStr operator+(char c) const;
    QenStr operator+(const char* text) const;
    QenStr operator+(const QenStr& other) const;

    // Ignore ASCII case.
    bool operator==(const QenStr& other) const;
    bool operator!=(const QenStr& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // True when the text is exactly the one character c, ignoring case.
    bool EqualsCharNoCase(char c) const;

    const char* c_str() const;
    int Length() const;
    bool IsEmpty() const { return c_str()[0] == '\0'; }
    // Unchecked: index must be below Length().
    char operator[](int index) const { return c_str()[index]; }
    // Copies at most size - 1 characters and always terminates; nothing for size below 1.
    void CopyTo(char* buffer, int size) const;

    // Cutting; a negative n counts from the other end (Left(-2) of "abcde" is "abc"), and a count beyond the
    // length takes or drops everything.
    QenStr Left(int n) const;
    QenStr Right(int n) const;
    void DropLeft(int n);
    void DropRight(int n);
    QenStr SplitLeft(int n);
    QenStr SplitRight(int n);
    // Keeps at most n characters; n <= 0 empties.
    void Truncate(int n);

    // Index of the first occurrence of sub at or after start, or -1.
    int Find(const char* sub, int start, bool caseSensitive) const;
    // Replaces every occurrence left to right; replaced text is never searched again.
    void ReplaceAll(const QenStr& from, const QenStr& to, bool caseSensitive);
    // Removes leading and trailing white space.
    void Trim();

    // On the trimmed text: when it starts with a digit or '-' (ToFloat also '.'), stores the leading number and
    // returns true; otherwise returns false and leaves out unchanged.
    bool ToInt(int* out) const;
    bool ToFloat(float* out) const;

    // How ReadLine kept a line: whole, or cut short because it was longer than kMaxLine characters or at a NUL
    // byte among the characters it keeps (a text ends there).
    enum class LineCut { kWhole, kTooLong, kAtNul };

    // Reads one line, up to and without its line feed (and a '\r' before it). A longer line keeps its first
    // kMaxLine characters and the rest of it is skipped, so the stream stays usable for the next line; a line
    // holding a NUL byte keeps what comes before the first. cut, when given, says which of these happened (the
    // carriage returns that end a line do not count toward its length; a NUL byte only in the skipped part cuts
    // for length).
    std::istream& ReadLine(std::istream& in, LineCut* cut = nullptr);

    // printf-style; a result that is empty or longer than 204,799 characters gives "#ERROR#".
    QenStr& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Removes the next token from the front of this string and returns it. Leading white space is skipped; a
    // token ends at white space or before a delimiter; a delimiter at the front is itself the token. The
    // delimiters are texts (compared exactly, possibly longer than one character) in a list ended by a null
    // pointer or an empty text; the first that matches wins.
    QenStr NextToken(int flags, const char* const* delimiters);
    // The same with single-character delimiters given as one text of at most 49 characters.
    QenStr NextTokenOf(int flags, const char* delimiterChars);

    // Block state, for tests of the sharing and capacity rules.
    int RefCount() const;
    int Capacity() const;

private:
    struct Block;

    void InitEmpty();
    void Release();
    void ShareBlock(const QenStr& other);
    void MakeUnique();
    void CopyBeforeWrite();
    void AllocBuffer(int n);
    void ReallocBuffer(int n);
    void Assign(const char* text, int length);
    void Append(const char* text, int length);
    QenStr Joined(const char* text, int length) const;
    char* Text();

    Block* block_;
};

std::ostream& operator<<(std::ostream& out, const QenStr& text);

// Copies at most size - 1 characters and always terminates; nothing for size <= 0.
void StrNCopy(char* dst, const char* src, int size);
// Appends so that dst stays terminated within size bytes; nothing when dst already fills them.
void StrNCat(char* dst, const char* src, int size);
// Keeps what lies between the first and the last double quote; one quote alone leaves nothing.
void StripQuotes(QenStr& text);
// '\' and '/'.
bool IsPathSeparator(char c);
// The characters after the last separator (the whole path when it has none).
QenStr FileNameOf(const QenStr& path);
// The path up to and including its last separator; empty when it has none.
QenStr DirectoryOf(const QenStr& path);
// The path with "/" appended unless it is empty or already ends in a separator.
QenStr WithTrailingSlash(const QenStr& path);
// The characters after the FIRST '.', cut before a following '/'.
QenStr ExtensionOf(const QenStr& path);
bool IsVowel(char c);
// "hh:mm:ss" in clock form, else "1 hour and 2 minutes and 5 seconds" (the seconds always, "second" below 2).
QenStr TimeToText(int seconds, bool clockForm);

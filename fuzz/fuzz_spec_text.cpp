#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/QenStr.h"
#include "spindrel/model/CSpecFile.h"
#include "spindrel/model/CSpindrelDoc.h"
#include "spindrel/model/DocumentShell.h"

namespace {

class QuietShell : public DocumentShell {
public:
    bool PairDep() const override { return true; }
    bool SaveCompressed() const override { return false; }
    void ShowWarning(const char*, const char*) override {}
};

std::string ReadAndWriteLong(const std::string& text)
{
    QuietShell shell;
    CSpindrelDoc doc(shell);
    std::istringstream in(text);
    CSpecFile().Read(in, doc);
    return CSpecFile().Write(doc, CSpecFile::Form::Long);
}

// A value too long for one line is cut by the line reader, differently in the two forms.
bool LinesFit(std::string_view text)
{
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop - start > static_cast<size_t>(QenStr::kMaxLine) + 1)  // the line's '\r' included
            return false;
        start = stop + 1;
    }
    return true;
}

}  // namespace

// Reads the input as a car specification text, writes the document in both forms and reads each back: written
// long again, the two must be the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietShell shell;
    CSpindrelDoc doc(shell);
    const CSpecFile file;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    file.Read(in, doc);

    const std::string longForm = file.Write(doc, CSpecFile::Form::Long);
    const std::string compressed = file.Write(doc, CSpecFile::Form::Compressed);
    if (!LinesFit(longForm) || !LinesFit(compressed))
        return 0;
    const std::string fromLong = ReadAndWriteLong(longForm);
    const std::string fromCompressed = ReadAndWriteLong(compressed);
    if (fromLong != fromCompressed) {
        std::fprintf(stderr, "read back from the long form:\n%s\nread back from the compressed form:\n%s\n",
                     fromLong.c_str(), fromCompressed.c_str());
        std::abort();
    }
    return 0;
}

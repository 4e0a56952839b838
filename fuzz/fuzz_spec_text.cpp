#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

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

}  // namespace

// Reads the input as a car specification text, then writes the document in both forms and reads one back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietShell shell;
    CSpindrelDoc doc(shell);
    const CSpecFile file;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    file.Read(in, doc);

    std::istringstream again(file.Write(doc, CSpecFile::Form::Compressed));
    CSpindrelDoc reread(shell);
    file.Read(again, reread);
    file.Write(reread, CSpecFile::Form::Long);
    return 0;
}

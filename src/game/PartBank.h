#pragma once

#include "foundation/PtrArray.h"
#include "tagfile/Serializable.h"

class Part;

// The parts a player keeps off the cars, in the yard and in the bin. Owns both lists' parts.
class PartBank final : public Serializable {
public:
    PartBank();
    PartBank(const PartBank&) = delete;
    PartBank& operator=(const PartBank&) = delete;
    ~PartBank();

    // PBANK_AUTOID, every bin part under PBANK_INBINPART, every yard part under PBANK_INYARDPART.
    void Save(int tag, TagFileWriter& writer) override;
    void Load(TagFileReader& reader) override;

    int autoId = 0;
    PtrArray<Part> yard;
    PtrArray<Part> bin;
};

#pragma once

class TagFileReader;
class TagFileWriter;

// Base of the stored game records (Auto, Part, PartBank): each loads itself from a reader positioned on its
// record and saves itself as one container chunk under the tag its caller chooses. The base does nothing.
// Records are never deleted through this base, so the destructor is protected rather than virtual.
class Serializable {
public:
    virtual void Load(TagFileReader&) {}
    virtual void Save(int /*tag*/, TagFileWriter&) {}
    // Kept for the record classes' virtual layout; nothing overrides or calls it.
    virtual void Reserved(int) {}

protected:
    Serializable() = default;
    Serializable(const Serializable&) = default;
    Serializable& operator=(const Serializable&) = default;
    ~Serializable() = default;
};

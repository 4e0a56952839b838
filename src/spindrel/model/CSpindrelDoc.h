#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "spindrel/model/CSpecFile.h"
#include "spindrel/model/CSpecPart.h"

class DocumentShell;

// The car specification open in the editor: the car's own fields and its parts, in display and file order. The
// document owns its parts (the array deletes them when they leave it through Clear) and points to the shell that
// supplies the user's settings and shows its one message. The parts form edits the fields in place and marks
// the document modified; the operations below mark it themselves when they change something.
class CSpindrelDoc {
public:
    explicit CSpindrelDoc(DocumentShell& shell);
    CSpindrelDoc(const CSpindrelDoc&) = delete;
    CSpindrelDoc& operator=(const CSpindrelDoc&) = delete;

    // Stores a car text field (CarName, Car3dFile, CarID) or a text field of part unless TextRefusal refuses the
    // value: then the field keeps its value, the shell shows why and the answer is false. A changed value marks
    // the document modified.
    bool SetCarText(SpecField field, const QenStr& value);
    bool SetPartText(CSpecPart& part, SpecField field, const QenStr& value);
    // Why the text field (of part, or of the car for a null part) cannot take the value, naming the field: the
    // .spec text cannot carry it (CSpecFile::Refusal), or it would make a line longer than the reader keeps, in
    // the form the document is saved in, that was not so already. Empty when it can. Changes nothing.
    std::string TextRefusal(const CSpecPart* part, SpecField field, const QenStr& value) const;
    // The part's region and its custom mark, unless the change would make the part's record longer than a line
    // the reader keeps: then the part keeps its value, the shell shows why and the answer is false. A changed
    // value marks the document modified.
    bool SetRegion(CSpecPart& part, int32_t region);
    bool SetCustom(CSpecPart& part, bool custom);
    // Shows a message of the document (a warning box) through the shell.
    void Report(const char* text);

    // Empties the car fields and the parts; Directory stays, so the form still lists the previous folder.
    bool OnNewDocument();
    // Replaces the parts by those of the file. Car fields the file lacks keep their values. False when the file
    // cannot be read; the document then stays as it was, its parts and path included.
    bool OnOpenDocument(const QenStr& path);
    // False when the file cannot be written (the reason goes to error); the file on disk then stays as it was and
    // the document keeps its path and its modified flag.
    bool OnSaveDocument(const QenStr& path, std::string* error = nullptr);
    // Directory = path up to and including its last '\' or '/'; a file named without a folder is in the working
    // folder, "./".
    void SetDirectoryFromPath(const QenStr& path);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // The file the document was last opened from or saved to; empty for a new document.
    const QenStr& PathName() const { return pathName_; }

    // Ids count on from the highest id of the region, starting at 1 (Engine), 101 (Body) and 1001 (RGear); when a
    // part of another region already has that id, the new part takes the next id no part has, so that every row,
    // click and drag finds its own part. The new part takes the first null slot; returns its index, or -1 when
    // no such id is left below the largest one there is.
    int NewPart(int32_t region);
    // The first part in array order with that id, or null.
    CSpecPart* FindPart(int32_t id) const;
    // Strips the id from every dependency list, then removes the part (closing the gap) and deletes it.
    // Mutual-exclusion masks stay as they are.
    void DeletePart(int32_t id);

    // The edit on part, then, with PairDep on and a part with that id, the opposite edit on that part with part's
    // id. The result is that of the edit on part. An edit that would make a list's line longer than the reader
    // keeps is undone on both parts, the shell shows why and the result is false.
    bool AddAttachDep(CSpecPart& part, int32_t id);
    bool RemoveAttachDep(CSpecPart& part, int32_t id);
    bool AddRemoveDep(CSpecPart& part, int32_t id);
    bool RemoveRemoveDep(CSpecPart& part, int32_t id);

    // Drag and drop: a part moved down the list lands just after the target, one moved up just before it.
    void MovePart(int32_t movedId, int32_t targetId);

    // Sets are the bits 0 to 30 of the parts' masks. Joins part and the part with that id into a set: both
    // without sets get a new one; a part without sets joins all of the other's; otherwise the other leaves its
    // own sets for all of part's. False when they already share a set, when id is part's own or no part has it,
    // and when all 31 sets are in use (the shell shows why).
    bool AddMutualExclusion(CSpecPart& part, int32_t id);
    // The other part leaves every set; part leaves its sets too unless a third part still shares one. False only
    // when no part has that id.
    bool RemoveMutualExclusion(CSpecPart& part, int32_t id);

    int32_t CarMinSkill = 0;
    QenStr Directory;
    QenStr Car3dFile;
    QenStr CarID;
    QenStr CarName;
    OwnedPtrArray<CSpecPart> Parts{0, DeleteItem<CSpecPart>, 16};

private:
    // part is the part the field belongs to, null for a car field.
    bool Store(QenStr& target, SpecField field, const QenStr& value, const CSpecPart* part);
    // Why part, changed so, would not fit the text: a line longer than the reader keeps that it did not have
    // already, refused naming what (as "The <what> would make a line..."). Empty when it fits.
    std::string PartLineRefusal(const CSpecPart& part, const CSpecPart& changed, const char* what) const;
    // Makes part the changed one unless PartLineRefusal refuses; then the shell shows why and the answer is false.
    bool ChangePart(CSpecPart& part, const CSpecPart& changed, const char* what);
    CSpecFile::Form SaveForm() const;
    // The longest line the part's statements take when saved, or with a null part the car's fields.
    size_t LongestLine(const CSpecPart* part) const;
    bool EditPair(CSpecPart& part, int32_t id, bool (CSpecPart::*edit)(int32_t), bool (CSpecPart::*opposite)(int32_t));
    int IndexOfId(int32_t id) const;

    CSpecFile specFile_;
    DocumentShell& shell_;
    QenStr pathName_;
    bool modified_ = false;
};

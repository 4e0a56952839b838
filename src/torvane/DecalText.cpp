/*
 * Reads a decal pack's text into DevDecal records, one per "ID:" statement, and reports the first
 * problem as a PackRefusal. Keys after an "ID:" fill that decal. "File:" resolves the picture path
 * through PackPicturePath and loads it with the source's loader, when one is given. Once the whole
 * text is read, any decal still without an image refuses the pack.
 */
#include "torvane/DecalText.h"

#include "foundation/SpecStatements.h"

namespace {

// Index is the colorType value: none 0, tint 1, key 2; an unmatched word leaves colorType
// unchanged.
constexpr const char* kColourWords[] = {"none", "tint", "key"};

}  // namespace

PackRefusal ReadDecalText(std::istream& in, const PackTextSource& source, PtrArray<DevDecal>& decals)
{
    // The folder is relative to the data folder, so PackPicturePath can check that a name stays
    // inside it.
    const QenStr folder = QenStr("Decals/") + source.packName + "/";
    SpecStatements statements(in);
    DevDecal* decal = nullptr;
    // A value cut short with its line would build a wrong pack: reading stops at the first cut line.
    while (statements.Next() && statements.Cuts().empty()) {
        const QenStr& key = statements.Key();
        QenStr& rest = statements.Rest();
        if (key == "ID:") {
            // Every "ID:" makes a new decal, even for a repeated id. It is appended at once, so a
            // later refusal still leaves it in the list.
            decal = new DevDecal;
            decals.Append(decal);
            rest.NextTokenOf(0, "").ToInt(&decal->id);
        } else if (decal == nullptr) {
            // Statements before the first ID: have no decal to fill.
        } else if (key == "Name:") {
            QenStr name = rest.NextTokenOf(QenStr::kQuotes, "");
            StripQuotes(name);
            decal->name = name;
        } else if (key == "File:") {
            QenStr refusal;
            const QenStr path = PackPicturePath(source.dataFolder, folder, rest.NextTokenOf(0, ""), refusal);
            // A path refusal returns at once, leaving the decals read so far in the list.
            if (!refusal.IsEmpty())
                return {refusal};
            // Without a loader, no image is set here.
            if (source.loadPicture)
                decal->image = source.loadPicture(path);
        } else if (key == "Color:") {
            const QenStr word = rest.NextTokenOf(0, "");
            for (int type = 0; type < 3; ++type) {
                if (word == kColourWords[type])
                    decal->colorType = type;
            }
        } else if (key == "Num:") {
            rest.NextTokenOf(0, "").ToInt(&decal->numPerBuy);
        } else if (key == "Cost:") {
            rest.NextTokenOf(0, "").ToFloat(&decal->cost);
        }
    }
    if (!statements.Cuts().empty())
        return {CutLineRefusal("decaldata", source.path, statements.Cuts().front())};
    // A read error is checked only after the loop, and is reported before the image check.
    if (in.bad())
        return {QenStr("Couldn't read decaldata file: ") + source.path};
    // Only a text read whole reaches this check; it names the first decal in list order that has
    // no image, passing over null slots.
    for (unsigned i = 0; i < decals.Count(); ++i) {
        if (decals[i] != nullptr && decals[i]->image == nullptr)
            return {QenStr("No Image for Decal: ") + decals[i]->name};
    }
    return {};
}

#pragma once

#include <functional>
#include <vector>

// Owner of the engine objects that the game keeps until the end of the run (meshes, materials and textures of
// loaded car models, decal images): the classes that make them only borrow them. Everything kept is freed,
// oldest first, by ReleaseAll (the registries' resets call it) or at exit. A static object whose destructor
// releases must call Count first, so that the lists outlive it.
class RunKeeper {
public:
    // Car models' objects and decal images are released separately.
    enum Group { kModels, kDecals, kGroups };

    template <class T>
    static T* Keep(Group group, T* object)
    {
        if (object != nullptr)
            Objects(group).push_back([object] { delete object; });
        return object;
    }

    static void ReleaseAll(Group group);
    static size_t Count(Group group) { return Objects(group).size(); }

private:
    struct List : std::vector<std::function<void()>> {
        ~List();
    };
    static List& Objects(Group group);
};

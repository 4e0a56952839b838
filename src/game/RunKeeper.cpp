#include "game/RunKeeper.h"

// Oldest first: a model's meshes go before the root objects they hang from, so that each mesh still finds its
// parent when it detaches itself.
static void ReleaseInOrder(std::vector<std::function<void()>>& objects)
{
    std::vector<std::function<void()>> taken;
    taken.swap(objects);
    for (auto& release : taken)
        release();
}

RunKeeper::List::~List()
{
    ReleaseInOrder(*this);
}

RunKeeper::List& RunKeeper::Objects(Group group)
{
    static List objects[kGroups];
    return objects[group];
}

void RunKeeper::ReleaseAll(Group group)
{
    ReleaseInOrder(Objects(group));
}

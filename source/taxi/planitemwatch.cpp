#include "planitemwatch.h"

#include <utility>
#include <vector>

namespace PlanItemWatch {
namespace {

struct Entry
{
    int id;
    Listener listener;
};

std::vector<Entry>& listeners()
{
    static std::vector<Entry> list;
    return list;
}

int nextId = 1;

} // namespace

int addListener(Listener listener)
{
    const int id = nextId++;
    listeners().push_back({id, std::move(listener)});
    return id;
}

void removeListener(int id)
{
    auto& list = listeners();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

void itemDestroyed(QGraphicsItem* item)
{
    // A copy: a listener that removes itself or another must not invalidate the walk.
    const std::vector<Entry> current = listeners();
    for (const Entry& entry : current)
        entry.listener(item);
}

} // namespace PlanItemWatch

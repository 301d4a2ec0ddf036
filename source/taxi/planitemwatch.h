#pragma once

#include <functional>

class QGraphicsItem;

// Tells whoever keeps a plain pointer to an item of the 2D plan (the scene's chain pointers, the
// property panels) that the item is going. The plan's items are not QObjects, so QPointer cannot
// watch them, and they are deleted from many places: node and edge deletion, merging, detaching,
// clearing the scene. Every item's destructor calls itemDestroyed(this) once, before anything of
// the item is freed; the listeners then drop their pointer. Nothing here goes through the settings
// object, which may already be gone when a scene is cleared at shutdown. GUI thread only.
namespace PlanItemWatch {

using Listener = std::function<void(QGraphicsItem* item)>;

// Returns the id that removeListener takes.
int addListener(Listener listener);
void removeListener(int id);

// Calls every listener with the item, in the order they were added. A listener may add or remove
// listeners; those take effect from the next item on.
void itemDestroyed(QGraphicsItem* item);

// A listener for the lifetime of this object.
class Scoped
{
public:
    explicit Scoped(Listener listener) : m_id(addListener(std::move(listener))) {}
    ~Scoped() { removeListener(m_id); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    int m_id;
};

} // namespace PlanItemWatch

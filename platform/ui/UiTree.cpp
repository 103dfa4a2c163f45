#include "platform/ui/UiTree.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"

namespace engine {
namespace {
void Walk(GameObject* go, Rect clip, bool clipped, bool isRoot, std::vector<UiDrawItem>& out) {
    if (!go->activeInHierarchy()) return;
    // A disabled nested canvas hides its branch.
    if (!isRoot)
        if (auto* c = go->GetComponent<Canvas>(); c && !c->enabled()) return;
    for (Graphic* g : go->GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, clip, clipped});
    if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->enabled())
        if (auto* rt = go->GetComponent<RectTransform>()) {
            Rect r = rt->GetScreenRect();
            clip = clipped ? Rect::Intersect(clip, r) : r;
            clipped = true;
        }
    for (Transform* child : go->transform()->children()) Walk(child->gameObject(), clip, clipped, false, out);
}
} // namespace

void CollectGraphics(Canvas* root, std::vector<UiDrawItem>& out) {
    if (root) Walk(root->gameObject(), Rect{}, false, true, out);
}

GameObject* RaycastUI(const World& world, Vector2 p) {
    std::vector<Canvas*> roots = Canvas::SortedRoots(world);
    std::vector<UiDrawItem> items;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        items.clear();
        CollectGraphics(*it, items);
        for (auto g = items.rbegin(); g != items.rend(); ++g) {
            if (g->clipped && !g->clip.Contains(p)) continue;
            if (!g->graphic->IsRaycastable()) continue;
            if (g->graphic->rectTransform()->GetScreenRect().Contains(p)) return g->graphic->gameObject();
        }
    }
    return nullptr;
}

} // namespace engine

#include "platform/ui/UiTree.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ModalBackdrop.h"
#include "platform/ui/RectMask2D.h"

namespace engine {
namespace {

// What a walk of the tree found, kept until the world's hierarchy changes: the graphics in drawing
// order and the masks above them. Rectangles are not kept (layout moves them freely); a mask's
// screen rectangle is taken when the items are handed out.
struct CachedTree {
    struct Mask {
        RectTransform* rect = nullptr;
        int outer = -1; // the mask above this one, or -1
    };
    struct Item {
        Graphic* graphic = nullptr;
        int mask = -1; // the innermost mask above it, or -1
    };
    std::vector<Mask> masks;
    std::vector<Item> items;
};

class UiTreeCache final : public RegistryBase {
public:
    static UiTreeCache& Of(const World& world) {
        // The cache is the world's own, made on first use; lookups from const code fill it.
        World& w = const_cast<World&>(world);
        std::type_index key(typeid(UiTreeCache));
        if (RegistryBase* found = w.FindRegistry(key)) return static_cast<UiTreeCache&>(*found);
        return static_cast<UiTreeCache&>(w.AddRegistry(key, std::make_unique<UiTreeCache>()));
    }

    const CachedTree& TreeOf(const World& world, Canvas* root) {
        Refresh(world);
        auto it = trees_.find(root);
        if (it != trees_.end()) return it->second;
        CachedTree& tree = trees_[root];
        Walk(root->gameObject(), -1, true, tree);
        return tree;
    }

    const std::vector<Canvas*>& Roots(const World& world) {
        Refresh(world);
        bool stale = !rootsValid_;
        // Sorting orders are plain numbers a game may change at any time.
        for (size_t i = 0; !stale && i < roots_.size(); ++i) stale = roots_[i]->sortingOrder != orders_[i];
        if (stale) {
            roots_ = Canvas::SortedRoots(world);
            orders_.clear();
            for (Canvas* c : roots_) orders_.push_back(c->sortingOrder);
            rootsValid_ = true;
        }
        return roots_;
    }

private:
    void Refresh(const World& world) {
        if (world.hierarchyVersion() == version_) return;
        version_ = world.hierarchyVersion();
        trees_.clear();
        rootsValid_ = false;
    }

    static void Walk(GameObject* go, int mask, bool isRoot, CachedTree& tree) {
        if (!go->activeInHierarchy()) return;
        // A disabled nested canvas hides its branch.
        if (!isRoot)
            if (auto* c = go->GetComponent<Canvas>(); c && !c->enabled()) return;
        // A pop-up's backdrop lies underneath its own box and type.
        const std::vector<Graphic*> graphics = go->GetComponents<Graphic>();
        for (Graphic* g : graphics)
            if (g->enabled() && dynamic_cast<ModalBackdrop*>(g)) tree.items.push_back({g, mask});
        for (Graphic* g : graphics)
            if (g->enabled() && !dynamic_cast<ModalBackdrop*>(g)) tree.items.push_back({g, mask});
        if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled())
            if (auto* rt = go->GetComponent<RectTransform>()) {
                tree.masks.push_back({rt, mask});
                mask = static_cast<int>(tree.masks.size()) - 1;
            }
        for (Transform* child : go->transform()->children()) Walk(child->gameObject(), mask, false, tree);
    }

    std::uint64_t version_ = ~std::uint64_t{0};
    std::unordered_map<Canvas*, CachedTree> trees_;
    std::vector<Canvas*> roots_;
    std::vector<int> orders_;
    bool rootsValid_ = false;
};

// Each mask's screen rectangle, clipped by the masks above it (outer masks come first).
void MaskClips(const CachedTree& tree, std::vector<Rect>& clips) {
    clips.resize(tree.masks.size());
    for (size_t i = 0; i < tree.masks.size(); ++i) {
        const CachedTree::Mask& m = tree.masks[i];
        Rect r = m.rect->GetScreenRect();
        clips[i] = m.outer >= 0 ? Rect::Intersect(clips[static_cast<size_t>(m.outer)], r) : r;
    }
}

// Where a graphic takes hits: its rectangle, or the whole screen for a pop-up's backdrop.
Rect HitRect(const Graphic& g) {
    if (auto* backdrop = dynamic_cast<const ModalBackdrop*>(&g)) return backdrop->ScreenRect();
    return g.rectTransform()->GetScreenRect();
}

} // namespace

void CollectGraphics(Canvas* root, std::vector<UiDrawItem>& out) {
    if (!root || !root->gameObject()) return;
    const World& world = root->gameObject()->world();
    const CachedTree& tree = UiTreeCache::Of(world).TreeOf(world, root);
    std::vector<Rect> clips;
    MaskClips(tree, clips);
    for (const CachedTree::Item& item : tree.items) {
        if (item.mask >= 0) out.push_back({item.graphic, clips[static_cast<size_t>(item.mask)], true});
        else out.push_back({item.graphic, Rect{}, false});
    }
}

GameObject* RaycastUI(const World& world, Vector2 p) {
    UiTreeCache& cache = UiTreeCache::Of(world);
    const std::vector<Canvas*> roots = cache.Roots(world);
    std::vector<Rect> clips;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const CachedTree& tree = cache.TreeOf(world, *it);
        MaskClips(tree, clips);
        for (auto g = tree.items.rbegin(); g != tree.items.rend(); ++g) {
            if (g->mask >= 0 && !clips[static_cast<size_t>(g->mask)].Contains(p)) continue;
            if (!g->graphic->IsRaycastable()) continue;
            if (HitRect(*g->graphic).Contains(p)) return g->graphic->gameObject();
        }
    }
    return nullptr;
}

} // namespace engine

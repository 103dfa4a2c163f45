#pragma once
// A field's ground tiles taking paint: a tile that is painted first gets a picture of its own (the
// look it shows, laid out once across the tile), so paint lands on this field only and only where
// it was put. Laying the field out again gives the tiles the shared look back, and the paint goes.
#include <vector>

#include "farm/fields/FieldPlatform.h"

namespace farm {

class FieldGround final : public engine::Component {
public:
    // The tile's own picture, made from the look it shows now; null when it shows no picture.
    engine::Texture2D* OwnTexture(engine::MeshRenderer& tile);
    // Paints `brush` in a round mark `widthMetres` across in full, a ragged rim outside it (or
    // `pixels` texels across when that is 0)
    // centred on (u, v) of `tile`, into the neighbouring tiles where it reaches past the edge. The
    // brush is laid out on the tiles' own texel grid, so marks join up. Returns the texels written.
    int Stamp(engine::MeshRenderer& tile, float u, float v, float widthMetres, int pixels,
              const engine::Texture2D& brush);
    // How many tiles show a picture of their own now.
    int OwnTiles() const;

private:
    struct Own {
        engine::Ref<engine::MeshRenderer> tile;
        std::weak_ptr<engine::Material> material;
    };
    std::vector<Own> own_;
};

} // namespace farm

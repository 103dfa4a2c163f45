#pragma once
// How fields look, made from designer numbers: a ground material per phase, drawn as a small
// repeating picture (grass, furrows, rows of seed, stubble), and the crop plants' materials.
#include <optional>
#include <string>
#include <string_view>

#include "farm/fields/FieldPlatform.h"

namespace farm {

enum class GroundPattern { grass, furrows, rows, wetRows, stubble };
std::optional<GroundPattern> GroundPatternFromName(std::string_view name);

struct GroundLook {
    std::string name;
    engine::Color color;
    GroundPattern pattern = GroundPattern::grass;
};

// The picture repeats over the field `repeat` times on each side.
engine::MaterialPtr MakeGroundMaterial(const GroundLook& look, float repeat, int pixels = 64);
engine::MaterialPtr MakeCropMaterial(const std::string& name, engine::Color color);

} // namespace farm

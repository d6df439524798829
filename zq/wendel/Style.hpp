#pragma once
// The look of one widget state, the parser of "style." blocks and the rule
// by which a widget blends the styles of its states.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zq/utils/Optional.hpp"
#include "zq/wendel/Math.hpp"

namespace zq::wendel {

class Texture;
struct PropAssign;
struct Value;

using vec2i = zq::numra::core::vec2i;

struct BorderStyle {
    float width = 1.0f;
    vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
};

struct FontStyle {
    std::string face = "verdana.ttf";
    std::int32_t size = 12;
};

struct GradientStyle {
    enum class Type : std::int32_t { Horizontal = 0, Vertical = 1 };
    Type type = Type::Horizontal;
    vec4 color1;
    vec4 color2;
};

struct BackgroundStyle {
    enum class Type : std::uint8_t { Solid = 0, Gradient = 1 };
    // Only the member named by type is meaningful.
    vec4 solid;
    GradientStyle gradient;
    Type type = Type::Solid;
};

// An image drawn inside a rectangle's fill; shared by every blended style
// that took it over, so the renderer loads it once.
class ImageStyle {
public:
    static constexpr std::uint16_t unsetCut = 0xFFFF;

    std::string file;
    // Filled by the renderer the first time the image is drawn.
    std::shared_ptr<Texture> texture;
    vec2 texCoord0;
    vec2 texCoord1;
    vec2i size{0, 0};
    // Nine-part cut lines in image pixels: across the width and down the height.
    std::uint16_t hline[2] = {unsetCut, unsetCut};
    std::uint16_t vline[2] = {unsetCut, unsetCut};
};

struct TextInputStyle {
    vec4 caretColor{1.0f, 0.0f, 0.0f, 1.0f};
    vec4 selectionBgColor{1.0f, 1.0f, 1.0f, 0.5f};
    vec4 selectionFgColor{0.0f, 0.0f, 0.0f, 1.0f};
    float caretBlinkRate = 1.3f; // caret toggles per second
};

// Every group is optional: an unset group takes no part in drawing or
// blending, whatever value it holds.
class Style {
public:
    float activation = 0.0f;   // seconds to fade in
    float deactivation = 0.0f; // seconds to fade out
    zq::utils::Optional<vec4> color;
    zq::utils::Optional<BorderStyle> border;
    zq::utils::Optional<FontStyle> font;
    zq::utils::Optional<BackgroundStyle> background;
    zq::utils::Optional<std::shared_ptr<ImageStyle>> image;
    zq::utils::Optional<TextInputStyle> textInput;
};

// A new style changed by each assignment in order. An unknown key is
// reported on standard error and skipped.
std::shared_ptr<Style> parseStyle(const std::vector<PropAssign>& assignments);

// The colour a config value names: "red", "green", "blue", "black",
// "white", rgb(r, g, b) or rgba(r, g, b, a). Throws WendelException for
// anything else.
vec4 parseColor(const Value& value);

// An Int value as float, a Float value unchanged.
float colorComponent(const Value& value);

// Blends every group set in incoming into accumulated with weight t (0..1);
// afterwards those groups are set in accumulated.
void blendStyleGroups(Style& accumulated, const Style& incoming, float t);
void blendTextInputStyle(zq::utils::Optional<TextInputStyle>& accumulated, const TextInputStyle& incoming, float t);
void pickImageStyle(zq::utils::Optional<std::shared_ptr<ImageStyle>>& accumulated,
                    const std::shared_ptr<ImageStyle>& incoming, float t);
void blendBackgroundStyle(zq::utils::Optional<BackgroundStyle>& accumulated, const BackgroundStyle& incoming, float t);

} // namespace zq::wendel

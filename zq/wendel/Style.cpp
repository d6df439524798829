/*
 * Mixes one widget style into an accumulated one, group by group, with t as the weight of the
 * incoming style. Groups the incoming style leaves unset keep their accumulated values. Colours
 * and sizes are interpolated, while font faces and images, which have no middle value, switch at
 * half weight. Each blend starts from the result of the one before, so the order of calls matters.
 */
#include "zq/wendel/Style.hpp"

namespace zq::wendel {

namespace {

vec4 mix(const vec4& s, const vec4& prev, float t) {
    return vec4(s.x * t + prev.x * (1.0f - t), s.y * t + prev.y * (1.0f - t), s.z * t + prev.z * (1.0f - t),
                s.w * t + prev.w * (1.0f - t));
}

vec4 scaled(const vec4& c, float t) { return vec4(c.x * t, c.y * t, c.z * t, c.w * t); }

vec4 withAlphaScaled(vec4 c, float t) {
    c.w *= t;
    return c;
}

vec4 withAlpha(vec4 c, float alpha) {
    c.w = alpha;
    return c;
}

} // namespace

void blendTextInputStyle(zq::utils::Optional<TextInputStyle>& accumulated, const TextInputStyle& s, float t) {
    // With nothing to mix with, the first style is taken whole and t is ignored.
    if (!accumulated.isSet) {
        accumulated.assign(s);
        return;
    }
    TextInputStyle& prev = accumulated.get();
    prev.caretColor = mix(s.caretColor, prev.caretColor, t);
    prev.selectionBgColor = mix(s.selectionBgColor, prev.selectionBgColor, t);
    prev.selectionFgColor = mix(s.selectionFgColor, prev.selectionFgColor, t);
    prev.caretBlinkRate = s.caretBlinkRate * t + prev.caretBlinkRate * (1.0f - t);
}

void pickImageStyle(zq::utils::Optional<std::shared_ptr<ImageStyle>>& accumulated,
                    const std::shared_ptr<ImageStyle>& incoming, float t) {
    // The first image is taken at any weight; later ones replace it only from t = 0.5 up.
    if (accumulated.isSet && t < 0.5f) return;
    accumulated.assign(incoming);
}

void blendBackgroundStyle(zq::utils::Optional<BackgroundStyle>& accumulated, const BackgroundStyle& s, float t) {
    if (t >= 0.999f || (accumulated.isSet && accumulated.get().type != s.type)) {
        // Full weight, or a change between solid and gradient: no mixing.
        accumulated.assign(s);
        return;
    }
    // The copy brings over the gradient direction of s, which is not mixed.
    BackgroundStyle result = s;
    if (!accumulated.isSet) {
        // Only alpha is scaled, so the fill fades in from transparent: alpha 0.8 at t = 0.25
        // becomes 0.2.
        result.solid = withAlphaScaled(s.solid, t);
        result.gradient.color1 = withAlphaScaled(s.gradient.color1, t);
        result.gradient.color2 = withAlphaScaled(s.gradient.color2, t);
    } else {
        const BackgroundStyle& prev = accumulated.get();
        if (s.type == BackgroundStyle::Type::Solid) {
            result.solid = mix(s.solid, prev.solid, t);
        } else {
            result.gradient.color1 = mix(s.gradient.color1, prev.gradient.color1, t);
            result.gradient.color2 = mix(s.gradient.color2, prev.gradient.color2, t);
        }
    }
    accumulated.assign(result);
}

void blendStyleGroups(Style& a, const Style& s, float t) {
    // With no earlier colour all four channels are scaled by t, as if mixing with zeros.
    if (s.color.isSet) a.color.assign(a.color.isSet ? mix(s.color.get(), a.color.get(), t) : scaled(s.color.get(), t));
    if (s.border.isSet) {
        const BorderStyle& in = s.border.get();
        const BorderStyle* prev = a.border.isSet ? &a.border.get() : nullptr;
        BorderStyle result;
        // Without an earlier border the width grows from 0 and the colour's alpha rises from 0:
        // width 2 at t = 0.25 gives 0.5.
        result.width = in.width * t + (prev ? prev->width : 0.0f) * (1.0f - t);
        result.color = mix(in.color, prev ? prev->color : withAlpha(in.color, 0.0f), t);
        a.border.assign(result);
    }
    if (s.font.isSet) {
        const FontStyle& in = s.font.get();
        const FontStyle* prev = a.font.isSet ? &a.font.get() : nullptr;
        FontStyle result;
        result.face = (t > 0.5f || !prev) ? in.face : prev->face;
        const float prevSize = static_cast<float>(prev ? prev->size : in.size);
        // The cast drops the fraction: from 12 to 15 at t = 0.5 is 13.5, stored as 13.
        result.size = static_cast<std::int32_t>(static_cast<float>(in.size) * t + prevSize * (1.0f - t));
        a.font.assign(result);
    }
    if (s.background.isSet) blendBackgroundStyle(a.background, s.background.get(), t);
    if (s.image.isSet) pickImageStyle(a.image, s.image.get(), t);
    if (s.textInput.isSet) blendTextInputStyle(a.textInput, s.textInput.get(), t);
}

} // namespace zq::wendel

// The parser of "style." blocks and of colours.

#include <string_view>

#include "zq/wendel/Config.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

namespace {

constexpr std::string_view parseStylePrefix = "wendel.backend.gl.Style.parseStyle: ";

// A value of a known key that this parser cannot use: reported, then skipped.
void reportIgnored(const PropAssign& assign) {
    traceLine("{}ignoring '{}' = {}", parseStylePrefix, assign.name, assign.value.toString());
}

// The exact count lets callers index the arguments without a further check.
bool isCall(const Value& v, std::string_view name, std::size_t args) {
    return v.is(Value::Type::FuncCall) && v.asFuncCall().name == name && v.asFuncCall().args.size() == args;
}

// file(name) or grid(name, hline(a, b), vline(a, b), ...); null for anything else.
std::shared_ptr<ImageStyle> parseImage(const FuncCallValue& call) {
    const bool file = call.name == "file" && call.args.size() == 1;
    const bool grid = call.name == "grid" && !call.args.empty();
    // Both accepted forms have at least one argument, so args[0] is reached only when it exists.
    if (!(file || grid) || !call.args[0].is(Value::Type::String)) return nullptr;
    auto image = std::make_shared<ImageStyle>();
    image->file = call.args[0].asString();
    // For file the loop does not run, and the cut lines keep unsetCut. For grid the cuts may come
    // in either order, a repeated one overwrites the one before, and one bad cut rejects the whole
    // image.
    for (std::size_t i = 1; i < call.args.size(); ++i) {
        const Value& cut = call.args[i];
        const bool h = isCall(cut, "hline", 2), v = isCall(cut, "vline", 2);
        if (!(h || v)) return nullptr;
        const auto& args = cut.asFuncCall().args;
        if (!args[0].is(Value::Type::Int) || !args[1].is(Value::Type::Int)) return nullptr;
        std::uint16_t* target = h ? image->hline : image->vline;
        target[0] = static_cast<std::uint16_t>(args[0].asInt());
        target[1] = static_cast<std::uint16_t>(args[1].asInt());
    }
    return image;
}

// solid(c), hgradient(c1, c2) or vgradient(c1, c2); false for anything else.
bool parseBackground(const FuncCallValue& call, BackgroundStyle& out) {
    if (call.name == "solid" && call.args.size() == 1) {
        out.type = BackgroundStyle::Type::Solid;
        out.solid = parseColor(call.args[0]);
        return true;
    }
    const bool h = call.name == "hgradient", v = call.name == "vgradient";
    // A solid call with the wrong number of arguments also ends here. A bad colour inside an
    // accepted call is different: parseColor throws, and nothing in this parser catches it.
    if (!(h || v) || call.args.size() != 2) return false;
    out.type = BackgroundStyle::Type::Gradient;
    out.gradient.type = h ? GradientStyle::Type::Horizontal : GradientStyle::Type::Vertical;
    out.gradient.color1 = parseColor(call.args[0]);
    out.gradient.color2 = parseColor(call.args[1]);
    return true;
}

// Each border assignment starts again from the defaults, width 1 and opaque black, so a lone 3
// gives a 3-wide black border whatever an earlier assignment set. Within a list the items may
// stand in any order and the last of a kind wins.
void parseBorder(const Value& value, Style& style) {
    BorderStyle border;
    auto apply = [&](const Value& item) {
        // Only an Int is a width; a Float ends in the throw below.
        if (item.is(Value::Type::Int))
            border.width = static_cast<float>(item.asInt());
        else if (item.is(Value::Type::String) || item.is(Value::Type::FuncCall))
            border.color = parseColor(item);
        else
            throwWendelException("{}a border item must be a width or a colour, not {}", parseStylePrefix,
                                 item.toString());
    };
    // A width alone may arrive as a plain value: a list of one.
    if (value.is(Value::Type::Complex))
        for (const Value& item : value.asComplex().values) apply(item);
    else
        apply(value);
    style.border.assign(border);
}

void parseTextInput(const PropAssign& assign, Style& style) {
    // Unlike a border, a second textInput block adds to the first: colours it does not name keep
    // the values set before, and the caret blink rate, which has no key here, is carried along.
    TextInputStyle input = style.textInput.isSet ? style.textInput.get() : TextInputStyle();
    for (const PropAssign& key : assign.value.asBlock()) {
        if (key.name == "caretColor")
            input.caretColor = parseColor(key.value);
        else if (key.name == "selectionBgColor")
            input.selectionBgColor = parseColor(key.value);
        else if (key.name == "selectionFgColor")
            input.selectionFgColor = parseColor(key.value);
        else
            traceLine("{}don't know what to do with property 'textInput.{}'", parseStylePrefix, key.name);
    }
    style.textInput.assign(input);
}

void applyStyleKey(const PropAssign& assign, Style& style) {
    const std::string& key = assign.name;
    const Value& value = assign.value;
    if (key == "color") {
        style.color.assign(parseColor(value));
    } else if (key == "image") {
        // A value that is not a call is passed over without a report; a call that parseImage
        // rejects is reported. An image set earlier stays in both cases.
        if (!value.is(Value::Type::FuncCall)) return;
        if (auto image = parseImage(value.asFuncCall()))
            style.image.assign(image);
        else
            reportIgnored(assign);
    } else if (key == "border") {
        parseBorder(value, style);
    } else if (key == "textInput") {
        if (value.is(Value::Type::Block))
            parseTextInput(assign, style);
        else
            reportIgnored(assign);
    } else if (key == "activation" || key == "deactivation") {
        // The check comes first so that valueToFloat sees numbers only; otherwise the time set so
        // far stays.
        if (!value.isNumber()) return reportIgnored(assign);
        (key == "activation" ? style.activation : style.deactivation) = valueToFloat(value);
    } else if (key == "background") {
        if (!value.is(Value::Type::FuncCall)) return;
        // Filled apart from the style, so a rejected call leaves an earlier background untouched.
        BackgroundStyle background;
        if (parseBackground(value.asFuncCall(), background))
            style.background.assign(background);
        else
            reportIgnored(assign);
    } else {
        traceLine("{}don't know what to do with property '{}'", parseStylePrefix, key);
    }
}

} // namespace

std::shared_ptr<Style> parseStyle(const std::vector<PropAssign>& assignments) {
    auto style = std::make_shared<Style>();
    // Later assignments act on the result of earlier ones, so for a repeated key the last accepted
    // value counts, except that textInput blocks add up. A throw from a colour or border abandons
    // the whole style.
    for (const PropAssign& assign : assignments) applyStyleKey(assign, *style);
    return style;
}

float colorComponent(const Value& value) {
    // No scaling is done: components are used on the scale of the named colours, where 1 is full,
    // so rgb(1, 0, 0) equals red.
    if (value.is(Value::Type::Int)) return static_cast<float>(value.asInt());
    if (value.is(Value::Type::Float)) return value.asFloat();
    throwWendelException("A colour component must be a number, not {}", value.toString());
}

vec4 parseColor(const Value& value) {
    // Names match exactly, case included, so 'Red' throws.
    if (value.is(Value::Type::String)) {
        // clang-format off
        static const struct { std::string_view name; vec4 rgba; } names[] = {
            {"red",   vec4(1, 0, 0, 1)},
            {"green", vec4(0, 1, 0, 1)},
            {"blue",  vec4(0, 0, 1, 1)},
            {"black", vec4(0, 0, 0, 1)},
            {"white", vec4(1, 1, 1, 1)},
        };
        // clang-format on
        for (const auto& n : names)
            if (n.name == value.asString()) return n.rgba;
        throwWendelException("Unknown color name: '{}'.  Valid names: red, green, blue, black, white",
                             value.asString());
    }
    if (!value.is(Value::Type::FuncCall))
        throwWendelException("A color must be a name or rgb(...)/rgba(...), not {}", value.toString());
    const FuncCallValue& call = value.asFuncCall();
    const bool rgb = call.name == "rgb", rgba = call.name == "rgba";
    if (!rgb && !rgba) throwWendelException("Unknown color function: '{}'.  Valid functions: rgb, rgba", call.name);
    const std::size_t wanted = rgb ? 3 : 4;
    if (call.args.size() != wanted)
        throwWendelException("The color function '{}' takes {} arguments, not {}", call.name, wanted, call.args.size());
    // For rgb the fourth argument does not exist; the conditional reads it only for rgba and
    // otherwise sets the alpha to 1.
    return vec4(colorComponent(call.args[0]), colorComponent(call.args[1]), colorComponent(call.args[2]),
                rgb ? 1.0f : colorComponent(call.args[3]));
}

} // namespace zq::wendel

/*
 * Applies one parsed assignment from the GUI config to a widget. Names starting with "style." and
 * the names size, shape and layout are handled directly; any other name is looked up as a property
 * of the widget. The value's type then picks one of the setPropertyFrom functions, which converts
 * the value to the property's own type and calls its setter. Values of the wrong form throw with
 * the file and line of the assignment, while a false result means that no such property exists or
 * that its type cannot take this kind of value.
 */
#include "zq/wendel/WidgetProp.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "zq/core/Exception.hpp"
#include "zq/utils/Conv.hpp"
#include "zq/utils/Meta.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/Shape.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetTree.hpp"

namespace zq::wendel {

namespace {

using zq::utils::to;

// Writes convert.template operator()<T>() through the property's setter for
// the first T of the list that is the property's type.
template <typename... Ts, typename Convert>
bool writeFirstMatching(const Property& property, IPropertySupport& owner, Convert&& convert) {
    // The fold stops at the first type that matches: the comma expression calls the setter and
    // yields true, which short-circuits the rest. The conversion is compiled for every listed type
    // but runs only for the matching one. When none matches, nothing is written and the result is
    // false.
    return ((property.type == PropertyType::of<Ts>()
                 ? (property.setter<Ts>(owner)(convert.template operator()<Ts>()), true)
                 : false) ||
            ...);
}

// Decodes UTF-8; malformed text fails like any other conversion.
std::u32string utf8ToUtf32(std::string_view text, const char* target) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence. For 0xC3, c >> 5 is 6, so one byte follows.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence takes extra + 1 bytes, so a text cut off in the middle is refused here,
        // before the loop below indexes past its end.
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra))
            zq::utils::detail::throwConversion(text, true, "string", target);
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes. With C3 A9 the lead gives 3, and (3 << 6) | 0x29 is U+00E9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) zq::utils::detail::throwConversion(text, true, "string", target);
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each length. C0 80 decodes to 0, which is below 0x80,
        // so this overlong form is refused.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            zq::utils::detail::throwConversion(text, true, "string", target);
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    for (char32_t cp : utf8ToUtf32(text, "u16string")) {
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Splits the remaining 20 bits into a surrogate pair. U+1F600 leaves 0xF600, whose
            // upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. The decoder
            // has already refused values above 10FFFF, so both halves stay in range.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

// A text in the property's text type (8-, 16- or 32-bit).
template <typename T>
T textAs(std::string_view utf8) {
    if constexpr (std::is_same_v<T, std::string>)
        return std::string(utf8);
    else if constexpr (std::is_same_v<T, std::u16string>)
        return utf8ToUtf16(utf8);
    else
        return utf8ToUtf32(utf8, "u32string");
}

template <typename T>
constexpr bool isText =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::u16string> || std::is_same_v<T, std::u32string>;

// Where an assignment was written: "file(line)", or "(line)" for a snippet.
std::string where(const PropAssign& assign) { return zq::utils::format("{}({})", assign.file, assign.line); }

// A value that must be a list of two numbers ("120 30"); anything else
// (one number, a text, a block) is reported with the property's name.
vec2 readVec2(const PropAssign& assign) {
    const Value& v = assign.value;
    // The type is tested first because the later tests read the value as a list; short-circuiting
    // keeps them from running on anything else.
    if (!v.is(Value::Type::Complex) || v.asComplex().length() != 2 || !v.asComplex()[0].isNumber() ||
        !v.asComplex()[1].isNumber())
        throwWendelException("{}: property '{}' needs two numbers (x y), not the {} value {}", where(assign),
                             assign.name, valueTypeName(v.type()), v.toString());
    return valueToVec2(v);
}

std::unique_ptr<ILayout> layoutNamed(const Value& name, const PropAssign& assign) {
    if (!name.is(Value::Type::String))
        throwWendelException("{}: property '{}' needs a layout name, not the {} value {}", where(assign), assign.name,
                             valueTypeName(name.type()), name.toString());
    return createLayout(name.asString(), zq::utils::format("the property '{}' at {}", assign.name, where(assign)));
}

// Accepts three forms: a name sets a new layout, a name with a block sets a new layout and
// configures it, and a block alone configures the layout the widget already has.
void assignLayout(IWidget& target, const PropAssign& assign) {
    const Value& v = assign.value;
    switch (v.type()) {
    case Value::Type::String: target.layout(layoutNamed(v, assign)); return;
    case Value::Type::Complex: {
        const ComplexValue& list = v.asComplex();
        if (list.length() != 2 || !list[1].is(Value::Type::Block))
            throwWendelException("{}: property '{}' needs a layout name and a block, not {}", where(assign),
                                 assign.name, v.toString());
        target.layout(layoutNamed(list[0], assign));
        // Ownership of the new layout was handed over in the line above, so it is reached through
        // the widget from here on.
        target.layout()->configure(list[1].asBlock());
        return;
    }
    case Value::Type::Block:
        if (!target.layout())
            throwWendelException("{}: property '{}': a {} has no layout to configure", where(assign), assign.name,
                                 widgetClassName(target));
        target.layout()->configure(v.asBlock());
        return;
    default:
        throwWendelException("{}: property '{}' cannot take the {} value {}", where(assign), assign.name,
                             valueTypeName(v.type()), v.toString());
    }
}

} // namespace

// Text properties receive the value in their own encoding; numeric and bool properties go through
// the general conversion. A property of a type outside the list, such as vec2, yields false.
bool setPropertyFromString(const Property& property, IPropertySupport& owner, std::string_view value) {
    return writeFirstMatching<std::string, std::u16string, std::u32string, std::int32_t, std::uint32_t, std::int64_t,
                              std::uint64_t, std::int16_t, std::uint16_t, float, double, std::int8_t, std::uint8_t,
                              bool>(property, owner, [&]<typename T>() -> T {
        if constexpr (isText<T>)
            return textAs<T>(value);
        else
            return to<T>(value);
    });
}

// Text properties get the decimal digits, and for bool properties 0 is false and everything else
// true.
bool setPropertyFromInt(const Property& property, IPropertySupport& owner, int value) {
    return writeFirstMatching<std::string, std::u16string, std::u32string, std::int32_t, std::uint32_t, std::int64_t,
                              std::uint64_t, std::int16_t, std::uint16_t, float, double, std::int8_t, std::uint8_t,
                              bool>(property, owner, [&]<typename T>() -> T {
        if constexpr (isText<T>)
            return textAs<T>(zq::utils::format("{}", value));
        else if constexpr (std::is_same_v<T, bool>)
            return value != 0;
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(value);
        else
            return to<T>(value); // range-checked for every width and signedness
    });
}

// Bool is left out of the list, so a float given to a bool property yields false. An integer
// property given 2.5 receives 3, and -2.5 becomes -3.
bool setPropertyFromFloat(const Property& property, IPropertySupport& owner, float value) {
    return writeFirstMatching<std::string, std::u16string, std::u32string, std::int32_t, std::uint32_t, std::int64_t,
                              std::uint64_t, std::int16_t, std::uint16_t, float, double, std::int8_t, std::uint8_t>(
        property, owner, [&]<typename T>() -> T {
            if constexpr (isText<T>)
                return textAs<T>(zq::utils::format("{}", value));
            else if constexpr (std::is_floating_point_v<T>)
                return static_cast<T>(value);
            else
                return to<T>(std::round(value)); // halves away from zero, then the range test
        });
}

// Integer properties receive 1 or 0. Floating-point properties and the 16- and 32-bit text types
// are not in the list and yield false.
bool setPropertyFromBool(const Property& property, IPropertySupport& owner, bool value) {
    return writeFirstMatching<std::string, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, std::int16_t,
                              std::uint16_t, std::int8_t, std::uint8_t, bool>(property, owner, [&]<typename T>() -> T {
        if constexpr (std::is_same_v<T, std::string>)
            return value ? "true" : "false";
        else
            return static_cast<T>(value ? 1 : 0);
    });
}

// Only text and vec2 properties can take a pair; a single-number property yields false.
bool setPropertyFromVec2(const Property& property, IPropertySupport& owner, vec2 value) {
    return writeFirstMatching<std::string, std::u16string, std::u32string, vec2>(
        property, owner, [&]<typename T>() -> T {
            if constexpr (isText<T>)
                return textAs<T>(value.toString());
            else
                return value;
        });
}

bool handleWidgetPropAssign(IWidget& widget, IWidget* target, const PropAssign& assign) {
    // The optional target receives styles, shape and layout, while size and looked-up properties
    // always go to the widget itself. In this function the name hides the conversion function of
    // the same name.
    IWidget& to = target ? *target : widget;
    const std::string& name = assign.name;
    const Value& value = assign.value;

    if (name.starts_with("style.")) {
        // Drops the six characters of "style.", so "style.hover" registers the state "hover". The
        // view points into the assignment's name and is valid only as long as that is.
        std::string_view state = std::string_view(name).substr(6);
        if (!value.is(Value::Type::Block))
            throwWendelException("{}: property '{}' needs a block of style properties, not the {} value {}",
                                 where(assign), name, valueTypeName(value.type()), value.toString());
        to.registerStyle(state, parseStyle(value.asBlock()));
        // The normal state takes effect at once; other states are only registered here.
        if (state == "normal") to.enableStyle("normal");
        return true;
    }
    if (name == "size") {
        widget.userSize(readVec2(assign));
        return true;
    }
    if (name == "shape") {
        if (!value.is(Value::Type::String) || value.asString() != "Rectangle")
            throwWendelException("{}: property '{}': unknown shape {} (the shape is Rectangle)", where(assign), name,
                                 value.toString());
        to.shape(std::make_unique<Rectangle>());
        return true;
    }
    if (name == "layout") {
        assignLayout(to, assign);
        return true;
    }

    const Property* property = nullptr;
    IPropertySupport* owner = nullptr;
    // The lookup also yields the object that owns the property, and the setters must be called on
    // that owner, which need not be the widget.
    if (!widget.findProperty(name, property, owner)) {
        traceLine("no prop '{}'", name);
        return false;
    }
    // Tested before the value is looked at, so a read-only property throws for every kind of
    // value.
    if (property->readOnly)
        throw zq::core::Exception(zq::utils::format("handleWidgetPropAssign: prop : '{}' is read only", name));
    switch (value.type()) {
    case Value::Type::String: return setPropertyFromString(*property, *owner, value.asString());
    case Value::Type::Int: return setPropertyFromInt(*property, *owner, value.asInt());
    case Value::Type::Float: return setPropertyFromFloat(*property, *owner, value.asFloat());
    case Value::Type::Bool: return setPropertyFromBool(*property, *owner, value.asBool());
    case Value::Type::Complex:
        // Two entries are taken as a vector, and readVec2 still throws unless both are numbers.
        // Lists of another length, like blocks, fall through to the error below.
        if (value.asComplex().length() == 2) return setPropertyFromVec2(*property, *owner, readVec2(assign));
        break;
    default: break;
    }
    throwWendelException("{}: property '{}' cannot take the {} value {}", where(assign), name,
                         valueTypeName(value.type()), value.toString());
}

} // namespace zq::wendel

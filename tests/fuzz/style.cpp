// Style blocks, colours, layout configuration and layout attribute words
// from any config body text: a result, or the toolkit's exceptions for bad
// input, never a crash.
// fuzz-deps: zq_wendel

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zq/core/Exception.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Style.hpp"

namespace {

using namespace zq::wendel;

// Every block as a style and as a layout configuration, every text as
// layout attributes and every value as a colour.
void exercise(const PropAssign& assign) {
    const Value& v = assign.value;
    try {
        parseColor(v);
    } catch (const zq::core::Exception&) {}
    if (v.is(Value::Type::Block)) {
        try {
            Style blended;
            const auto style = parseStyle(v.asBlock());
            blendStyleGroups(blended, *style, 0.5f);
            blendStyleGroups(blended, *style, 1.0f);
        } catch (const zq::core::Exception&) {}
        for (auto* layout : {static_cast<Layout*>(new HBoxLayout), static_cast<Layout*>(new VFlowLayout),
                             static_cast<Layout*>(new LayeredLayout), static_cast<Layout*>(new BinLayout)}) {
            try {
                layout->configure(v.asBlock());
            } catch (const zq::core::Exception&) {}
            delete layout;
        }
        for (const PropAssign& inner : v.asBlock()) exercise(inner);
    } else if (v.is(Value::Type::String)) {
        HBoxLayout::Attribs::parse(v.asString());
        LayeredLayout::Attribs::parse(v.asString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WidgetBody body;
    try {
        body = parseWidgetBody(text);
    } catch (const zq::core::Exception&) {
        return 0;
    }
    for (const PropAssign& assign : body.props) exercise(assign);
    return 0;
}

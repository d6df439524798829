/*
 * Turns config objects into indented text that can be compared as one plain string. dumpConfig
 * walks the widgets, then the widget types, then the imports, and the helpers append to a single
 * string passed by reference. dumpWidget writes a head line and leaves the contents to dumpBody,
 * which calls dumpWidget again for children, so depth alone carries the nesting. Values nest on
 * one line instead: dumpValue and values call each other for lists and call arguments.
 */
#include "ConfigDump.hpp"

#include "zq/utils/Meta.hpp"

namespace zq::test {

using namespace zq::wendel;

namespace {

std::string values(const std::vector<Value>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + dumpValue(list[i]);
    return out;
}

void dumpWidget(std::string& out, const WidgetSpec& spec, int depth);

// Properties come before children whatever their order in the source, so a dump can't show how the
// two were mixed.
void dumpBody(std::string& out, const PropAssignList& props, const WidgetSpecList& children, int depth) {
    std::string indent(std::size_t(depth) * 2, ' ');
    for (const PropAssign& p : props) out += indent + p.name + " = " + dumpValue(p.value) + "\n";
    for (const WidgetSpecPtr& child : children) dumpWidget(out, *child, depth);
}

void dumpWidget(std::string& out, const WidgetSpec& spec, int depth) {
    std::string indent(std::size_t(depth) * 2, ' ');
    out += indent + "widget " + spec.name;
    if (spec.createsWidget) out += " new " + spec.typeName;
    if (!spec.layoutAttribs.empty()) out += " attrs \"" + spec.layoutAttribs + "\"";
    out += "\n";
    dumpBody(out, spec.props, spec.children, depth + 1);
    // The "@" line sits one level below the widget and its body two: for a widget at depth 1 that
    // is 4 and 6 blanks.
    for (const auto& [name, body] : spec.extraBodies) {
        out += indent + "  @" + name + "\n";
        dumpBody(out, body.props, body.children, depth + 2);
    }
}

} // namespace

std::string dumpValue(const Value& value) {
    switch (value.type()) {
    case Value::Type::String: return "string \"" + value.asString() + "\"";
    case Value::Type::Int: return zq::utils::format("int {}", value.asInt());
    case Value::Type::Float: return zq::utils::format("float {}", value.asFloat());
    case Value::Type::Bool: return value.asBool() ? "bool true" : "bool false";
    case Value::Type::Block: {
        std::string out = "{";
        for (const PropAssign& p : value.asBlock()) out += " " + p.name + " = " + dumpValue(p.value);
        return out + " }";
    }
    case Value::Type::Complex: return "(" + values(value.asComplex().values) + ")";
    case Value::Type::FuncCall: return value.asFuncCall().name + "(" + values(value.asFuncCall().args) + ")";
    }
    return "?";
}

std::string dumpConfig(const Config& config) {
    std::string out;
    for (const WidgetSpecPtr& w : config.widgets) dumpWidget(out, *w, 0);
    for (const WidgetTypeSpecPtr& t : config.widgetTypes) {
        out += "type " + t->name + "\n";
        // Unlike a widget body, a type keeps its items in one list, so properties and widgets
        // appear here in their stored order.
        for (const WidgetTypeSpec::Item& item : t->items) {
            if (item.type == WidgetTypeSpec::Item::Type::PropAssign)
                out += "  " + item.prop.name + " = " + dumpValue(item.prop.value) + "\n";
            else
                dumpWidget(out, *item.widget, 1);
        }
    }
    for (const std::string& i : config.imports) out += "import \"" + i + "\"\n";
    return out;
}

} // namespace zq::test

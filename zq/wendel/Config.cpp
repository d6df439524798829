/*
 * Turns the syntax tree of a GUI text into a Config and defines the tagged values its properties
 * hold. Text passes through parseGuiText, and Builder then walks the resulting tree, choosing by
 * each node's rule number how to read its children. Those numbers and child positions belong to
 * the grammar, so a change there has to be matched here. The results own copies of their texts and
 * need neither tree nor source afterwards. Readers get at a value through accessors that check its
 * kind, and the vec2 and float helpers build on these.
 */
#include "zq/wendel/Config.hpp"

#include <cmath>

#include "zq/utils/Conv.hpp"
#include "zq/utils/Meta.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetConfig.hpp"

namespace zq::wendel {

// ---------------------------------------------------------------------------
// Values

Value Value::ofString(std::string text) { return Value(Payload(std::in_place_index<0>, std::move(text))); }
// The index given to the payload is the kind itself, since type() casts it back to Type; the
// numbers in these factories must follow the order of both the enum and the variant.
Value Value::ofInt(std::int32_t number) { return Value(Payload(std::in_place_index<1>, number)); }
Value Value::ofFloat(float number) { return Value(Payload(std::in_place_index<2>, number)); }
Value Value::ofBool(bool flag) { return Value(Payload(std::in_place_index<3>, flag)); }
Value::Value(Payload payload) : payload_(std::move(payload)) {}

Value Value::ofBlock(std::vector<PropAssign> block) {
    return Value(Payload(std::in_place_index<4>, std::make_shared<const std::vector<PropAssign>>(std::move(block))));
}
Value Value::ofComplex(std::shared_ptr<ComplexValue> list) {
    // A null pointer becomes an empty list, so asComplex() can dereference without a test;
    // ofFuncCall does the same for asFuncCall().
    if (!list) list = std::make_shared<ComplexValue>();
    return Value(Payload(std::in_place_index<5>, std::move(list)));
}
Value Value::ofFuncCall(std::shared_ptr<FuncCallValue> call) {
    if (!call) call = std::make_shared<FuncCallValue>();
    return Value(Payload(std::in_place_index<6>, std::move(call)));
}

const char* valueTypeName(Value::Type type) {
    switch (type) {
    case Value::Type::String: return "string";
    case Value::Type::Int: return "int";
    case Value::Type::Float: return "float";
    case Value::Type::Bool: return "bool";
    case Value::Type::Block: return "block";
    case Value::Type::Complex: return "list";
    case Value::Type::FuncCall: return "function call";
    }
    return "unknown";
}

namespace {

template <std::size_t I, typename T>
const T& payloadOf(const Value& v, const T* found) {
    if (!found)
        throwWendelException("Expected a {} value, found the {} value {}", valueTypeName(static_cast<Value::Type>(I)),
                             valueTypeName(v.type()), v.toString());
    return *found;
}

} // namespace

// One number gives both the kind named in the error and the alternative read, so the two cannot
// drift apart.
#define ZQ_VALUE_GET(I) payloadOf<I>(*this, std::get_if<I>(&payload_))

const std::string& Value::asString() const { return ZQ_VALUE_GET(0); }
std::int32_t Value::asInt() const { return ZQ_VALUE_GET(1); }
float Value::asFloat() const { return ZQ_VALUE_GET(2); }
bool Value::asBool() const { return ZQ_VALUE_GET(3); }
const std::vector<PropAssign>& Value::asBlock() const { return *ZQ_VALUE_GET(4); }
const std::shared_ptr<ComplexValue>& Value::complexPtr() const { return ZQ_VALUE_GET(5); }
const std::shared_ptr<FuncCallValue>& Value::funcCallPtr() const { return ZQ_VALUE_GET(6); }
const ComplexValue& Value::asComplex() const { return *complexPtr(); }
const FuncCallValue& Value::asFuncCall() const { return *funcCallPtr(); }

#undef ZQ_VALUE_GET

// Each case uses just the accessor of its own kind, so no mismatch can arise here. payloadOf
// relies on that, because it calls toString() while building its own error; a mismatch here would
// recurse.
std::string Value::toString() const {
    auto list = [](const std::vector<Value>& values) {
        std::string out;
        // The separator goes before each value but the first, so 120 and 30 join to "120, 30".
        // Nested lists and calls recurse through toString().
        for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i].toString();
        return out;
    };
    switch (type()) {
    case Type::String: return "\"" + asString() + "\"";
    case Type::Int: return zq::utils::format("{}", asInt());
    case Type::Float: return zq::utils::format("{}", asFloat());
    case Type::Bool: return asBool() ? "true" : "false";
    case Type::Block: return "{...}";
    case Type::Complex: return "(" + list(asComplex().values) + ")";
    case Type::FuncCall: return asFuncCall().name + "(" + list(asFuncCall().args) + ")";
    }
    return {};
}

const Value& ComplexValue::operator[](std::size_t index) const {
    // The index is unsigned, so a negative number passed in turns into a huge one and is refused
    // as well.
    if (index >= values.size())
        throwWendelException("Index {} is past the end of a list of {} values", index, values.size());
    return values[index];
}

vec2 valueToVec2(const Value& value) {
    // The order matters: kind, then length, then elements. Each test guards the next, so a wrong
    // value gets this message and not one from asComplex() or the index check. Values after the
    // second are ignored.
    if (!value.is(Value::Type::Complex) || value.asComplex().length() < 2 || !value.asComplex()[0].isNumber() ||
        !value.asComplex()[1].isNumber())
        throwWendelException("Expected two numbers, found the {} value {}", valueTypeName(value.type()),
                             value.toString());
    return makeVec2(valueToFloat(value.asComplex()[0]), valueToFloat(value.asComplex()[1]));
}

float valueToFloat(const Value& value) {
    // Exact up to 2^24; beyond that the nearest float is taken, so 16777217 becomes 16777216.
    if (value.is(Value::Type::Int)) return static_cast<float>(value.asInt());
    if (value.is(Value::Type::Float)) return value.asFloat();
    throwWendelException("Expected a number, found the {} value {}", valueTypeName(value.type()), value.toString());
}

// A single NaN component is enough to make the vector count as undefined.
bool vec2Defined(const vec2& v) { return !std::isnan(v.x) && !std::isnan(v.y); }

vec2 makeVec2(float x, float y) {
    vec2 v;
    v.x = x;
    v.y = y;
    return v;
}

// ---------------------------------------------------------------------------
// Conversion of the syntax tree. Right-recursive lists (documents, bodies,
// value lists, argument lists, dotted names) are walked in loops; only
// nesting recurses, and the parser bounds it.

namespace {

// Converts one tree, top down, with a method for each kind of node. The lists in the grammar end
// in a rule of their own or in a last element, and each loop tests for the one its list uses.
class Builder {
public:
    // Keeps a view, so the file name must outlive the builder.
    explicit Builder(std::string_view fileName) : fileName_(fileName) {}

    ConfigPtr document(const SyntaxTree* node) {
        ConfigPtr config;
        // The rest of the document is the last child, and rule 3 ends it. The Config is made on
        // the first item, so a document that starts with rule 3 gives null.
        for (; node->rule != 3; node = child(node, node->children.size() - 1)) {
            if (!config) config = std::make_shared<Config>();
            switch (node->rule) {
            case 0: config->imports.push_back(stringText(child(node, 0))); break;
            case 1: config->widgets.push_back(subWidget(child(node, 0))); break;
            case 2: config->widgetTypes.push_back(widgetType(child(node, 0))); break;
            }
        }
        return config;
    }

private:
    // A child index out of range throws through at() instead of reading past the vector. The
    // pointer does not own the node, so the tree must stay alive during the walk.
    static const SyntaxTree* child(const SyntaxTree* node, std::size_t i) { return node->children.at(i).get(); }

    WidgetTypeSpecPtr widgetType(const SyntaxTree* node) {
        auto type = std::make_shared<WidgetTypeSpec>();
        type->name = child(node, 0)->text;
        // Rule 9 ends the body, rule 8 is an assignment and the rest are sub-widgets. Both go into
        // one list, which keeps their order relative to each other; body() splits them and loses
        // it.
        for (const SyntaxTree* body = child(node, 1); body->rule != 9; body = child(body, 1)) {
            WidgetTypeSpec::Item item;
            if (body->rule == 8) {
                item.type = WidgetTypeSpec::Item::Type::PropAssign;
                item.prop = assignment(child(body, 0));
            } else {
                item.type = WidgetTypeSpec::Item::Type::SubWidget;
                item.widget = subWidget(child(body, 0));
            }
            type->items.push_back(std::move(item));
        }
        return type;
    }

    WidgetSpecPtr subWidget(const SyntaxTree* node) {
        auto spec = std::make_shared<WidgetSpec>();
        const SyntaxTree* attrs = child(node, 0);
        // The token includes its bracket at either end, and both are cut off.
        if (attrs->rule == 25) spec->layoutAttribs = attrs->text.substr(1, attrs->text.size() - 2);
        // Rule 10 is the form with "new": the type sits at child 1 and moves the name to child 2.
        // The body is the last child in both forms.
        if (node->rule == 10) {
            spec->typeName = child(node, 1)->text;
            spec->name = subWidgetName(child(node, 2));
            spec->createsWidget = true;
        } else {
            spec->name = subWidgetName(child(node, 1));
        }
        const SyntaxTree* bodyNode = child(node, node->children.size() - 1);
        // Rule 17 has a main body followed by a chain of extra ones. With rule 18 the node is
        // itself the first link of that chain, so it is passed whole. Other rules leave the widget
        // without a body.
        switch (bodyNode->rule) {
        case 17:
            body(child(bodyNode, 0), spec->props, spec->children);
            extraBodies(child(bodyNode, 1), *spec);
            break;
        case 18: extraBodies(bodyNode, *spec); break;
        }
        return spec;
    }

    // Rules 12-16: a name, ".name", or nothing.
    static std::string subWidgetName(const SyntaxTree* node) {
        // The token holds the bare name, so the dot is put back for the two dotted rules.
        switch (node->rule) {
        case 12:
        case 15: return child(node, 0)->text;
        case 13:
        case 16: return "." + child(node, 0)->text;
        }
        return {};
    }

    // A chain of "@name { body }" (rules 18 and 20 have the same shape).
    void extraBodies(const SyntaxTree* node, WidgetSpec& spec) {
        for (; node->rule == 18 || node->rule == 20; node = child(node, 2)) {
            ExtraBody& extra = spec.extraBodies[propertyName(child(node, 0))];
            // Clears what an earlier body of the same name left; body() appends, so without this
            // the two would be merged.
            extra = ExtraBody();
            body(child(node, 1), extra.props, extra.children);
        }
    }

    void body(const SyntaxTree* node, PropAssignList& props, WidgetSpecList& children) {
        // Rule 24 ends the body and rule 22 is a sub-widget. Appends to the lists it is given and
        // does not clear them.
        for (; node->rule != 24; node = child(node, 1)) {
            if (node->rule == 22)
                children.push_back(subWidget(child(node, 0)));
            else
                props.push_back(assignment(child(node, 0)));
        }
    }

    PropAssign assignment(const SyntaxTree* node) {
        // The first identifier of the name: one line of ASCII, so it starts
        // its length before the position after it.
        const SyntaxTree* first = child(child(node, 0), 0);
        // A first identifier "size" with column 9 after it starts at 5. For a dotted name the
        // first part is used, since a later one would point into the middle of the name.
        return PropAssign{propertyName(child(node, 0)), propertyValue(child(node, 1)), std::string(fileName_),
                          first->line, first->column - std::int32_t(first->text.size())};
    }

    Value propertyValue(const SyntaxTree* node) {
        switch (node->rule) {
        // One value stays as it is. An assignment with no value (rule 30) gives the default Value,
        // which reads as an empty string.
        case 28: return simpleValue(child(node, 0));
        case 29: return Value::ofBlock(block(child(node, 0)));
        case 30: return Value();
        }
        auto list = std::make_shared<ComplexValue>();
        // Each node has a value and then the rest, and rule 32 marks the last value. It still
        // carries one, so the test comes after the push.
        for (const SyntaxTree* spec = child(node, 0);; spec = child(spec, 1)) {
            list->values.push_back(simpleValue(child(spec, 0)));
            if (spec->rule == 32) break;
        }
        return Value::ofComplex(std::move(list));
    }

    PropAssignList block(const SyntaxTree* node) {
        PropAssignList list;
        for (; node->rule != 39; node = child(node, 1)) list.push_back(assignment(child(node, 0)));
        return list;
    }

    // A plain argument (rule 34) becomes one value. An argument x with its own list 1, 2 becomes
    // the pair (x, (1, 2)); the inner part is a list even when it holds a single value.
    std::vector<Value> argumentList(const SyntaxTree* node) {
        std::vector<Value> args;
        for (;; node = child(node, 1)) {
            const SyntaxTree* arg = child(node, 0);
            if (arg->rule == 34) {
                args.push_back(simpleValue(child(arg, 0)));
            } else {
                auto inner = std::make_shared<ComplexValue>(argumentList(child(arg, 1)));
                auto pair = std::make_shared<ComplexValue>(
                    std::vector<Value>{simpleValue(child(arg, 0)), Value::ofComplex(std::move(inner))});
                args.push_back(Value::ofComplex(std::move(pair)));
            }
            // The last node carries an argument too, so it is tested after reading; the result
            // therefore has at least one value.
            if (node->rule == 36) break;
        }
        return args;
    }

    Value simpleValue(const SyntaxTree* node) {
        switch (node->rule) {
        case 40: return Value::ofBool(true);
        case 41: return Value::ofBool(false);
        // A bare name becomes a String just like quoted text, so readers of the value cannot tell
        // the two apart.
        case 42: return Value::ofString(propertyName(child(node, 0)));
        case 43: return Value::ofInt(number<std::int32_t>(child(node, 0)));
        case 44: return Value::ofFloat(floatNumber(child(node, 0)));
        case 45: {
            auto call = std::make_shared<FuncCallValue>();
            call->name = child(node, 0)->text;
            call->args = argumentList(child(node, 1));
            return Value::ofFuncCall(std::move(call));
        }
        }
        return Value::ofString(stringText(child(node, 0)));
    }

    static std::string propertyName(const SyntaxTree* node) {
        std::string name = child(node, 0)->text;
        // For a.b.c the text starts as "a", and each rule 47 node adds the first identifier of the
        // node after it: ".b", then ".c".
        for (; node->rule == 47; node = child(node, 1)) name += "." + child(child(node, 1), 0)->text;
        return name;
    }

    // Cuts the quote at each end; what stands between is kept as written, with no escapes
    // resolved.
    static std::string stringText(const SyntaxTree* node) { return node->text.substr(1, node->text.size() - 2); }

    // The token's text through the foundation conversion; its error becomes
    // a ParserException at the number (a number token is one line of ASCII,
    // so it starts its length before the position after it).
    template <typename T>
    T number(const SyntaxTree* node, std::string_view text) const {
        try {
            // The text may be just a part of the token, as floatNumber passes it; the position in
            // the error comes from the whole token either way.
            return zq::utils::to<T>(text);
        } catch (const zq::utils::ConvException& e) {
            auto column = node->column - std::int32_t(node->text.size());
            throw ParserException(std::string(fileName_), node->line, column, e.message());
        }
    }
    template <typename T>
    T number(const SyntaxTree* node) const {
        // Hands over the whole token, so an underscore in an integer is an error, whereas
        // floatNumber stops at it.
        return number<T>(node, node->text);
    }

    // Optional sign, digits, point, digits; reading stops at any other
    // character (an underscore).
    float floatNumber(const SyntaxTree* node) const {
        const std::string& t = node->text;
        // Starts after a minus sign, which would otherwise end the scan at once. "1.5_2" is read
        // as 1.5, and a second point ends the number too.
        std::size_t end = t.empty() || t[0] != '-' ? 0 : 1;
        bool point = false;
        for (; end < t.size(); ++end) {
            if (t[end] == '.' && !point)
                point = true;
            else if (t[end] < '0' || t[end] > '9')
                break;
        }
        std::string prefix = t.substr(0, end);
        std::size_t digits = prefix.empty() || prefix[0] != '-' ? 0 : 1;
        if (digits < prefix.size() && prefix[digits] == '.') prefix.insert(digits, "0"); // "-.5" as "-0.5"
        return number<float>(node, prefix);
    }

    std::string_view fileName_;
};

} // namespace

ConfigPtr buildConfig(const SyntaxTree& document, std::string_view fileName) {
    return Builder(fileName).document(&document);
}

ConfigPtr parseConfig(std::string_view text, std::string_view fileName) {
    // The local pointer keeps the tree alive while the builder follows raw pointers into it. No
    // tree means no config.
    std::shared_ptr<SyntaxTree> tree = parseGuiText(text, fileName);
    return tree ? buildConfig(*tree, fileName) : nullptr;
}

ConfigPtr parseConfig(zq::image::InputStream& stream, std::string_view fileName) {
    // The text below is a view of these bytes, so they have to stay in scope until parsing
    // returns.
    std::vector<std::uint8_t> bytes = stream.readAll();
    return parseConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fileName);
}

WidgetBody parseWidgetBody(std::string_view text) {
    // The wrapper lets a bare body pass as a document with one widget. Columns on the first line
    // count its two characters, so they lie 2 higher than in the text given.
    std::string wrapped = "x{";
    wrapped += text;
    wrapped += "}";
    ConfigPtr config = parseConfig(wrapped, "");
    WidgetBody result;
    if (config && !config->widgets.empty()) {
        // The lists are copied out because the config goes away on return; the child widgets are
        // shared pointers and live on in the result.
        result.props = config->widgets[0]->props;
        result.children = config->widgets[0]->children;
    }
    return result;
}

} // namespace zq::wendel

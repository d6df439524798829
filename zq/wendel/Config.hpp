#pragma once
// The in-memory form of a GUI config document: widget items, custom widget
// types, property assignments and their values, built from the syntax tree
// of the config parser; and the entry points that parse a whole document or
// the body snippet a widget applies to itself.
//
// Widget items, widget types, lists and calls are shared by reference
// (std::shared_ptr); property assignments and values are copied by value.
// Texts hold the exact source characters; lists keep the order of the source.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zq/image/FileSystem.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"

namespace zq::wendel {

using vec2 = zq::numra::core::vec2;

class SyntaxTree;
class ComplexValue;
struct FuncCallValue;
struct PropAssign;
struct WidgetSpec;
struct WidgetTypeSpec;
struct Config;

using WidgetSpecPtr = std::shared_ptr<WidgetSpec>;
using WidgetTypeSpecPtr = std::shared_ptr<WidgetTypeSpec>;
using ConfigPtr = std::shared_ptr<Config>;
using PropAssignList = std::vector<PropAssign>;
using WidgetSpecList = std::vector<WidgetSpecPtr>;

// A tagged value, copied by value. The kind always matches the payload; the
// accessors check the kind and throw WendelException on a mismatch, so a
// wrong-kind value is never read as another kind's payload.
struct Value {
    enum class Type : std::uint8_t { String = 0, Int = 1, Float = 2, Bool = 3, Block = 4, Complex = 5, FuncCall = 6 };

    // The initial value: kind String with the empty text.
    Value() = default;

    static Value ofString(std::string text);
    static Value ofInt(std::int32_t number);
    static Value ofFloat(float number);
    static Value ofBool(bool flag);
    static Value ofBlock(std::vector<PropAssign> block);
    static Value ofComplex(std::shared_ptr<ComplexValue> list);
    static Value ofFuncCall(std::shared_ptr<FuncCallValue> call);

    Type type() const { return static_cast<Type>(payload_.index()); }
    bool is(Type t) const { return type() == t; }
    // An Int or a Float.
    bool isNumber() const { return is(Type::Int) || is(Type::Float); }

    const std::string& asString() const;
    std::int32_t asInt() const;
    float asFloat() const;
    bool asBool() const;
    const std::vector<PropAssign>& asBlock() const;
    const ComplexValue& asComplex() const;
    const FuncCallValue& asFuncCall() const;
    const std::shared_ptr<ComplexValue>& complexPtr() const;
    const std::shared_ptr<FuncCallValue>& funcCallPtr() const;

    // A short readable form for messages: texts quoted, lists in
    // parentheses, "{...}" for a block, "name(args)" for a call.
    std::string toString() const;

private:
    // The alternatives are in Type order, so the index is the kind.
    // A block is held by reference (PropAssign is not complete here, and
    // copies of a value may share its immutable block).
    using Payload = std::variant<std::string, std::int32_t, float, bool, std::shared_ptr<const std::vector<PropAssign>>,
                                 std::shared_ptr<ComplexValue>, std::shared_ptr<FuncCallValue>>;
    explicit Value(Payload payload);

    Payload payload_;
};

// name = value; the name is the property path, identifiers joined by
// single dots without blanks.
// The file, line and column where the name starts serve error messages of
// the readers of the value.
struct PropAssign {
    std::string name;
    Value value;
    std::string file = {};
    std::int32_t line = 0;
    std::int32_t column = 0;
};

// The name of a value kind in messages: "string", "int", "float", ...
const char* valueTypeName(Value::Type type);

// A list of two or more values (a size "120 30;", a function argument with
// its own argument list).
class ComplexValue {
public:
    ComplexValue() = default;
    explicit ComplexValue(std::vector<Value> values) : values(std::move(values)) {}

    std::size_t length() const { return values.size(); }
    // The value at a position below the length; a position past the end
    // throws WendelException.
    const Value& operator[](std::size_t index) const;

    std::vector<Value> values;
};

// name(arg, ...): colour functions, and the "sub"/"prop" calls of custom
// widget definitions.
struct FuncCallValue {
    std::string name;
    std::vector<Value> args;
};

// The assignments and sub-widgets of a body in braces.
struct WidgetBody {
    PropAssignList props;
    WidgetSpecList children;
};
// An "@name { ... }" body, addressed to the sub-widget `name`.
using ExtraBody = WidgetBody;

// One widget item of a document or a body.
struct WidgetSpec {
    std::string name;           // empty when omitted; begins with "." when written so
    std::string typeName;       // the type after "new"; empty without "new"
    bool createsWidget = false; // written with "new"
    std::string layoutAttribs;  // the text between the layout-attribute brackets
    PropAssignList props;
    WidgetSpecList children;
    // Sub-widget name to its extra body; a later body of one name replaces an earlier one.
    std::map<std::string, ExtraBody> extraBodies;
};

// One custom widget type ("widget Name { ... }").
struct WidgetTypeSpec {
    struct Item {
        enum class Type : std::uint8_t { PropAssign = 0, SubWidget = 1 };
        Type type = Type::PropAssign;
        PropAssign prop;      // set for Type::PropAssign
        WidgetSpecPtr widget; // set for Type::SubWidget
    };

    std::string name;
    std::vector<Item> items; // in source order
    // Kept for symmetry with WidgetSpec; the extra bodies after a type
    // definition are accepted by the grammar but not stored.
    std::map<std::string, ExtraBody> extraBodies;
};

// One document, or after loading the root document with the widgets and
// widget types of every file it imports appended.
struct Config {
    WidgetSpecList widgets;
    std::vector<WidgetTypeSpecPtr> widgetTypes;
    std::vector<std::string> imports; // as written between the quotes
};

// Parses a whole document under a file name (used in error messages).
// Returns null when the text starts with a non-ASCII byte that is no
// byte-order mark, and when the document declares nothing. Syntax errors,
// invalid tokens, malformed UTF-8 and numbers that cannot be converted throw
// ParserException.
ConfigPtr parseConfig(std::string_view text, std::string_view fileName);
// The same over the whole content of a stream.
ConfigPtr parseConfig(zq::image::InputStream& stream, std::string_view fileName);

// Parses "x{" + text + "}" with an empty file name and returns the main
// body of the wrapper widget x. The empty text gives two empty lists.
WidgetBody parseWidgetBody(std::string_view text);

// Converts the syntax tree of a Document; null when it declares nothing. An
// integer that is not a 32-bit number (or has an "_") throws
// ParserException, its reason the conversion error "Could not convert ...",
// at the number's position in the named file.
ConfigPtr buildConfig(const SyntaxTree& document, std::string_view fileName = {});

// The first two elements of a list value as x and y (integers converted to
// the nearest float). Any other value throws WendelException naming it.
vec2 valueToVec2(const Value& value);
// An integer (to the nearest float) or a float. Any other value throws
// WendelException naming it.
float valueToFloat(const Value& value);
// True when neither component is NaN (an unset vec2 holds NaN in both).
bool vec2Defined(const vec2& v);
vec2 makeVec2(float x, float y);

} // namespace zq::wendel

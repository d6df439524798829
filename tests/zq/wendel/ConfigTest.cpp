// Config objects: value kinds and their checked readers, widget-body
// snippets, and the conversion errors of numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ConfigDump.hpp"
#include "tests/support/Thrown.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetConfig.hpp"

namespace {

using namespace zq::wendel;

// Builds a list without the parser, so a case can hold a list of zero or one value; config text
// with a single number gives a plain number instead.
Value list(std::vector<Value> values) { return Value::ofComplex(std::make_shared<ComplexValue>(std::move(values))); }

// The value of the first assignment of a one-widget document.
Value valueOf(const std::string& assignment) {
    // The assignment is wrapped in a widget w, so it ends up as the first property of the first
    // widget. The at(0) calls throw std::out_of_range when the text produced no property, which
    // ends the test instead of reading past a vector.
    ConfigPtr config = parseConfig("w { " + assignment + " }", "v.cfg");
    return config->widgets.at(0)->props.at(0).value;
}

TEST(ConfigValue, InitialValueIsTheEmptyText) {
    Value v;
    EXPECT_EQ(v.type(), Value::Type::String);
    EXPECT_EQ(v.asString(), "");
}

TEST(ConfigValue, ReadersCheckTheKind) {
    struct Case {
        Value value;
        Value::Type type;
        std::string text;
    };
    // The expected texts fix the printed form as well as the kind: strings keep their quotes even
    // inside a list, floats show two decimals, and a block is shortened to {...} whatever it
    // holds.
    const Case cases[] = {
        {Value::ofString("a"), Value::Type::String, "\"a\""},
        {Value::ofInt(-3), Value::Type::Int, "-3"},
        {Value::ofFloat(0.5f), Value::Type::Float, "0.50"},
        {Value::ofBool(true), Value::Type::Bool, "true"},
        {Value::ofBlock({PropAssign{"x", Value::ofInt(1)}}), Value::Type::Block, "{...}"},
        {list({Value::ofInt(1), Value::ofString("b")}), Value::Type::Complex, "(1, \"b\")"},
        {Value::ofFuncCall(std::make_shared<FuncCallValue>(FuncCallValue{"rgb", {Value::ofInt(1)}})),
         Value::Type::FuncCall, "rgb(1)"},
    };
    // The position in this array must equal the numeric value of the matching Value::Type, because
    // the loop below picks the one reader that may succeed by comparing the index with
    // int(c.type). A new kind needs its reader at that same index and a higher loop bound.
    const std::function<void(const Value&)> readers[] = {
        [](const Value& v) { v.asString(); },   [](const Value& v) { v.asInt(); },
        [](const Value& v) { v.asFloat(); },    [](const Value& v) { v.asBool(); },
        [](const Value& v) { v.asBlock(); },    [](const Value& v) { v.asComplex(); },
        [](const Value& v) { v.asFuncCall(); },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type(), c.type);
        EXPECT_EQ(c.value.toString(), c.text);
        // Every value goes through all seven readers, so one call passes and six throw. Nothing is
        // converted on the way: even an int read by asFloat is an error.
        for (int kind = 0; kind < 7; ++kind) {
            if (kind == int(c.type)) {
                EXPECT_NO_THROW(readers[kind](c.value));
            } else {
                EXPECT_THROW(readers[kind](c.value), WendelException) << c.text << " read as kind " << kind;
            }
        }
    }
    EXPECT_EQ(zq::test::thrownMessage([] { Value::ofString("x").asInt(); }),
              "Expected a int value, found the string value \"x\"");
}

TEST(ConfigValue, VectorsAndFloatsAreReadOnlyFromNumbers) {
    struct Case {
        Value value;
        bool valid;
        float x, y;
    };
    // Both ints and floats count as components, but bools and strings do not. Components after the
    // second are ignored, so (1, 2, 3) reads as 1 and 2, while a shorter list is an error.
    // 16777217 is 2^24 + 1, which a float cannot hold, so it is rounded to 16777216.
    const Case vectors[] = {
        {list({Value::ofInt(10), Value::ofInt(20)}), true, 10, 20},
        {list({Value::ofFloat(1.5f), Value::ofInt(-2)}), true, 1.5f, -2},
        {list({Value::ofInt(1), Value::ofInt(2), Value::ofInt(3)}), true, 1, 2},
        {list({Value::ofInt(16777217), Value::ofInt(0)}), true, 16777216.0f, 0},
        {Value::ofInt(5), false, 0, 0},
        {Value::ofFloat(5), false, 0, 0},
        {Value::ofString("5 5"), false, 0, 0},
        {list({Value::ofInt(1), Value::ofString("x")}), false, 0, 0},
        {list({Value::ofBool(true), Value::ofInt(1)}), false, 0, 0},
        {list({}), false, 0, 0},
        {list({Value::ofInt(1)}), false, 0, 0},
    };
    for (const Case& c : vectors) {
        if (c.valid) {
            vec2 v = valueToVec2(c.value);
            EXPECT_EQ(v.x, c.x) << c.value.toString();
            EXPECT_EQ(v.y, c.y) << c.value.toString();
        } else {
            EXPECT_THROW(valueToVec2(c.value), WendelException) << c.value.toString();
        }
    }
    // Unlike asFloat, valueToFloat also takes an int and converts it.
    EXPECT_EQ(valueToFloat(Value::ofInt(-7)), -7.0f);
    EXPECT_EQ(valueToFloat(Value::ofFloat(0.25f)), 0.25f);
    for (const Value& v : {Value::ofString("1"), Value::ofBool(false), list({Value::ofInt(1), Value::ofInt(2)})})
        EXPECT_THROW(valueToFloat(v), WendelException) << v.toString();
    EXPECT_EQ(zq::test::thrownMessage([] { valueToFloat(Value::ofString("1")); }),
              "Expected a number, found the string value \"1\"");

    // From config text: a size written as one number is reported, not misread.
    EXPECT_EQ(valueToVec2(valueOf("s = 10 20;")).y, 20.0f);
    // A single number is parsed as a plain int and not as a list of one, so it has no second
    // component to read.
    EXPECT_THROW(valueToVec2(valueOf("s = 10;")), WendelException);
}

TEST(ConfigValue, ListIndexPastTheEndThrows) {
    // The value stays in a named local so that the list is kept alive while c is in use.
    Value v = valueOf("s = 1 2;");
    const ComplexValue& c = v.asComplex();
    EXPECT_EQ(c.length(), 2u);
    EXPECT_EQ(c[1].asInt(), 2);
    // Index 2 equals the length, the first index that is out of range, so an off-by-one in the
    // bounds check would show here.
    EXPECT_EQ(zq::test::thrownMessage([&] { c[2]; }), "Index 2 is past the end of a list of 2 values");
}

TEST(ConfigValue, Vec2Helpers) {
    // A default vec2 counts as undefined, and one NaN component is enough to make a vector
    // undefined. The point (0, 0) is an ordinary defined value, so callers must not use zero to
    // mean unset.
    EXPECT_FALSE(vec2Defined(vec2{}));
    EXPECT_TRUE(vec2Defined(makeVec2(0, 0)));
    EXPECT_FALSE(vec2Defined(makeVec2(std::numeric_limits<float>::quiet_NaN(), 1)));
    EXPECT_FALSE(vec2Defined(makeVec2(1, std::numeric_limits<float>::quiet_NaN())));
    vec2 v = makeVec2(3, 4);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 4.0f);
}

TEST(ConfigValue, AssignmentsKnowWhereTheirNameStarts) {
    // Lines and columns count from 1. The tab before a moves the name to column 5, so it takes up
    // four columns, while the two spaces before b.c put that name at column 3.
    ConfigPtr config = parseConfig("w {\n\ta = 1;\n  b.c = x; }", "pos.cfg");
    const PropAssignList& props = config->widgets.at(0)->props;
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].file, "pos.cfg");
    EXPECT_EQ(props[0].line, 2);
    EXPECT_EQ(props[0].column, 5);
    EXPECT_EQ(props[1].name, "b.c");
    EXPECT_EQ(props[1].line, 3);
    EXPECT_EQ(props[1].column, 3);
}

TEST(ConfigNumbers, ConversionErrorsArePositioned) {
    struct Case {
        std::string text;
        std::int32_t line, column;
        std::string reason;
    };
    // The position is that of the number itself, not of its assignment: in the first case the name
    // is at column 5 and the literal at 9. In the second, the minus sign belongs to the number, so
    // column 8 is the sign. The last text is 1 followed by 40 zeros, above the largest float of
    // about 3.4e38.
    const Case cases[] = {
        {"w { a = 1_000; }", 1, 9, "Could not convert '1_000' of type string to int32"},
        {"w {\n b = 1 -2147483649; }", 2, 8, "Could not convert '-2147483649' of type string to int32"},
        {"w { c = f(99999999999); }", 1, 11, "Could not convert '99999999999' of type string to int32"},
        {"w { d = 1" + std::string(40, '0') + ".5; }", 1, 9,
         "Could not convert '1" + std::string(40, '0') + ".5' of type string to float"},
    };
    for (const Case& c : cases) {
        // A try block is used in place of EXPECT_THROW because the position and reason of the
        // exception are checked too.
        try {
            parseConfig(c.text, "n.cfg");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ParserException& e) {
            EXPECT_EQ(e.fileName(), "n.cfg");
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.column(), c.column) << c.text;
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
    // The lowest int32 is accepted only because sign and digits are converted together; 2147483648
    // without its sign would not fit.
    EXPECT_EQ(valueOf("i = -2147483648;").asInt(), -2147483648);
    // An underscore ends the conversion of a float, so 1_0.5 reads as 1, whereas the integer 1_000
    // above is an error.
    EXPECT_EQ(valueOf("f = 1_0.5;").asFloat(), 1.0f);
    EXPECT_EQ(valueOf("f = -0.25;").asFloat(), -0.25f);
}

TEST(ConfigWidgetBody, SnippetsAreReadAsTheBodyOfAWrapper) {
    // An empty snippet gives a body with empty lists, unlike parseConfig, which returns null for
    // empty text.
    WidgetBody empty = parseWidgetBody("");
    EXPECT_TRUE(empty.props.empty());
    EXPECT_TRUE(empty.children.empty());

    // Entries are split by kind: the assignment goes to props, while b and the Label become
    // children in source order. The assignment to t belongs to the Label, so props holds one
    // entry.
    WidgetBody body = parseWidgetBody("a = 1; b; new Label l { t = \"x\"; }");
    ASSERT_EQ(body.props.size(), 1u);
    EXPECT_EQ(body.props[0].name, "a");
    EXPECT_EQ(body.props[0].file, "");
    ASSERT_EQ(body.children.size(), 2u);
    EXPECT_EQ(body.children[0]->name, "b");
    EXPECT_EQ(body.children[1]->typeName, "Label");

    // An unmatched "}" ends the body early; what follows is dropped.
    body = parseWidgetBody("a = 1; } y { b = 2; ");
    ASSERT_EQ(body.props.size(), 1u);
    EXPECT_EQ(body.props[0].name, "a");

    // Errors have an empty file name, and first-line columns count the two
    // characters of the wrapper.
    ::testing::internal::CaptureStderr();
    try {
        parseWidgetBody("a = ;");
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        // The equals sign is the third character of the snippet, and the two wrapper characters
        // make that column 5. Comparing rfind from position 0 with 0 checks only the start of the
        // message.
        EXPECT_EQ(e.message().rfind("(1:5): found \"=\"", 0), 0u) << e.message();
    }
    ::testing::internal::GetCapturedStderr();
}

TEST(ConfigBuild, DocumentsThatDeclareNothingGiveNoConfig) {
    // The result is null, not an empty config, so callers have to test the pointer before using
    // it. In the last text the leading non-ASCII letter keeps even the following w from being
    // declared.
    for (const char* text : {"", "   ", "// c", "/* c */ /+ d +/", "\xef\xbb\xbf", "\xc3\xa9 w;"})
        EXPECT_EQ(parseConfig(text, "x.cfg"), nullptr) << text;
    ConfigPtr config = parseConfig("import \"a.cfg\"", "x.cfg");
    // An import alone is enough to get a config object, even with no widgets in it.
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->widgets.empty());
    ASSERT_EQ(config->imports.size(), 1u);
    EXPECT_EQ(config->imports[0], "a.cfg");
}

TEST(ConfigBuild, WidgetTypeItemsKeepSourceOrderAndTheirKinds) {
    // Properties and sub-widgets share one list, so their relative order in the source survives.
    ConfigPtr config = parseConfig("widget T { a = 1; [fill] new L l; x; b = 2; } @e { c = 3; }", "t.cfg");
    ASSERT_EQ(config->widgetTypes.size(), 1u);
    const WidgetTypeSpec& t = *config->widgetTypes[0];
    EXPECT_EQ(t.name, "T");
    ASSERT_EQ(t.items.size(), 4u);
    using Kind = WidgetTypeSpec::Item::Type;
    // An item carries both a prop and a widget member; its type tells which of the two to read.
    EXPECT_EQ(t.items[0].type, Kind::PropAssign);
    EXPECT_EQ(t.items[0].prop.name, "a");
    EXPECT_EQ(t.items[1].type, Kind::SubWidget);
    EXPECT_EQ(t.items[1].widget->layoutAttribs, "fill");
    EXPECT_TRUE(t.items[1].widget->createsWidget);
    EXPECT_EQ(t.items[2].widget->name, "x");
    // Only an entry written with new creates a widget; the bare x refers to a name.
    EXPECT_FALSE(t.items[2].widget->createsWidget);
    EXPECT_EQ(t.items[3].prop.value.asInt(), 2);
    // The assignment inside the @e body shows up neither here nor among the four items.
    EXPECT_TRUE(t.extraBodies.empty());
}

} // namespace

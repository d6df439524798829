/*
 * Checks how properties are read, written, converted and bound, from config text as well as from
 * code. Most tests hand a short body to the fixture's probe(), which wraps it in a widget
 * definition, starts the gui with it and returns the finished widget; they then look at its fields
 * or compare the whole text of the exception. Others call the property functions directly on a
 * widget built in code. The gui is shared, so tests that load several configs call resetGui()
 * between them. The layout registry is shared too and has to be filled before layouts can be
 * named.
 */
#include "zq/wendel/Property.hpp"

#include <cstdint>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/GuiTestSupport.hpp"
#include "zq/utils/Conv.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetProp.hpp"

namespace zq::wendel {
namespace {

using test::GuiTest;
using test::Probe;
using zq::test::thrownMessage;

// Holds the config in a member, so it stays alive while a test works with the widgets built from
// it. The next probe() call replaces it, and the tests fetch a new reference after each
// resetGui().
class PropertyTest : public GuiTest {
protected:
    // The probe "p" configured by the body text.
    Probe& probe(std::string_view body) {
        // The body begins on the first line of the text, which is why most expected messages say
        // test.cfg(1). Line breaks inside a body count on from there.
        cfg = config("new Probe p { " + std::string(body) + " }");
        testing::internal::CaptureStdout();
        try {
            gui().begin(cfg);
        } catch (...) {
            // GoogleTest allows one stdout capture at a time, so it has to be ended before the
            // exception leaves. Otherwise the next probe() in the same process would abort when it
            // starts its own.
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
        // The cast to a reference throws std::bad_cast if the widget found is not a Probe.
        return dynamic_cast<Probe&>(*gui().treeRoot()->findWidget("p"));
    }
    ConfigPtr cfg;
};

TEST_F(PropertyTest, PathAccessReadsAndWritesUnderTheNamePath) {
    cfg = config("new Probe main { new Probe frame; }");
    testing::internal::CaptureStdout();
    gui().begin(cfg);
    testing::internal::GetCapturedStdout();
    // With main pushed, "frame.closeClicked" means main.frame. The leading dot in ".main.text"
    // starts at the root instead, whatever has been pushed, and after pop() the plain "main.text"
    // reaches the same widget.
    gui().push("main");
    EXPECT_TRUE(gui().getProperty<bool>("frame.closeClicked"));
    gui().setProperty<bool>("frame.flag", true);
    gui().setProperty<std::string>(".main.text", "top");
    gui().pop();
    auto& frame = dynamic_cast<Probe&>(*gui().treeRoot()->findWidget("main.frame"));
    EXPECT_TRUE(frame.flag);
    EXPECT_EQ(gui().getProperty<std::string>("main.text"), "top");
}

TEST_F(PropertyTest, PathAccessErrorsNameWhatIsWrong) {
    cfg = config("new Probe main { new Probe frame; }");
    testing::internal::CaptureStdout();
    gui().begin(cfg);
    testing::internal::GetCapturedStdout();
    // The path is resolved relative to namePath. The flag wendel tells which exception type is
    // expected: a missing widget gives a WendelException, while a bad property name, a wrong type
    // or a write to a read-only property gives the base Exception.
    struct Case {
        std::string namePath, path;
        std::function<void(std::string_view)> access;
        std::string message;
        bool wendel; // a WendelException, else the base Exception
    };
    // Each lambda fixes the value type and the direction of the access, so that getters and
    // setters fit into the same table column.
    auto getBool = [](std::string_view p) { gui().getProperty<bool>(p); };
    auto getInt = [](std::string_view p) { gui().getProperty<std::int32_t>(p); };
    auto setBool = [](std::string_view p) { gui().setProperty<bool>(p, false); };
    const Case cases[] = {
        {"", "x", getBool, "'x' is not a valid property", false},
        {"", "x", setBool, "'x' is not a valid property", false},
        {"main", "nope.flag", getBool, "getProperty: could not locate widget 'main.nope'", true},
        {"main", "nope.flag", setBool, "getProperty: could not locate widget 'main.nope'", true},
        {"main", "frame.nothing", getBool, "Unable to find property 'nothing' in a tests.Probe.Probe", false},
        {"main", "frame.closeClicked", getInt, "Proprty 'closeClicked' is a bool, not a int32", false},
        {"main", "frame.closeClicked", setBool, "Proprty 'closeClicked' is read-only", false},
        {"", "main.frame.i32", getBool, "Proprty 'i32' is a int32, not a bool", false},
    };
    for (const Case& c : cases) {
        // A fresh gui for each case drops the name path pushed by the one before.
        resetGui();
        gui().begin(cfg);
        if (!c.namePath.empty()) gui().push(c.namePath);
        try {
            c.access(c.path);
            // Reached only if the access did not throw. The failure is non-fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "nothing thrown for " << c.path;
        } catch (const zq::core::Exception& e) {
            EXPECT_EQ(e.message(), c.message) << c.path;
            // Both exception types arrive through the base reference, so the type name is what
            // tells them apart.
            EXPECT_STREQ(e.typeName(),
                         c.wendel ? "zq.wendel.WendelException.WendelException" : "zq.core.Exception.Exception")
                << c.path;
        }
    }
}

TEST_F(PropertyTest, ConfigValuesAreConvertedToThePropertyType) {
    // Each body assigns a value whose written form often differs from the property's type. Floats
    // going into integers are rounded with halves away from zero, so 2.5 gives 3 and -2.5 gives
    // -3. Booleans accept any letter case and numbers, 2 being true. Floats turned into text get
    // two decimals. The label row ends up in the field text, because label is written through a
    // setter.
    struct Case {
        std::string body;
        std::function<bool(const Probe&)> holds;
    };
    // clang-format off
    const Case cases[] = {
        {"i32 = 5;",               [](const Probe& p) { return p.i32 == 5; }},
        {"i16 = 300;",             [](const Probe& p) { return p.i16 == 300; }},
        {"i32 = 2.5;",             [](const Probe& p) { return p.i32 == 3; }},
        {"i32 = -2.5;",            [](const Probe& p) { return p.i32 == -3; }},
        {"u8 = 255;",              [](const Probe& p) { return p.u8 == 255; }},
        {"i8 = \"-128\";",         [](const Probe& p) { return p.i8 == -128; }},
        {"i64 = -1;",              [](const Probe& p) { return p.i64 == -1; }},
        {"u32 = \"4294967295\";",  [](const Probe& p) { return p.u32 == 4294967295u; }},
        {"u64 = 7;",               [](const Probe& p) { return p.u64 == 7u; }},
        {"f64 = 1;",               [](const Probe& p) { return p.f64 == 1.0; }},
        {"f32 = \"0.25\";",        [](const Probe& p) { return p.f32 == 0.25f; }},
        {"flag = TRUE;",           [](const Probe& p) { return p.flag; }},
        {"flag = 2;",              [](const Probe& p) { return p.flag; }},
        {"i16 = true;",            [](const Probe& p) { return p.i16 == 1; }},
        {"text = 5;",              [](const Probe& p) { return p.text == "5"; }},
        {"text = 2.5;",            [](const Probe& p) { return p.text == "2.50"; }},
        {"text = false;",          [](const Probe& p) { return p.text == "false"; }},
        {"text = 3 4;",            [](const Probe& p) { return p.text == "[3.00, 4.00]"; }},
        {"text16 = \"h\xC3\xA9\";", [](const Probe& p) { return p.text16 == u"h\u00E9"; }},
        {"text32 = \"\xF0\x9F\x99\x82\";", [](const Probe& p) { return p.text32 == U"\U0001F642"; }},
        {"offset = 3 4.5;",        [](const Probe& p) { return p.offset == vec2(3.0f, 4.5f); }},
        {"size = 10 20;",          [](const Probe& p) { return p.userSize() == vec2(10.0f, 20.0f); }},
        {"label = named;",         [](const Probe& p) { return p.text == "named"; }},
    };
    // clang-format on
    for (const Case& c : cases) {
        resetGui();
        EXPECT_TRUE(c.holds(probe(c.body))) << c.body;
    }
}

TEST_F(PropertyTest, ValuesOutOfRangeOrUnreadableFailTheConversion) {
    // The limits are tested close to the edge: -129 is one below int8 and 65536 one above uint16.
    // A float is rounded before the range check, so -0.6 becomes -1, is refused for uint32, and
    // appears in the message as -1. The message quotes string values and leaves numbers bare.
    struct Case {
        std::string body, message;
    };
    const Case cases[] = {
        {"u8 = 300;", "Could not convert 300 of type int32 to uint8"},
        {"i8 = -129;", "Could not convert -129 of type int32 to int8"},
        {"u16 = \"65536\";", "Could not convert '65536' of type string to uint16"},
        // Negative numbers are checked for the wide unsigned types too.
        {"u32 = -1;", "Could not convert -1 of type int32 to uint32"},
        {"u64 = -1;", "Could not convert -1 of type int32 to uint64"},
        {"u32 = -0.6;", "Could not convert -1 of type float to uint32"},
        {"u64 = \"-5\";", "Could not convert '-5' of type string to uint64"},
        {"flag = maybe;", "Could not convert 'maybe' of type string to bool"},
        {"i32 = 3000000000.0;", "Could not convert 3e+09 of type float to int32"},
    };
    for (const Case& c : cases) {
        resetGui();
        try {
            probe(c.body);
            ADD_FAILURE() << "nothing thrown for " << c.body;
        } catch (const zq::utils::ConvException& e) {
            EXPECT_EQ(e.message(), c.message) << c.body;
        }
    }
}

TEST_F(PropertyTest, MalformedUtf8FailsTheWideTextConversions) {
    Probe p;
    // findProperty() fills both pointers: the record describes the property, and the owner is the
    // object it has to be applied to. They belong together and are passed on as a pair.
    const Property* record = nullptr;
    IPropertySupport* owner = nullptr;
    for (const char* name : {"text16", "text32"}) {
        ASSERT_TRUE(p.findProperty(name, record, owner));
        // Covers sequences that are cut short, an overlong form, an encoded surrogate and a byte
        // that never occurs in UTF-8. The last literal is split because the b would otherwise be
        // read as another hex digit of the escape.
        for (std::string_view bad : {"\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80",
                                     "a\xFF"
                                     "b"})
            EXPECT_THROW(setPropertyFromString(*record, *owner, bad), zq::utils::ConvException) << name;
    }
    // Looked up again because the loop left the record pointing at text32.
    ASSERT_TRUE(p.findProperty("text16", record, owner));
    EXPECT_TRUE(setPropertyFromString(*record, *owner, "\xF0\x9F\x99\x82"));
    EXPECT_EQ(p.text16, u"\U0001F642"); // a surrogate pair
}

TEST_F(PropertyTest, AVectorWrittenAsOneValueIsReportedWithThePropertyFileAndLine) {
    // The value in the message is described by its kind (int, float, list or block), and strings
    // are shown in quotes. A list must have exactly two entries and both must be numbers. The last
    // body puts size on its third line, which shows that the position is that of the property and
    // not of the widget.
    struct Case {
        std::string body, message;
    };
    const Case cases[] = {
        {"size = 100;", "test.cfg(1): property 'size' needs two numbers (x y), not the int value 100"},
        {"size = 1 2 3;", "test.cfg(1): property 'size' needs two numbers (x y), not the list value (1, 2, 3)"},
        {"size = wide tall;",
         "test.cfg(1): property 'size' needs two numbers (x y), not the list value (\"wide\", \"tall\")"},
        {"offset = a b;", "test.cfg(1): property 'offset' needs two numbers (x y), not the list value (\"a\", \"b\")"},
        {"size = { x = 1; }", "test.cfg(1): property 'size' needs two numbers (x y), not the block value {...}"},
        {"i32 = 1;\n\n  size = 2.5;", "test.cfg(3): property 'size' needs two numbers (x y), not the float value 2.50"},
    };
    for (const Case& c : cases) {
        resetGui();
        EXPECT_EQ(thrownMessage([&] { probe(c.body); }), c.message) << c.body;
    }
}

TEST_F(PropertyTest, AssignmentsThatCannotApplyAreReportedOrSkipped) {
    // An int to a vector property matches no setter: skipped without a message.
    testing::internal::CaptureStderr();
    // Neither the unusable value nor the unknown name stops the rest of the body: i32 is still
    // set. Only the unknown name leaves a report.
    Probe& p = probe("offset = 5; nope = 1; i32 = 4;");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no prop 'nope'\r\n");
    EXPECT_EQ(p.offset, vec2(0.0f, 0.0f));
    EXPECT_EQ(p.i32, 4);

    IWidget* target = p.getSub("");
    PropAssign offsetAsInt{"offset", Value::ofInt(5), "", 0, 0};
    // False means the assignment was not applied, both for a value of the wrong type and for a
    // name that does not exist, so the result alone does not tell the two apart.
    EXPECT_FALSE(handleWidgetPropAssign(p, target, offsetAsInt));
    PropAssign missing{"missing", Value::ofInt(5), "", 0, 0};
    // Captured only to keep the report about the missing name out of the test output; the text is
    // dropped.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(handleWidgetPropAssign(p, target, missing));
    testing::internal::GetCapturedStderr();

    // From here on the assignments are refused with an exception instead of being skipped: a
    // read-only property, an unknown shape name and a function call given to a number.
    resetGui();
    EXPECT_EQ(thrownMessage([&] { probe("closeClicked = false;"); }),
              "handleWidgetPropAssign: prop : 'closeClicked' is read only");
    resetGui();
    EXPECT_EQ(thrownMessage([&] { probe("shape = Circle;"); }),
              "test.cfg(1): property 'shape': unknown shape \"Circle\" (the shape is Rectangle)");
    resetGui();
    EXPECT_EQ(thrownMessage([&] { probe("i32 = rgb(1, 2, 3);"); }),
              "test.cfg(1): property 'i32' cannot take the function call value rgb(1, 2, 3)");
}

TEST_F(PropertyTest, StyleAssignmentsRegisterAndOnlyNormalIsEnabled) {
    // An assignment to style.hover only makes the style known to the widget. The stack stays empty
    // until enableStyle() is called.
    Probe& hover = probe("style.hover = { }");
    EXPECT_TRUE(hover.styleStack().empty());
    hover.enableStyle("hover");
    EXPECT_EQ(hover.styleStack().size(), 1u); // registered, so enabling finds it

    resetGui();
    Probe& normal = probe("style.normal = { } style.active = { }");
    // Two styles are assigned but just one is on the stack, which shows that normal is enabled by
    // its assignment and active is not. The size check is fatal because the next line reads the
    // first entry.
    ASSERT_EQ(normal.styleStack().size(), 1u);
    EXPECT_EQ(normal.styleStack()[0].status, StyleStatus::Activating);

    resetGui();
    EXPECT_EQ(thrownMessage([&] { probe("style.hover = 3;"); }),
              "test.cfg(1): property 'style.hover' needs a block of style properties, not the int value 3");
}

TEST_F(PropertyTest, LayoutsAreCreatedByNameAndConfiguredByBlocks) {
    // Layout names are looked up in the registry, so it must be filled before a config can say
    // HBox.
    registerLayouts();
    Probe& named = probe("layout = HBox;");
    EXPECT_NE(dynamic_cast<HBoxLayout*>(named.layout()), nullptr);

    // A name with a block, as code builds it (the config text writes the block separately).
    Probe standalone;
    // The value is a list of two entries, the layout name followed by a block of its settings. The
    // widget is not part of any gui, and the handler accepts a null target for this property.
    PropAssign withBlock{
        "layout",
        Value::ofComplex(std::make_shared<ComplexValue>(std::vector<Value>{
            Value::ofString("VBox"), Value::ofBlock({PropAssign{"spacing", Value::ofInt(3), "", 0, 0}})})),
        "", 0, 0};
    EXPECT_TRUE(handleWidgetPropAssign(standalone, nullptr, withBlock));
    auto* vbox = dynamic_cast<VBoxLayout*>(standalone.layout());
    ASSERT_NE(vbox, nullptr);
    EXPECT_EQ(vbox->spacing, 3.0f);

    resetGui();
    // The order matters: a bare block changes the layout the widget already has. Without the first
    // assignment there would be nothing to configure, which is the first error case below.
    Probe& reconfigured = probe("layout = HBox; layout = { spacing = 2; }");
    auto* hbox = dynamic_cast<HBoxLayout*>(reconfigured.layout());
    ASSERT_NE(hbox, nullptr);
    EXPECT_EQ(hbox->spacing, 2.0f);

    struct Case {
        std::string body, message;
    };
    const Case cases[] = {
        {"layout = { spacing = 2; }", "test.cfg(1): property 'layout': a tests.Probe.Probe has no layout to configure"},
        {"layout = 5;", "test.cfg(1): property 'layout' cannot take the int value 5"},
        {"layout = HBox VBox;",
         "test.cfg(1): property 'layout' needs a layout name and a block, not (\"HBox\", \"VBox\")"},
    };
    for (const Case& c : cases) {
        resetGui();
        EXPECT_EQ(thrownMessage([&] { probe(c.body); }), c.message) << c.body;
    }
    resetGui();
    // Only the beginning is compared, since the message goes on with the list of registered
    // layouts.
    EXPECT_THAT(thrownMessage([&] { probe("layout = Grid;"); }),
                ::testing::StartsWith("Unknown layout 'Grid' asked for by the property 'layout' at test.cfg(1)"));
    // Leaves the registry empty, so a later test that names a layout has to register the layouts
    // itself.
    resetLayoutFactories();
}

TEST_F(PropertyTest, ShapeAndSizeGoToTheirWidgets) {
    // The shape's name becomes an object, so its dynamic type is checked, while size is read back
    // as the user size with its fraction intact.
    Probe& p = probe("shape = Rectangle; size = 7 8.5;");
    EXPECT_NE(dynamic_cast<const Rectangle*>(p.shape()), nullptr);
    EXPECT_EQ(p.userSize(), vec2(7.0f, 8.5f));
}

TEST_F(PropertyTest, DelegateBoundPropertiesFollowTheirSourceAndBindingChecksTypes) {
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    // Binding links the two properties and does not copy a value: a->text is changed afterwards
    // and b sees the change. Writes go the other way through the same link, so labelSetter() on b
    // changes the text of a.
    b->bindProperty("label", *a, "text");
    a->text = "from a";
    EXPECT_EQ(b->labelGetter(), "from a");
    b->labelSetter("written through b");
    EXPECT_EQ(a->text, "written through b");

    // The types are compared when binding, before anything is replaced, so the earlier link to
    // text keeps working after the refusal.
    EXPECT_EQ(thrownMessage([&] { b->bindProperty("label", *a, "flag"); }),
              "Cannot bind property 'label' (string) of a tests.Probe.Probe to property 'flag' (bool) of a "
              "tests.Probe.Probe");
    EXPECT_EQ(b->labelGetter(), "written through b"); // a refused binding changes nothing
}

TEST_F(PropertyTest, ADefinitionBindingPropertiesOfDifferentTypesIsRefused) {
    initWendel();
    registerWidget<Probe>("Probe");
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {"widget Button { new Probe inner; children = sub(inner); text = prop(inner.flag); } new Button b;",
         "Cannot bind property 'text' (string) of a zq.wendel.widgets.Button.Button to property 'flag' (bool) of a "
         "tests.Probe.Probe"},
        {"widget Button { new Probe inner; children = sub(inner); text = prop(inner.offset); } new Button b;",
         "Cannot bind property 'text' (string) of a zq.wendel.widgets.Button.Button to property 'offset' (vec2) of a "
         "tests.Probe.Probe"},
    };
    for (const Case& c : cases) {
        resetGui();
        // The config is parsed outside the check for the exception, so the type conflict has to
        // come up in begin(), when the widget b is built from the definition, and not when the
        // text is read.
        cfg = config(c.text);
        testing::internal::CaptureStdout();
        // thrownMessage() swallows the exception, so the capture is ended on the next line without
        // the catch block that probe() needs.
        EXPECT_EQ(thrownMessage([&] { gui().begin(cfg); }), c.message);
        testing::internal::GetCapturedStdout();
    }
    // The same definition with matching types binds.
    resetGui();
    cfg = config("widget Button { new Probe inner; children = sub(inner); text = prop(inner.text); } new Button b;");
    testing::internal::CaptureStdout();
    gui().begin(cfg);
    testing::internal::GetCapturedStdout();
    // The write and the read both go through the binding on b, so getting the text back shows that
    // matching types work in both directions.
    gui().setProperty<std::string>("b.text", "OK");
    EXPECT_EQ(gui().getProperty<std::string>("b.text"), "OK");
}

TEST_F(PropertyTest, ReadOnlyRecordsRefuseWritesEvenWhenReachedThroughTheirSetter) {
    Probe p;
    const Property* closeClicked = nullptr;
    IPropertySupport* owner = nullptr;
    // Fatal on failure, because the record and its owner are dereferenced right after.
    ASSERT_TRUE(p.findProperty("closeClicked", closeClicked, owner));
    EXPECT_TRUE(closeClicked->readOnly);
    // Takes the setter straight from the record, without the path access of setProperty(). The
    // refusal therefore comes from the record's own setter, and the field keeps its value of true.
    EXPECT_EQ(thrownMessage([&] { closeClicked->setter<bool> (*owner)(false); }),
              "Proprty 'closeClicked' is read-only");
    EXPECT_TRUE(p.closeClicked);
}

} // namespace
} // namespace zq::wendel

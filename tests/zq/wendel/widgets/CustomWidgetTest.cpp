// Config-defined custom widgets: the definition of the most derived type,
// "sub" and "prop" paths, named widgets inside unnamed ones, state styles
// reaching every definition widget, the content container, and definitions
// that cannot be built.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/all.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

class CustomWidgets : public test::GuiFixture {
protected:
    template <typename W>
    std::shared_ptr<W> make(std::string_view type) {
        frame(); // the context holds the config the definitions come from
        auto widget = std::dynamic_pointer_cast<W>(createWidget(type, "test"));
        if (!widget) throw std::runtime_error("not the expected class");
        return widget;
    }

    static std::vector<std::string> typesOf(const std::vector<std::shared_ptr<IWidget>>& widgets) {
        std::vector<std::string> types;
        for (const auto& w : widgets) types.push_back(dynamic_cast<Widget&>(*w).widgetTypeName());
        return types;
    }
};

TEST_F(CustomWidgets, EachClassBuildsTheDefinitionOfItsOwnTypeName) {
    useConfig(R"(
        widget Group { new Label fromGroup; }
        widget GenericButton { new Dummy fromGeneric; }
        widget Button { new HBox fromButton { new Label caption; } text = prop(fromButton.caption.text); }
        new Dummy placeholder;
    )");
    auto button = make<Button>("Button");
    EXPECT_EQ(typesOf(button->definitionWidgets()), (std::vector<std::string>{"HBox", "Label"}));
    auto generic = make<GenericButton>("GenericButton");
    EXPECT_EQ(typesOf(generic->definitionWidgets()), (std::vector<std::string>{"Dummy"}));
    // A plain group is no custom widget: its definition is never read.
    auto group = std::dynamic_pointer_cast<Group>(createWidget("Group", "test"));
    EXPECT_TRUE(group->children().empty());
}

TEST_F(CustomWidgets, SubAndPropPathsReachNamedWidgetsThroughUnnamedOnes) {
    useConfig(R"(
        widget Button {
            new HBox box {
                new VBox {
                    new Label caption;
                }
                new Group inner {
                    new Label deep;
                }
            }
            children = sub(box.inner);
            text = prop(box.caption.text);
            rgbIsNoDefinitionCall = rgb(1, 0, 0);
        }
        new Dummy placeholder;
    )");
    auto button = make<Button>("Button");
    ASSERT_EQ(typesOf(button->definitionWidgets()),
              (std::vector<std::string>{"HBox", "VBox", "Label", "Group", "Label"}));
    auto& box = dynamic_cast<HBox&>(*button->definitionWidgets()[0]);
    auto& caption = dynamic_cast<Label&>(*button->definitionWidgets()[2]);
    auto& inner = dynamic_cast<Group&>(*button->definitionWidgets()[3]);

    // The definition's top-level widget is the button's child; the rest nest.
    EXPECT_EQ(button->children().size(), 1u);
    EXPECT_EQ(box.parent(), button.get());
    // "children" over two segments: the content container.
    EXPECT_EQ(button->getSub(""), &inner);
    // "prop" over three segments binds to the caption inside the unnamed box.
    button->text("OK");
    EXPECT_EQ(caption.text(), "OK");
    caption.text("Cancel");
    EXPECT_EQ(button->text(), "Cancel");
    // Content goes into the exported container; resetting the frame empties
    // it but keeps the definition widgets.
    button->getSub("")->addChild(std::make_shared<Dummy>());
    EXPECT_EQ(inner.children().size(), 2u);
    button->removeChildren();
    EXPECT_TRUE(inner.children().empty());
    EXPECT_EQ(button->children().size(), 1u);
    EXPECT_EQ(box.children().size(), 2u);
}

TEST_F(CustomWidgets, HoverAndActiveReachEveryDefinitionWidget) {
    useConfig(R"(
        widget Button {
            style.hover = { color = red; }
            new HBox outer {
                style.hover = { color = red; }
                style.active = { color = blue; }
                new Group {
                    style.active = { color = blue; }
                    new Label caption { style.hover = { color = red; } style.active = { color = blue; } }
                }
            }
            text = prop(outer.caption.text);
        }
        new Dummy placeholder;
    )");
    auto button = make<Button>("Button");
    const auto status = [](IWidget& w, const char* state) {
        TStyle* entry = nullptr;
        return dynamic_cast<Widget&>(w).findStyleStatus(state, entry) ? static_cast<int>(entry->status) : -1;
    };
    const auto& parts = button->definitionWidgets();
    ASSERT_EQ(parts.size(), 3u);

    button->enableStyle("hover");
    EXPECT_EQ(status(*button, "hover"), static_cast<int>(StyleStatus::Activating));
    for (int i : {0, 2}) EXPECT_EQ(status(*parts[i], "hover"), static_cast<int>(StyleStatus::Activating)) << i;
    button->enableStyle("active");
    for (int i : {0, 1, 2}) EXPECT_EQ(status(*parts[i], "active"), static_cast<int>(StyleStatus::Activating)) << i;

    button->disableStyle("hover");
    // A fading-out entry is not found again: no part is hovering any more.
    for (int i : {0, 2}) EXPECT_EQ(status(*parts[i], "hover"), -1) << i;
    const auto& stack = dynamic_cast<Widget&>(*parts[2]).styleStack();
    EXPECT_EQ(std::count_if(stack.begin(), stack.end(),
                            [](const TStyle& t) { return t.status == StyleStatus::Deactivating; }),
              1);
}

TEST_F(CustomWidgets, WithoutAChildrenExportThereIsNoContentContainer) {
    const std::string definitions = R"(
        widget Button { new Label caption; text = prop(caption.text); }
        widget WindowFrameButton { new Button inside { new Label extra; } }
    )";
    useConfig(definitions + "new Dummy placeholder;");
    auto button = make<Button>("Button");
    EXPECT_EQ(button->getSub(""), nullptr);
    EXPECT_EQ(button->lookupSub(""), nullptr);

    // Content given to it inside a definition is a clear error.
    const std::string message = zq::test::thrownMessage([&] { createWidget("WindowFrameButton", "test"); });
    EXPECT_NE(message.find("Custom widget 'WindowFrameButton'"), std::string::npos) << message;
    EXPECT_NE(message.find("no container"), std::string::npos) << message;

    // So is content given to it by the config.
    useConfig(definitions + "new Group root { new Button ok { new Label content; } }");
    EXPECT_THROW(frame(), WendelException);
}

TEST_F(CustomWidgets, DefinitionsThatCannotBeBuiltNameTheDefinitionAndTheCause) {
    struct Case {
        const char* definition;
        std::vector<const char*> inMessage;
    };
    const Case cases[] = {
        // The fault that used to leave a half-built widget: an assignment
        // inside a definition widget that nothing takes.
        {"widget Button { new Label caption { colour = 3; } text = prop(caption.text); }",
         {"Custom widget 'Button'", "'colour'", "caption"}},
        {"widget Button { new Label caption { fontSize = \"big\"; } text = prop(caption.text); }",
         {"Custom widget 'Button'", "'fontSize'", "Could not convert"}},
        {"widget Button { new HBox box { } @this { padding = true; } }",
         {"Custom widget 'Button'", "'padding'", "box"}},
        {"widget Button { new HBox box { } @nothing { spacing = 1; } }",
         {"Custom widget 'Button'", "no sub-widget 'nothing'"}},
        {"widget Button { new Label caption; text = prop(label.text); }",
         {"Custom widget 'Button'", "'label'", "label.text"}},
        {"widget Button { new Label caption; text = prop(caption); }", {"Custom widget 'Button'", "prop(caption)"}},
        {"widget Button { new Label caption; children = sub(1); }", {"Custom widget 'Button'", "children = sub"}},
        {"widget Button { new NoSuchWidget caption; }", {"NoSuchWidget"}},
        {"widget Button { caption { text = \"x\"; } }", {"Custom widget 'Button'", "caption", "no widget type"}},
        {"widget Button { new Label caption; new Label caption; }", {"Custom widget 'Button'", "'caption'", "twice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        useConfig(std::string(c.definition) + " new Dummy placeholder;");
        frame();
        std::string message;
        try {
            createWidget("Button", "test");
            message = "(nothing thrown)";
        } catch (const WendelException& e) {
            message = e.message();
        }
        for (const char* part : c.inMessage) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

TEST_F(CustomWidgets, MissingDefinitionFailsTheConstruction) {
    useConfig("new Dummy placeholder;");
    frame();
    EXPECT_EQ(zq::test::thrownMessage([] { createWidget("WindowFrame", "test"); }),
              "Custom widget 'WindowFrame' not defined in the config");
}

TEST_F(CustomWidgets, TopLevelAssignmentsSetTheClassDefaults) {
    useConfig(R"(
        widget Button { size = 40 12; new Label caption; text = prop(caption.text); noSuchProperty = 1; }
        new Dummy placeholder;
    )");
    ::testing::internal::CaptureStderr();
    auto button = make<Button>("Button");
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(button->userSize(), vec2(40, 12));
    // An assignment at the definition's top level that does not apply is
    // only reported.
    EXPECT_NE(diagnostics.find("no prop 'noSuchProperty'"), std::string::npos) << diagnostics;
}

} // namespace
} // namespace zq::wendel::widgets

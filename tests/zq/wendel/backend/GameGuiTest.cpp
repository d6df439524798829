// The game's own GUI description, data/gui.cfg: it parses, and its tree
// builds into the framed window "main" with the GL viewport "glview" that
// the game reads and writes every frame (over a fake window).

#include "tests/zq/wendel/backend/WindowFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "zq/wendel/widgets/all.hpp"

namespace zq::wendel::backend::gl {
namespace {

std::string gameGuiText() {
    std::ifstream in(ZQ_SOURCE_DIR "/data/gui.cfg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GameGui, ParsesIntoTheFrameDefinitionsAndTheMainWindow) {
    const std::string text = gameGuiText();
    ASSERT_FALSE(text.empty()) << "data/gui.cfg is missing";
    ConfigPtr config = parseConfig(text, "gui.cfg");
    ASSERT_NE(config, nullptr);
    std::vector<std::string> types;
    for (const auto& type : config->widgetTypes) types.push_back(type->name);
    EXPECT_EQ(types, (std::vector<std::string>{"WindowFrameButton", "WindowFrame", "FramedTopLevelWindow"}));
    ASSERT_EQ(config->widgets.size(), 1u);
    const WidgetSpec& main = *config->widgets[0];
    EXPECT_EQ(main.name, "main");
    EXPECT_EQ(main.typeName, "FramedTopLevelWindow");
    EXPECT_TRUE(main.createsWidget);
    ASSERT_EQ(main.children.size(), 1u);
    EXPECT_EQ(main.children[0]->name, "glview");
    EXPECT_EQ(main.children[0]->typeName, "GLViewport");
    EXPECT_EQ(main.extraBodies.count("frame"), 1u);
}

class GameGuiTree : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        useConfig(gameGuiText());
    }
};

TEST_F(GameGuiTree, BuildsTheWindowTheGameUses) {
    renderedFrame();
    auto& main = widget<FramedTopLevelWindow>("main");
    auto& glview = widget<GLViewport>("main.glview");
    // The window takes the configured size, at most 800 x 600.
    EXPECT_EQ(window().width(), 640);
    EXPECT_EQ(window().height(), 480);
    EXPECT_LE(window().width(), 800);
    EXPECT_LE(window().height(), 600);
    // The frame's title reaches the window at the first frame's end.
    EXPECT_EQ(window().title(), "Vexmoor");
    // The viewport fills the content area below the title bar.
    EXPECT_EQ(glview.parent(), main.getSub(""));
    EXPECT_GT(glview.globalOffset().y, 0);
    EXPECT_GT(glview.overrideSizeForFrame().x, 600);
    EXPECT_GT(glview.overrideSizeForFrame().y, 400);

    // The game's frame: properties by path under "main".
    gui().begin(config);
    gui().push("main");
    EXPECT_FALSE(gui().getProperty<bool>("frame.closeClicked"));
    gui().setProperty<bool>("showCursor", false);
    gui().pop();
    gui().end();
    gui().render(*renderer);
    EXPECT_FALSE(window().cursorShown());
}

TEST_F(GameGuiTree, CloseButtonClickIsReadAsFrameCloseClicked) {
    renderedFrame();
    auto& main = widget<FramedTopLevelWindow>("main");
    // The close button: the frame's only WindowFrameButton.
    IWidget* close = nullptr;
    WidgetIter<WidgetIterDir::BackToFront>(main).forEach([&](IWidget& w) {
        if (dynamic_cast<zq::wendel::widgets::WindowFrameButton*>(&w)) close = &w;
        return 0;
    });
    ASSERT_NE(close, nullptr);
    const vec2 centre = close->globalOffset() + close->overrideSizeForFrame() * 0.5f;
    move(static_cast<int>(centre.x), static_cast<int>(centre.y));
    press();
    renderedFrame();
    release();
    gui().begin(config);
    gui().push("main");
    EXPECT_TRUE(gui().getProperty<bool>("frame.closeClicked"));
    gui().pop();
    gui().end();
}

} // namespace
} // namespace zq::wendel::backend::gl

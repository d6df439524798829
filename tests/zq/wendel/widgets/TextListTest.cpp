// TextList: entries as labels in its picker, picking by click, clearing
// (which also drops the pick), the picked entry found through its label,
// and definitions that bind or export too little.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/widgets/TextList.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

using zq::test::thrownMessage;
using Items = std::vector<std::string>;

// Builds a TextList from config text and drives it the way a user would: entries are added in
// code, a frame lays out their labels, and a simulated click at a label's centre makes the pick.
// The tests then compare three views of one state: the C++ getters, the exported properties and
// the label widgets inside the picker. Positions come from layout, so a frame has to run between
// adding entries and clicking one.
class TextLists : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        useLibraryConfig("new Group root { size = 300 300; new TextList list; }");
        // The frame is what instantiates the config, so list() can find its widget only
        // afterwards; a bad definition also throws here, not in useLibraryConfig.
        frame();
    }

    TextList& list() { return widget<TextList>("root.list"); }
    // Walks the picker's children directly, so disabled labels are included and the index matches
    // the order of adding. The pointers don't own the labels: fetch them again after clear(). The
    // reference casts throw if the picker holds anything but labels in a Group.
    std::vector<Label*> labels() {
        std::vector<Label*> found;
        for (const auto& child : dynamic_cast<Group&>(list().picker().items()).children())
            found.push_back(&dynamic_cast<Label&>(*child));
        return found;
    }
    // A click in the middle of a widget, and the frame that takes it.
    void clickOn(const IWidget& w) {
        // Half the size added to the top-left corner: a label at (0, 14) measuring 300 x 14 is
        // clicked at (150, 21).
        const vec2 at = w.globalOffset() + w.overrideSizeForFrame() * 0.5f;
        move(static_cast<int>(at.x), static_cast<int>(at.y));
        press();
        release();
        frame();
    }
};

TEST_F(TextLists, EachEntryIsACopyShownByA12PixelLabelThatFillsTheRow) {
    std::string text = "a";
    list().addItem(text).addItem(text);
    // Changing the source string afterwards shows that the list kept its own copies; the two equal
    // entries also stay separate.
    text = "changed";
    EXPECT_EQ(list().items(), (Items{"a", "a"}));
    EXPECT_EQ(gui().getProperty<Items>("root.list.items"), (Items{"a", "a"}));
    ASSERT_EQ(labels().size(), 2u);
    for (Label* label : labels()) {
        EXPECT_EQ(label->text(), "a");
        EXPECT_EQ(label->fontSize(), 12);
        EXPECT_EQ(label->layoutAttribs(), "hexpand hfill");
    }
    // Laid out one under the other, each as wide as the list's inside.
    frame();
    EXPECT_EQ(labels()[1]->globalOffset().y, labels()[0]->globalOffset().y + labels()[0]->overrideSizeForFrame().y);
    EXPECT_EQ(labels()[0]->overrideSizeForFrame().x, list().picker().overrideSizeForFrame().x);
}

TEST_F(TextLists, ClickPicksAnEntry) {
    list().addItem("Alpha").addItem("Beta").addItem("Gamma");
    frame();
    EXPECT_FALSE(list().hasPick());
    EXPECT_EQ(gui().getProperty<int>("root.list.pickedIdx"), -1);
    const Label* beta = labels()[1];
    clickOn(*beta);
    EXPECT_TRUE(list().hasPick());
    EXPECT_EQ(list().pickedIdx(), 1);
    EXPECT_EQ(gui().getProperty<int>("root.list.pickedIdx"), 1);
    EXPECT_EQ(list().pickedItem(), "Beta");
    list().resetPick();
    EXPECT_FALSE(list().hasPick());
}

TEST_F(TextLists, ClearDropsEntriesLabelsAndThePick) {
    list().addItem("Alpha").addItem("Beta");
    frame();
    clickOn(*labels()[1]);
    ASSERT_EQ(list().pickedItem(), "Beta");

    list().clear();
    EXPECT_TRUE(list().items().empty());
    EXPECT_TRUE(labels().empty());
    EXPECT_FALSE(list().hasPick());
    EXPECT_EQ(list().pickedIdx(), -1);
    EXPECT_EQ(thrownMessage([this] { list().pickedItem(); }),
              "zq.wendel.widgets.TextList.TextList: no entry of the list is picked");
    // The old click is forgotten too: new entries under it stay unpicked.
    list().addItem("One").addItem("Two");
    // The first frame lays out the new labels, the second gives a leftover click the chance to hit
    // them in place.
    frame();
    frame();
    EXPECT_FALSE(list().hasPick());
}

TEST_F(TextLists, PickedEntryIsTheOneOfThePickedLabel) {
    list().addItem("Alpha").addItem("Beta").addItem("Gamma");
    labels()[0]->widgetEnabled(false);
    frame();
    // The picker counts enabled labels: Beta is its first.
    clickOn(*labels()[1]);
    EXPECT_EQ(list().pickedIdx(), 0);
    // pickedIdx() counts enabled labels only, while pickedItemIdx() indexes items(). With Alpha
    // disabled, Beta is 0 in one and 1 in the other; using 0 on items() would wrongly give
    // "Alpha".
    EXPECT_EQ(list().pickedItemIdx(), 1);
    EXPECT_EQ(list().pickedItem(), "Beta");
}

TEST_F(TextLists, PickerIsNotReachableFromOutside) {
    EXPECT_EQ(list().getSub("picker"), nullptr);
    EXPECT_EQ(thrownMessage([] { gui().getProperty<int>("root.list.picker.pickedIdx"); }),
              "getProperty: could not locate widget 'root.list.picker'");
}

TEST_F(TextLists, DefinitionMustBindPickedIdxAndExportAPicker) {
    const std::string unbound = "widget TextList { new Picker picker; picker = sub(picker); }"
                                "new Group root { new TextList list; }";
    // The library's own TextList definition is appended after this one, and the errors expected
    // below show that the earlier definition is used. Its picker is exported, so the frame
    // succeeds and the missing binding shows only when pickedIdx is read.
    useLibraryConfig(unbound);
    frame();
    EXPECT_EQ(thrownMessage([this] { list().pickedIdx(); }),
              "zq.wendel.widgets.TextList.TextList: property 'pickedIdx' is not bound by the definition of "
              "'TextList' in the config");
    EXPECT_EQ(thrownMessage([] { gui().getProperty<int>("root.list.pickedIdx"); }),
              "Property 'pickedIdx' of a zq.wendel.widgets.TextList.TextList is not bound by its definition");

    // One definition has a Picker but doesn't export it as "picker"; the other exports that name
    // with the wrong class. Both end in the same message.
    const char* wrongParts[] = {
        "widget TextList { new Picker other; } new TextList list;",
        "widget TextList { new Dummy picker; picker = sub(picker); } new TextList list;",
    };
    for (const char* text : wrongParts) {
        SCOPED_TRACE(text);
        useLibraryConfig(text);
        EXPECT_EQ(thrownMessage([this] { frame(); }),
                  "The definition of 'TextList' in the config exports no \"picker\" widget of class Picker "
                  "(picker = sub(...);)");
    }
}

} // namespace
} // namespace zq::wendel::widgets

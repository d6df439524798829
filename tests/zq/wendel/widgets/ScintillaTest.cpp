// The editing-library binding over our libSciLexer.so: loading and the
// tables it fills, the surface pool and the registries, colours, the metric
// and measuring entries, drawing through the current renderer (and nothing
// without one), and the loader's messages for a missing library or export.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/RecordingTextures.hpp"
#include "tests/zq/wendel/widgets/FakeFont.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/core/SharedLibrary.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Scintilla.hpp"
#include "zq/wendel/widgets/SciEditor.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace zq::wendel {
namespace {

using scintilla::vomEntry;

// A FakeFont (8 pixels a character) with ascender 10 and descender -3.
class MetricFont : public test::FakeFont {
public:
    // With these two values the metric entries must give an ascent of 10 - 3 = 7 and a descent of
    // 3, so a line is 10 high.
    int ascender() const override { return 10; }
    int descender() const override { return -3; }
};

// A surface that measures and prints with a font of the test's.
class FontSurface : public WendelSurface {
public:
    // Keeps a reference only, so the font must outlive the surface. The tests declare the font
    // first for that reason.
    explicit FontSurface(Font& font) : font_(font) {}
    // The metric, measuring and text entries ask the surface for its font here, which lets a test
    // fix the widths without loading a font file.
    Font& surfaceFont() override { return font_; }

private:
    Font& font_;
};

// A renderer that also keeps the clip in force at each rectangle.
class ClipRecordingRenderer : public test::RecordingRenderer {
public:
    // The clip is read before the rectangle is passed on, while the one pushed for this drawing is
    // still in force. After the entry returns it has been popped and could no longer be seen.
    void rect(const Rect& r) override {
        clipsAtRect.push_back(getClip());
        RecordingRenderer::rect(r);
    }
    // Runs in step with the base class's rects, index by index, so a test that clears one must
    // clear the other.
    std::vector<Rect> clipsAtRect;
};

// Loads the real library and keeps its two tables at hand, so that a test can call an entry by its
// number just as the library would. The surface pool, both registries, the entry points and the
// current renderer are shared by the whole process, so tests give back what they take.
class Binding : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The place goes back to its default before loading, so that a name or folder set by an
        // earlier test cannot decide which library is opened.
        resetScintillaLibraryPlace();
        loadScintilla();
        // The library's own view of the tables the binding filled.
        library = core::SharedLibrary::open(std::string(ZQ_BINARY_DIR) + "/libSciLexer.so");
        // The binding wrote its callbacks into the table the library returns, so asking the
        // library for it again shows what it will really call, not what the binding believes it
        // stored.
        funcs = reinterpret_cast<scintilla::getVomFuncsStructFn>(library->symbol("getVomFuncsStruct"))();
        factories = reinterpret_cast<scintilla::getVomFactoriesStructFn>(library->symbol("getVomFactoriesStruct"))();
    }
    void TearDown() override {
        // Tests point the current renderer and the font renderer at objects on their own stack.
        // Those are gone by now, so both pointers are cleared before anything else can draw
        // through them.
        currentRenderer = nullptr;
        setFontRenderer(nullptr);
        resetFonts();
        resetScintillaLibraryPlace();
        WidgetFixture::TearDown();
    }

    // Calls callback-table entry `index` for object.
    template <typename Fn, typename... A>
    auto entry(int index, VomSurface& object, A... args) {
        // The surface travels as a plain word holding its VomSurface address. The parameter's type
        // matters: a FontSurface is converted to its VomSurface base before the address is taken.
        // Nothing checks that Fn fits the index, so a wrong pair is called with the wrong
        // signature.
        return vomEntry<Fn>(funcs->entries[index])(reinterpret_cast<Word>(&object), args...);
    }
    // Obtains surfaces until the pool is empty; they are released again by the caller.
    std::vector<std::shared_ptr<WendelSurface>> drainPool() {
        // Holding the shared pointers keeps the surfaces out of the pool, so the caller's next
        // obtain has to construct one. Without this, surfaces left by earlier work would make the
        // constructor's message and the pool's top unpredictable.
        std::vector<std::shared_ptr<WendelSurface>> taken;
        while (surfacePoolTop()) taken.push_back(WendelSurface::obtain(false));
        return taken;
    }

    // The two tables below belong to the library, so this handle stays open for as long as they
    // are used.
    std::unique_ptr<core::SharedLibrary> library;
    scintilla::VomFuncs* funcs = nullptr;
    scintilla::VomFactories* factories = nullptr;
};

TEST_F(Binding, LoadFillsEveryTableSlotAndBindsEveryEditorEntryPoint) {
    // A slot left null would be noticed only when the library first called it, so all slots are
    // checked here, with the index in the message.
    for (int i = 0; i < scintilla::vomCallbackCount; ++i) EXPECT_NE(funcs->entries[i], nullptr) << "callback " << i;
    for (int i = 0; i < scintilla::vomFactoryCount; ++i) EXPECT_NE(factories->entries[i], nullptr) << "factory " << i;
    const ScintillaApi& api = scintillaApi();
    EXPECT_NE(api.createVomEditor, nullptr);
    EXPECT_NE(api.createVomSurface, nullptr);
    // The entry list expands to one comparison for each name: Tick, for example, compares api.tick
    // with the exported Editor_Tick. The count then shows that the list itself has neither lost
    // nor gained an entry against editorEntryCount.
    int bound = 0;
#define ZQ_TEST_COUNT_BOUND(Name, name, Result, Params, Args)                                                          \
    EXPECT_EQ(reinterpret_cast<void*>(api.name), library->symbol("Editor_" #Name)) << #Name;                           \
    ++bound;
    ZQ_VOM_EDITOR_ENTRIES(ZQ_TEST_COUNT_BOUND)
#undef ZQ_TEST_COUNT_BOUND
    EXPECT_EQ(bound, scintilla::editorEntryCount);
}

TEST_F(Binding, EditorConstructionRegistersAndSetsBufferingAndCodePage) {
    testing::internal::CaptureStdout();
    std::shared_ptr<WendelEditor> editor = WendelEditor::create();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WendelEditor.ctor called\n");
    EXPECT_NE(editor->nativeEditor, 0);
    EXPECT_EQ(lastEditor(), editor.get());
    // UTF-8: a two-byte character typed byte by byte is one character to the caret.
    const char bytes[] = "\xC3\xA9";
    // Each call hands over one byte, so neither is a whole character by itself. The editor has to
    // join them, which it does only if construction set the UTF-8 code page.
    editor->addCharUTF(&bytes[0], 1, false);
    editor->addCharUTF(&bytes[1], 1, false);
    bool consumed = false;
    editor->keyDown(302, false, false, false, &consumed); // Left
    EXPECT_TRUE(consumed);
    // The character fills bytes 0 and 1, so the caret stood at 2 after typing. One step left must
    // reach 0; an editor that took each byte for a character would stop at 1.
    EXPECT_EQ(editor->wndProc(2008, 0, 0), 0) << "caret before the whole character";
    // The registry outlives this test, so the editor is unlinked rather than left as the last one
    // for the tests that follow.
    editor->removeFromRegistry();
}

TEST_F(Binding, AnEntryPointNotBoundThrowsInsteadOfCallingNull) {
    testing::internal::CaptureStdout();
    std::shared_ptr<WendelEditor> editor = WendelEditor::create();
    testing::internal::GetCapturedStdout();
    // A copy of the whole table, because scintillaApi() gives the shared one and the next line
    // changes it for everybody. It is put back below before the editor is used again.
    const ScintillaApi bound = scintillaApi();
    scintillaApi().tick = nullptr;
    EXPECT_EQ(zq::test::thrownMessage([&] { editor->tick(); }),
              "The editing library is not loaded: no entry point Editor_Tick");
    scintillaApi() = bound;
    EXPECT_NO_THROW(editor->tick());
    editor->removeFromRegistry();
}

TEST_F(Binding, ReleasedSurfaceComesBackResetWithoutASecondConstruction) {
    // With the pool empty, the obtain below must construct, and the surface released later is the
    // pool's only one.
    std::vector<std::shared_ptr<WendelSurface>> taken = drainPool();
    testing::internal::CaptureStdout();
    std::shared_ptr<WendelSurface> surface = WendelSurface::obtain(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WendelSurface.ctor called\n");
    EXPECT_NE(surface->nativeSurface, 0);
    EXPECT_EQ(lastSurface(), surface.get());
    // Gives the surface some state to lose: without a clip set here, the check for an empty clip
    // after reuse would prove nothing.
    entry<scintilla::SetClipCallback>(60, *surface, VomRect{1, 2, 3, 4});
    EXPECT_FALSE(surface->clip.isNone());

    WendelSurface* first = surface.get();
    // Release moves the surface from the registry to the top of the pool. It is called through the
    // table, the way the library lets go of a surface.
    entry<scintilla::ReleaseCallback>(32, *surface);
    EXPECT_EQ(surfacePoolTop(), first);
    EXPECT_NE(lastSurface(), first);
    surface.reset(); // the pool keeps it

    testing::internal::CaptureStdout();
    std::shared_ptr<WendelSurface> again = WendelSurface::obtain(false);
    // No constructor message means the object was reused; the address check on the next line
    // confirms it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(again.get(), first);
    EXPECT_TRUE(again->clip.isNone());
    // The first obtain passed true and got a native side; this one passes false and must not
    // inherit the old handle.
    EXPECT_EQ(again->nativeSurface, 0);
    // The link to the next free surface has to be cleared on the way out, or a surface in use
    // would still lead into the pool.
    EXPECT_EQ(again->nextFree, nullptr);
    EXPECT_EQ(lastSurface(), first);
    EXPECT_EQ(surfacePoolTop(), nullptr);

    testing::internal::CaptureStdout();
    // The reused surface was the last in the pool, so this request has to construct another.
    std::shared_ptr<WendelSurface> fresh = WendelSurface::obtain(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WendelSurface.ctor called\n");
    EXPECT_NE(fresh.get(), first);

    fresh->release();
    again->release();
    for (auto& s : taken) s->release();
}

// The library can release a surface by its own callback or by the factory table. Both are used on
// one surface here; if it were linked into the pool twice, two later requests would share one
// object.
TEST_F(Binding, ASurfaceReleasedTwiceIsHandedOutOnce) {
    std::vector<std::shared_ptr<WendelSurface>> taken = drainPool();
    std::shared_ptr<WendelSurface> surface = WendelSurface::obtain(false);
    // The bare address is kept for the comparisons after the shared pointer has been dropped.
    WendelSurface* released = surface.get();
    entry<scintilla::ReleaseCallback>(32, *surface);
    vomEntry<scintilla::ReleaseSurfaceFactory>(factories->entries[3])(reinterpret_cast<Word>(released));
    surface.reset();

    std::shared_ptr<WendelSurface> first = WendelSurface::obtain(false);
    testing::internal::CaptureStdout();
    std::shared_ptr<WendelSurface> second = WendelSurface::obtain(false);
    // The constructor's message shows that the pool was already empty after one request, so the
    // second release added nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WendelSurface.ctor called\n");
    EXPECT_EQ(first.get(), released);
    EXPECT_NE(second.get(), released);
    EXPECT_EQ(surfacePoolTop(), nullptr);

    second->release();
    first->release();
    for (auto& s : taken) s->release();
}

TEST_F(Binding, FactoryTableHandsOutCellsAndPooledSurfaces) {
    auto allocate = vomEntry<scintilla::AllocateCellFactory>(factories->entries[0]);
    auto freeCell = vomEntry<scintilla::FreeCellFactory>(factories->entries[1]);
    // A cell is memory for one word. Writing to it and then freeing it through the matching entry
    // exercises the pair as the library uses it.
    Word* cell = allocate(0);
    ASSERT_NE(cell, nullptr);
    *cell = -1; // one whole word is ours
    freeCell(cell);

    std::vector<std::shared_ptr<WendelSurface>> taken = drainPool();
    testing::internal::CaptureStdout();
    // The surface comes back as a plain word, so the test gets no shared pointer to hold. The same
    // word is what entry 3 takes to release it.
    const Word surface = vomEntry<scintilla::ObtainSurfaceFactory>(factories->entries[2])(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WendelSurface.ctor called\n");
    auto* object = reinterpret_cast<VomSurface*>(surface);
    EXPECT_EQ(lastSurface(), object) << "registered";
    EXPECT_EQ(object->nativeSurface, 0) << "no native side";
    vomEntry<scintilla::ReleaseSurfaceFactory>(factories->entries[3])(surface);
    EXPECT_EQ(surfacePoolTop(), object);
    EXPECT_NE(lastSurface(), object);
    for (auto& s : taken) s->release();
}

TEST_F(Binding, RegistriesAppendAtTheEndAndUnlinkFromAnywhere) {
    // No pool is drained here: new or reused, an obtained surface is appended to the registry, so
    // the order is a, b, c in either case.
    auto a = WendelSurface::obtain(false);
    auto b = WendelSurface::obtain(false);
    auto c = WendelSurface::obtain(false);
    EXPECT_EQ(lastSurface(), c.get());
    EXPECT_EQ(a->next.get(), b.get());
    EXPECT_EQ(c->previous, b.get());

    b->release(); // from the middle
    // Taking b out must mend both directions: a leads on to c, and c back to a. The removed
    // surface then keeps no links, so it cannot lead anyone into the live chain.
    EXPECT_EQ(a->next.get(), c.get());
    EXPECT_EQ(c->previous, a.get());
    EXPECT_EQ(b->previous, nullptr);
    EXPECT_EQ(b->next, nullptr);
    c->release(); // the last
    EXPECT_EQ(lastSurface(), a.get());
    EXPECT_EQ(a->next, nullptr);
    a->release();
    // Surfaces registered before this test may still be in the chain, so the check is only that a
    // is no longer the last, not that the registry is empty.
    EXPECT_NE(lastSurface(), a.get());

    testing::internal::CaptureStdout();
    auto first = WendelEditor::create();
    auto second = WendelEditor::create();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WendelEditor.ctor called\nWendelEditor.ctor called\n");
    EXPECT_EQ(lastEditor(), second.get());
    EXPECT_EQ(second->previous, first.get());
    EXPECT_EQ(first->next.get(), second.get());
    // Other editors may already stand before the first one. Whatever was there, null included,
    // must become the second one's predecessor.
    WendelEditor* beforeFirst = first->previous;
    first->removeFromRegistry();
    EXPECT_EQ(second->previous, beforeFirst);
    EXPECT_EQ(first->previous, nullptr);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(lastEditor(), second.get());
    second->removeFromRegistry();
    EXPECT_NE(lastEditor(), second.get());
}

TEST(ScintillaColours, ColourOfReadsRedFromTheHighByte) {
    struct Case {
        Word value;
        vec3 rgb; // 0 to 255
    };
    // 0xF0E080 splits into F0, E0 and 80, which are 240, 224 and 128. Its three parts differ, so
    // swapped channels would show; the grey value alone could not tell them apart.
    const Case cases[] = {
        {0xF0E080, vec3(240, 224, 128)}, {0x2D2D2D, vec3(45, 45, 45)},  {0xFF0000, vec3(255, 0, 0)},
        {0x0000FF, vec3(0, 0, 255)},     {0x7F00FF00, vec3(0, 255, 0)}, // bits above 23 are not colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const vec3 got = WendelSurface::colourOf(c.value);
        EXPECT_FLOAT_EQ(got.x, c.rgb.x / 255.0f);
        EXPECT_FLOAT_EQ(got.y, c.rgb.y / 255.0f);
        EXPECT_FLOAT_EQ(got.z, c.rgb.z / 255.0f);
    }
}

TEST_F(Binding, MetricEntriesFollowTheFontsAscenderAndDescender) {
    MetricFont font;
    FontSurface surface(font);
    // An arbitrary handle: the expected numbers come from the surface's own font, whatever is
    // passed here.
    const Word anyFont = 1234;
    struct Case {
        const char* name;
        int index;
        std::function<int()> call;
        int expected;
    };
    // Ascent is ascender plus descender, 10 - 3 = 7, and descent is the descender's size, 3.
    // Height is their sum, 10, which equals the ascender. At 72 pixels an inch a point is one
    // pixel, so a font height of 11 stays 11. The index is repeated only for the failure message
    // and must match the call.
    const Case cases[] = {
        {"ascent", 54, [&] { return entry<scintilla::AscentCallback>(54, surface, anyFont); }, 7},
        {"descent", 55, [&] { return entry<scintilla::DescentCallback>(55, surface, anyFont); }, 3},
        {"internal leading", 56, [&] { return entry<scintilla::InternalLeadingCallback>(56, surface, anyFont); }, 0},
        {"external leading", 57, [&] { return entry<scintilla::ExternalLeadingCallback>(57, surface, anyFont); }, 0},
        {"height", 58, [&] { return entry<scintilla::HeightCallback>(58, surface, anyFont); }, 10},
        {"average width", 59, [&] { return entry<scintilla::AverageCharWidthCallback>(59, surface, anyFont); }, 8},
        {"log pixels", 35, [&] { return entry<scintilla::LogPixelsYCallback>(35, surface); }, 72},
        {"font height of 11", 36, [&] { return entry<scintilla::DeviceHeightFontCallback>(36, surface, 11); }, 11},
        {"font height of 0", 36, [&] { return entry<scintilla::DeviceHeightFontCallback>(36, surface, 0); }, 0},
        {"initialised", 33, [&] { return int(entry<scintilla::InitialisedCallback>(33, surface)); }, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name << " (entry " << c.index << ")";
}

TEST_F(Binding, WidthsComeFromTheElevenPixelDefaultFaceWhateverFontIsAsked) {
    auto surface = WendelSurface::obtain(false);
    // Measuring against the real face rather than fixed numbers keeps the test independent of the
    // font's actual widths.
    Font& face = getFont("verdana.ttf", 11);
    const char text[] = "Wide";
    // The average width is that of the letter n. Handles 1 and 99 must agree, since the handle has
    // no say in the face.
    EXPECT_EQ(entry<scintilla::AverageCharWidthCallback>(59, *surface, Word{1}), face.textWidth("n"));
    EXPECT_EQ(entry<scintilla::AverageCharWidthCallback>(59, *surface, Word{99}), face.textWidth("n"));
    EXPECT_EQ(entry<scintilla::WidthTextCallback>(52, *surface, Word{7}, text, 4), face.textWidth("Wide"));
    // The text is measured by the length given, not up to its terminating zero: 2 of the 4 bytes
    // give the width of "Wi".
    EXPECT_EQ(entry<scintilla::WidthTextCallback>(52, *surface, Word{7}, text, 2), face.textWidth("Wi"));
    EXPECT_EQ(entry<scintilla::WidthCharCallback>(53, *surface, Word{7}, 'W'), face.textWidth("W"));
    EXPECT_EQ(entry<scintilla::HeightCallback>(58, *surface, Word{7}), face.ascender());
    surface->release();
}

TEST_F(Binding, MeasuringWritesEachCharactersRightEdgeAtItsFirstByte) {
    test::FakeFont font; // 8 pixels a character
    FontSurface surface(font);
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> positions; // -7: left unwritten
    };
    // In the second text x ends at 8 and the three-byte character at 16, written at byte 1. Bytes
    // 2 and 3 keep their old value, and y at byte 4 ends at 24. The widths count characters, while
    // the places in the array count bytes.
    const Case cases[] = {
        {"letter and two-byte character", "a\xC3\xA9", {8, 16, -7}},
        {"three-byte character between letters", "x\xE2\x82\xACy", {8, 16, -7, -7, 24}},
        {"plain letters", "abc", {8, 16, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with -7, which no right edge can be, so a position the entry skipped is told
        // apart from one it wrote.
        std::vector<int> positions(c.text.size(), -7);
        entry<scintilla::MeasureWidthsCallback>(51, surface, Word{0}, c.text.data(), static_cast<int>(c.text.size()),
                                                positions.data());
        EXPECT_EQ(positions, c.positions);
    }
}

TEST_F(Binding, FillsDrawThroughTheCurrentRendererAtItsOffsetInsideTheClip) {
    auto surface = WendelSurface::obtain(false);
    ClipRecordingRenderer renderer;
    // The offset differs in x and y, so that leaving it out or swapping its parts would show in
    // the rectangles below.
    renderer.setOffset(vec2(5, 7));
    renderer.setClip(makeRect(vec2(0, 0), vec2(100, 100)));
    currentRenderer = &renderer;
    struct Case {
        const char* name;
        std::function<void()> draw;
        vec4 colour;
    };
    const VomRect box{1, 2, 11, 22};
    // The two colours passed to the rectangle differ, so the expected red shows which of them
    // fills it. For the alpha fill, 51 of 255 gives an opacity of 0.2, and the second colour, red,
    // must not appear.
    const Case cases[] = {
        {"rectangle: filled with fore",
         [&] { entry<scintilla::RectangleDrawCallback>(40, *surface, box, Word{0xFF0000}, Word{0x0000FF}); },
         vec4(1, 0, 0, 1)},
        {"fill", [&] { entry<scintilla::FillRectangleCallback>(41, *surface, box, Word{0x00FF00}); }, vec4(0, 1, 0, 1)},
        {"alpha fill",
         [&] {
             entry<scintilla::AlphaRectangleCallback>(44, *surface, box, 3, Word{0x0000FF}, 51, Word{0xFF0000}, 255, 0);
         },
         vec4(0, 0, 1, 0.2f)},
    };
    // Narrower than the box, whose right edge is 11. The rectangle must still arrive whole, since
    // the cutting is left to the renderer's clip.
    entry<scintilla::SetClipCallback>(60, *surface, VomRect{0, 0, 4, 30});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three records are cleared together, so that index 0 below means this case's
        // rectangle in each of them.
        renderer.rects.clear();
        renderer.clipsAtRect.clear();
        renderer.calls.clear();
        c.draw();
        ASSERT_EQ(renderer.rects.size(), 1u);
        // The box runs from (1, 2) to (11, 22); moved by the offset (5, 7) it runs from (6, 9) to
        // (16, 29).
        EXPECT_EQ(renderer.rects[0].rect.min, vec2(6, 9));
        EXPECT_EQ(renderer.rects[0].rect.max, vec2(16, 29));
        EXPECT_EQ(renderer.rects[0].style, nullptr);
        EXPECT_EQ(renderer.lastColor, c.colour);
        // The surface's clip, moved by the offset, inside the renderer's.
        EXPECT_EQ(renderer.clipsAtRect[0].min, vec2(5, 7));
        // The surface's clip ends at (4, 30), which the offset moves to (9, 37). That lies inside
        // the renderer's 100 by 100 clip, so it is not cut further.
        EXPECT_EQ(renderer.clipsAtRect[0].max, vec2(9, 37));
        EXPECT_EQ(renderer.count("pushClip"), 1);
        // Each push needs its pop, or one fill would leave its clip on everything drawn after it.
        EXPECT_EQ(renderer.count("popClip"), 1);
        EXPECT_EQ(renderer.getClip().max, vec2(100, 100)) << "the clip is back";
    }
    surface->release();
}

TEST_F(Binding, TextEntriesPrintAtTheBaselineLessTheFontSize) {
    // 8 pixels a character and a size of 16, the amount by which the text's top lies above the
    // baseline passed in.
    test::FakeFont font(8, 16);
    FontSurface surface(font);
    test::RecordingFontRenderer drawn;
    setFontRenderer(&drawn);
    test::RecordingRenderer renderer;
    renderer.setOffset(vec2(5, 7));
    currentRenderer = &renderer;
    const VomRect box{10, 20, 100, 40};
    const char text[] = "ab";
    struct Case {
        const char* name;
        int index;
        bool background;
        bool clipped;
    };
    // The two flags drive the expectations below: whether a rectangle is filled behind the text,
    // and whether a clip is pushed.
    const Case cases[] = {
        {"not clipped", 48, true, false}, {"clipped", 49, true, true}, {"transparent", 50, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawn.corners.clear();
        renderer.rects.clear();
        renderer.calls.clear();
        if (c.index == 48)
            entry<scintilla::DrawTextNoClipCallback>(48, surface, box, Word{0}, 32, text, 2, Word{0xFFFFFF},
                                                     Word{0x0000FF});
        else if (c.index == 49)
            entry<scintilla::DrawTextClippedCallback>(49, surface, box, Word{0}, 32, text, 2, Word{0xFFFFFF},
                                                      Word{0x0000FF});
        else
            entry<scintilla::DrawTextTransparentCallback>(50, surface, box, Word{0}, 32, text, 2, Word{0xFFFFFF});
        const std::vector<test::PrintedRun> runs = test::printedRuns(font, drawn);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].text, U"ab");
        EXPECT_EQ(runs[0].topLeft, vec2(15, 23)); // (10, 32 - 16) + offset
        ASSERT_EQ(renderer.rects.size(), c.background ? 1u : 0u);
        if (c.background) {
            // The background starts at the box's own corner, (10, 20) plus the offset, while the
            // text's top follows from the baseline. The two differ by 4 in y here.
            EXPECT_EQ(renderer.rects[0].rect.min, vec2(15, 27));
        }
        // With the clip, the background and the text each push one, which makes 2; the transparent
        // entry has no background and pushes 1. The entry without clipping pushes none for either.
        EXPECT_EQ(renderer.count("pushClip"), c.clipped ? (c.background ? 2 : 1) : 0);
        // White is the fore colour and blue the back, so white as the last colour also shows that
        // the text is drawn after its background.
        EXPECT_EQ(renderer.lastColor, vec4(1, 1, 1, 1)) << "the text in fore";
    }
}

TEST_F(Binding, DrawingEntriesOutsideAPaintDrawNothing) {
    test::FakeFont font;
    FontSurface surface(font);
    test::RecordingFontRenderer drawn;
    // A font renderer is in place on purpose: text printed despite the missing current renderer
    // would be recorded, so the empty record below means something.
    setFontRenderer(&drawn);
    currentRenderer = nullptr;
    const VomRect box{0, 0, 10, 10};
    const char text[] = "x";
    entry<scintilla::RectangleDrawCallback>(40, surface, box, Word{1}, Word{2});
    entry<scintilla::FillRectangleCallback>(41, surface, box, Word{1});
    entry<scintilla::AlphaRectangleCallback>(44, surface, box, 0, Word{1}, 255, Word{2}, 255, 0);
    entry<scintilla::DrawTextNoClipCallback>(48, surface, box, Word{0}, 8, text, 1, Word{1}, Word{2});
    entry<scintilla::DrawTextClippedCallback>(49, surface, box, Word{0}, 8, text, 1, Word{1}, Word{2});
    entry<scintilla::DrawTextTransparentCallback>(50, surface, box, Word{0}, 8, text, 1, Word{1});
    EXPECT_TRUE(drawn.corners.empty());
    // Measuring needs no renderer.
    EXPECT_EQ(entry<scintilla::WidthTextCallback>(52, surface, Word{0}, text, 1), 8);
}

TEST_F(Binding, MissingLibraryOrExportEndsTheWidgetsConstructionByName) {
    const std::string build = ZQ_BINARY_DIR;
    const std::string fakelib = ZQ_SCILEXER_FAKELIB_DIR;
    struct Case {
        const char* name;
        std::string file;
        std::string folder;
        std::string messageStart;
    };
    // The first case fails on opening the file, the second on looking up one export in a library
    // that does open. The messages must name the full path, and the second the missing symbol too.
    const Case cases[] = {
        {"no such library", "libSciLexerNowhere.so", build,
         "Couldn't load shared library '" + build + "/libSciLexerNowhere.so' : "},
        {"library without Editor_Tick", "libSciLexerLacking.so", fakelib,
         "Couldn't load symbol 'Editor_Tick' from shared library '" + fakelib + "/libSciLexerLacking.so' : "},
    };
    // The pointer bound by the fixture's load, kept to show that a failed load leaves the working
    // entry points in place.
    const auto boundTick = scintillaApi().tick;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scintillaLibraryPlace().name = c.file;
        scintillaLibraryPlace().folders = {c.folder};
        // The widget's constructor does the loading, so the loader's error must come out of it
        // unchanged rather than leave an editor without a library.
        const std::string message = zq::test::thrownMessage([] { widgets::SciEditor editor; });
        EXPECT_TRUE(message.starts_with(c.messageStart)) << message;
        // The wording of the system's reason varies, so only its presence is checked, by the
        // message being longer than the expected start.
        EXPECT_GT(message.size(), c.messageStart.size()) << "the system's reason follows";
        EXPECT_EQ(scintillaApi().tick, boundTick) << "the bound entry points stay";
    }
}

TEST_F(Binding, TheWorkingDirectoryIsNeverSearched) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path planted =
        std::filesystem::temp_directory_path() / ("zq-sci-cwd-" + std::to_string(getpid()));
    const std::filesystem::path empty = planted / "empty";
    std::filesystem::create_directories(empty);
    // A library that really loads is put into the working directory, so a search there would
    // succeed and no error would come.
    std::filesystem::copy_file(std::string(ZQ_BINARY_DIR) + "/libSciLexer.so", planted / "libSciLexer.so",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(planted);
    // An empty folder name joined to the file's name could stand for the working directory, so it
    // has to be passed over. The second folder exists but holds no library, and the error must
    // name the path inside it.
    scintillaLibraryPlace().folders = {"", empty.string()};
    const std::string message = zq::test::thrownMessage([] { loadScintilla(); });
    // Restored before the folder is removed and before the check, so that later tests do not run
    // in a directory that no longer exists.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(planted);
    EXPECT_TRUE(message.starts_with("Couldn't load shared library '" + (empty / "libSciLexer.so").string() + "' : "))
        << message;
}

} // namespace
} // namespace zq::wendel

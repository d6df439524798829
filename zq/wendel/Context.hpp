#pragma once
// The one GUI of the process, reached through gui(): the frame cycle
// (begin, widget calls, end, render), the widget tree and the dotted name
// path that qualifies names, the open containers of immediate-mode calls,
// the layout, time and render broadcasts, and input routing with hover,
// keyboard focus and global handlers.

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "zq/input/Input.hpp"
#include "zq/wendel/Property.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetTree.hpp"
#include "zq/wendel/model/Core.hpp"

namespace zq::wendel {

struct Config;
class GuiContext;
class VirtualFolder;
struct WidgetTypeSpec;

// Turns input records into widget events for its context.
class GuiInputReader : public zq::input::InputReader {
public:
    explicit GuiInputReader(GuiContext& context);

    virtual int buttonBit(int index) const { return 1 << index; }
    virtual void handleKeyboard(const zq::input::KeyboardInput& record);
    virtual void handleMouseMove(vec2 pos, vec2 delta, vec2 global);
    virtual void handleMouse(const zq::input::MouseInput& record);

    // The last pointer position in client pixels; (0, 0) before any move.
    vec2 pointer{0.0f, 0.0f};

private:
    void pressStep(int index, int bit);
    void releaseStep(int index, int bit);

    GuiContext& context_;
};

class GuiContext {
public:
    using WidgetList = std::vector<std::shared_ptr<IWidget>>;
    using GlobalHandler = std::function<bool(Event&)>;
    static constexpr int buttonCount = 7;

    GuiContext();
    virtual ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    // Frame cycle.
    virtual void rebuildTree();
    // Hands queued input to the widgets as they were attached last frame,
    // then starts a frame on the config (a different config object rebuilds
    // the tree). Throws WendelException for a null config.
    virtual GuiContext& begin(std::shared_ptr<Config> config);
    // Attaches the used widgets, ends their frame, lays them out and
    // advances time.
    virtual GuiContext& end();
    virtual void notifyFrameEnd();
    virtual void updateTime();
    // Frames advance time by this many seconds instead of by the clock
    // (tests); nullopt goes back to the clock.
    void fixedTimeStep(std::optional<float> seconds) { fixedTimeStep_ = seconds; }
    // Each top-level widget in order; stops at the first non-zero result.
    virtual int iterTopWidgets(const IWidget::ChildCallback& callback);
    virtual void broadcast(Event& event);
    virtual void doLayout();
    virtual void render(GuiRenderer& renderer);

    // Name path.
    virtual GuiContext& push(std::string_view name);
    // Throws WendelException without a matching push.
    virtual void pop();
    // The name qualified by the name path ("." at the front: absolute),
    // assembled in buffer; a result that does not fit throws.
    virtual std::string_view fullPath(std::string_view name, std::span<char> buffer) const;
    const std::string& namePath() const { return namePath_; }

    // Open containers.
    virtual GuiContext& openWidget(std::string_view name);
    virtual void open(std::string_view name) { openWidget(name); }
    virtual GuiContext& openOverlay();
    // Throws WendelException without an open container.
    virtual void close();
    IWidget* topOpenWidget() const;
    std::size_t openDepth() const { return containerStack_.size(); }

    // The widget named "overlay" in the root namespace.
    virtual IWidget& overlay();
    virtual void addToOverlay(std::shared_ptr<IWidget> widget);

    virtual void retained() { retainedMode_ = true; }
    virtual void immediate() { retainedMode_ = false; }
    bool isRetained() const { return retainedMode_; }

    virtual void attachUsedWidgets();
    virtual const WidgetTypeSpec& getWidgetTypeSpec(std::string_view name) const;

    // The immediate-mode widget call: the widget of class W for this call
    // site and index, or of the config slot `name`.
    template <typename W>
    W& getWidget(const WidgetId& id, std::string_view name);
    template <typename W>
    W& widget(std::string_view name = {}, GuiId index = -1, const CallSite& where = CallSite::current()) {
        return getWidget<W>(WidgetId::of<W>(index, where), name);
    }

    // Properties by dotted path (qualified by the name path).
    template <typename T>
    T getProperty(std::string_view path);
    template <typename T>
    void setProperty(std::string_view path, const T& value);

    // Input.
    virtual void dispatchGlobal(Event& event);
    virtual void setFocus(IWidget& widget);
    virtual void widgetsAt(vec2 point, WidgetList& out);
    virtual void sendFocusEvents();
    // Created with the reader on first use; the window writes records into it.
    virtual const std::shared_ptr<zq::input::InputChannel>& inputChannel();
    virtual vec2 mousePos() const { return mousePosition_; }
    template <typename E>
    void addGlobalHandler(std::function<bool(E&)> handler) {
        addGlobalHandler(E::staticClass(), [h = std::move(handler)](Event& e) { return h(static_cast<E&>(e)); });
    }
    void addGlobalHandler(const EventClass& cls, GlobalHandler handler);
    // How many global handlers wait for events of exactly this class.
    std::size_t globalHandlerCount(const EventClass& cls) const;

    // The GUI's virtual file system (fonts, style images, config files): the
    // one of the Vfs module, shared with the config loader.
    std::shared_ptr<VirtualFolder> vfs() const;
    void createVfs();
    void resetVfs(const std::filesystem::path& path);
    void mount(const std::filesystem::path& path);

    const std::shared_ptr<WidgetTree>& treeRoot() const { return root_; }
    WidgetTree* currentNode() const { return current_; }
    const std::shared_ptr<Config>& currentConfig() const { return config_; }
    const WidgetList& focus() const { return focusPath_; }
    const WidgetList& hovered() const { return hoverPrev_; }

private:
    friend class GuiInputReader;

    struct OpenContainer {
        WidgetTree* node;
        IWidget* container;
        std::string subName;
    };

    WidgetTree& nodeForCall(const WidgetId& id, std::string_view name);
    // Steps 3 to 6 of a widget call for class `cls`: marks the node, creates
    // its widget when missing, places an unnamed one in the open container.
    IWidget& useNode(WidgetTree& node, std::type_index cls, bool named);
    struct Located {
        IPropertySupport* owner;
        const Property* property;
    };
    Located locateProperty(std::string_view path, const PropertyType& type, bool forWriting);
    [[noreturn]] static void throwWrongClass(const IWidget& widget, std::string_view name, std::type_index wanted);

    std::vector<std::size_t> namePathStack_;
    std::string namePath_;
    std::shared_ptr<Config> config_;
    std::shared_ptr<WidgetTree> root_;
    std::vector<OpenContainer> containerStack_;
    bool retainedMode_ = false;
    WidgetTree* current_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> frameStart_;
    std::optional<float> fixedTimeStep_;

    std::map<const EventClass*, std::vector<GlobalHandler>> globalHandlers_;
    std::array<WidgetList, buttonCount> pressTargets_;
    WidgetList hoverPrev_;
    WidgetList oldFocusPath_;
    std::array<WidgetList, buttonCount> buttonTargets_;
    WidgetList hoverNow_;
    WidgetList focusPath_;
    std::shared_ptr<GuiInputReader> reader_;
    std::shared_ptr<zq::input::InputChannel> channel_;
    vec2 mousePosition_;
};

// The GUI context, created on first use.
GuiContext& gui();
// Drops the GUI context; the next gui() creates a fresh one (tests).
void resetGui();

template <typename W>
W& GuiContext::getWidget(const WidgetId& id, std::string_view name) {
    WidgetTree& node = nodeForCall(id, name);
    IWidget& widget = useNode(node, typeid(W), !name.empty());
    // The exact class first: a cheap test for the usual case.
    auto* typed = typeid(widget) == typeid(W) ? static_cast<W*>(&widget) : dynamic_cast<W*>(&widget);
    if (!typed) throwWrongClass(widget, name, typeid(W));
    return *typed;
}

template <typename T>
T GuiContext::getProperty(std::string_view path) {
    Located at = locateProperty(path, PropertyType::of<T>(), false);
    return at.property->getter<T>(*at.owner)();
}

template <typename T>
void GuiContext::setProperty(std::string_view path, const T& value) {
    Located at = locateProperty(path, PropertyType::of<T>(), true);
    at.property->setter<T> (*at.owner)(value);
}

} // namespace zq::wendel

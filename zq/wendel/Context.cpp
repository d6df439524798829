/*
 * Runs an immediate-mode GUI over a tree of nodes that is kept while the config stays the same. In
 * each frame, begin delivers queued input to the tree as the last frame left it and then resets or
 * rebuilds it, widget calls find or create nodes, and end attaches the widgets, lays them out and
 * advances time; render draws the result. The name path and the container stack decide where calls
 * land, and both must be empty again at end. GuiInputReader turns input records into events,
 * offering keys and button events to the global handlers before the widgets.
 */
#include "zq/wendel/Context.hpp"

#include <algorithm>

#include "zq/core/Exception.hpp"
#include "zq/utils/Memory.hpp"
#include "zq/utils/data/ComboArray.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/GuiRenderer.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel {

using zq::input::KeyboardInput;
using zq::input::MouseInput;

namespace {

// Callers qualify names in a fixed buffer of this size.
constexpr std::size_t pathBufferSize = 256;

// Function-local, so the slot is constructed before its first use even if another static
// initializer asks for it.
std::unique_ptr<GuiContext>& contextSlot() {
    static std::unique_ptr<GuiContext> context_;
    return context_;
}

vec2 toVec2(zq::input::vec2i v) { return vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

// The children of a widget, front-most (last added) first, held so that a
// handler that removes one does not free it under the walk.
GuiContext::WidgetList childrenFrontToBack(IWidget& widget) {
    GuiContext::WidgetList children;
    widget.iterChildren([&](IWidget& child) {
        children.push_back(child.shared_from_this());
        return 0;
    });
    std::reverse(children.begin(), children.end());
    return children;
}

// Sends the event to each widget in order; stops after the first Stop.
void sendUntilStop(const GuiContext::WidgetList& widgets, std::size_t from, Event& event) {
    for (std::size_t i = from; i < widgets.size(); ++i)
        if (widgets[i]->handleEvent(event) == EventHandling::Stop) return;
}

// Delivers a pointer event to the first `count` widgets, listed front-most
// first: the first pass outward until one stops it, then the second pass
// back over those visited (the stopper too when `stopperGetsSecondPass`),
// each time with the pointer in the widget's own coordinates.
template <typename E>
void sendOutwardAndBack(const GuiContext::WidgetList& widgets, std::size_t count, E& event, vec2 pointer,
                        bool stopperGetsSecondPass) {
    // With three widgets of which the second (j = 1) stops the event, back is 2 if the stopper
    // gets its second pass, which visits 1 then 0, and 1 if it does not, which visits 0 alone.
    // Without a stop, all count widgets are visited again.
    std::size_t back = count;
    for (std::size_t j = 0; j < count; ++j) {
        event.firstPass = true;
        event.pos = pointer - widgets[j]->globalOffset();
        if (widgets[j]->handleEvent(event) == EventHandling::Stop) {
            event.handled = true;
            back = stopperGetsSecondPass ? j + 1 : j;
            break;
        }
    }
    for (std::size_t j = back; j-- > 0;) {
        event.firstPass = false;
        // Computed again because a handler may have moved the widget since the first pass.
        event.pos = pointer - widgets[j]->globalOffset();
        // A Stop in this pass marks the event handled but does not end the pass.
        if (widgets[j]->handleEvent(event) == EventHandling::Stop) event.handled = true;
    }
}

bool contains(const GuiContext::WidgetList& list, const IWidget* widget) {
    return std::any_of(list.begin(), list.end(), [&](const auto& w) { return w.get() == widget; });
}

// container.addChild(child); a container that takes no children is
// reported with the names of both widgets.
void addChildNamed(IWidget& container, std::string_view containerName, const std::shared_ptr<IWidget>& child,
                   std::string_view childName) {
    // Only a WendelException is reworded; other exceptions pass through as they are.
    try {
        OpenWidgetProxy(container).add(child);
    } catch (const WendelException& e) {
        throwWendelException("The widget '{}' ({}) cannot take the widget '{}' ({}): {}", containerName,
                             widgetClassName(container), childName, widgetClassName(*child), e.message());
    }
}

} // namespace

// Creates the context on first use and again after resetGui, which leaves references returned
// earlier dangling.
GuiContext& gui() {
    auto& slot = contextSlot();
    if (!slot) slot = std::make_unique<GuiContext>();
    return *slot;
}

void resetGui() { contextSlot().reset(); }

// NaN marks the position as unknown until the first Move record arrives.
GuiContext::GuiContext()
    : mousePosition_(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()) {}

GuiContext::~GuiContext() = default;

// ---- Frame cycle ----

void GuiContext::rebuildTree() { root_ = buildWidgetTree(*config_); }

GuiContext& GuiContext::begin(std::shared_ptr<Config> newConfig) {
    // Handlers run against the previous frame's tree, before it is reset or replaced. This also
    // precedes the config check, so input is dispatched even when newConfig is null.
    inputChannel()->dispatchAll();
    if (!newConfig) throwWendelException("GuiContext.begin needs a loaded config, not {}", nullptr);
    // A frame that ended in an exception may have left containers open: they
    // must not receive this frame's widgets (after a rebuild they are gone).
    containerStack_.clear();
    // Configs are compared by pointer: passing the same object again keeps the tree, even if its
    // contents were changed, while a newly loaded one causes a rebuild.
    if (newConfig != config_ || !root_) {
        config_ = std::move(newConfig);
        try {
            rebuildTree();
        } catch (...) {
            // Without a tree, the next begin builds again instead of
            // resetting nothing.
            config_.reset();
            root_.reset();
            // This is a plain pointer into the tree, so it must not outlive root_.
            current_ = nullptr;
            throw;
        }
    } else {
        root_->resetFrame();
    }
    current_ = root_.get();
    // Set here only for the first frame. After that updateTime moves it on, so a delta runs from
    // one end to the next.
    if (!frameStart_) frameStart_ = std::chrono::steady_clock::now();
    return *this;
}

GuiContext& GuiContext::end() {
    // Unbalanced calls would leave the next frame on stale containers and
    // names: start it clean and report the caller's error.
    if (!containerStack_.empty() || !namePathStack_.empty()) {
        // Counted before the clearing, for the message. The throw also skips updateTime, so the
        // next delta covers this frame as well.
        std::size_t open = containerStack_.size(), pushed = namePathStack_.size();
        containerStack_.clear();
        namePathStack_.clear();
        namePath_.clear();
        throwWendelException("GuiContext.end: {} open container(s) not closed and {} name(s) not popped", open, pushed);
    }
    // Attaching comes first, so that widgets new in this frame get onFrameEnd and a place in the
    // layout. Time moves last, so sizes changed by its handlers are laid out by the next end.
    if (root_) attachUsedWidgets();
    notifyFrameEnd();
    doLayout();
    updateTime();
    return *this;
}

void GuiContext::notifyFrameEnd() {
    iterTopWidgets([](IWidget& top) {
        return WidgetIter<WidgetIterDir::BackToFront>(top).forEach([](IWidget& w) {
            w.onFrameEnd();
            return 0;
        });
    });
}

void GuiContext::updateTime() {
    auto now = std::chrono::steady_clock::now();
    float delta = frameStart_ ? std::chrono::duration<float>(now - *frameStart_).count() : 0.0f;
    // The fixed step replaces the measured time, but frameStart_ still follows the clock, so going
    // back to measured time causes no jump.
    if (fixedTimeStep_) delta = *fixedTimeStep_;
    frameStart_ = now;
    TimeUpdateEvent event(delta);
    broadcast(event);
}

// Calls back for the widget of each node directly under the root and returns the first non-zero
// result, which ends the walk. widgetsAt uses that to stop searching; a callback that must see
// every tree returns 0.
int GuiContext::iterTopWidgets(const IWidget::ChildCallback& callback) {
    if (!root_) return 0;
    // By index and holding each widget: a callback may add top-level nodes.
    const auto& nodes = root_->children();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::shared_ptr<IWidget> widget = nodes[i]->widget();
        if (!widget) continue;
        if (int r = callback(*widget)) return r;
    }
    return 0;
}

void GuiContext::broadcast(Event& event) {
    iterTopWidgets([&](IWidget& top) {
        top.handleEventInTree(event);
        return 0;
    });
}

// Three separate broadcasts, so that one pass has gone to all top-level widgets before the next
// one starts.
void GuiContext::doLayout() {
    MinimizeLayoutEvent minimize;
    broadcast(minimize);
    ExpandLayoutEvent expand;
    broadcast(expand);
    CalcOffsetsEvent offsets;
    broadcast(offsets);
}

void GuiContext::render(GuiRenderer& renderer) {
    renderer.resetClip();
    RenderEvent event(&renderer);
    broadcast(event);
}

// ---- Name path ----

GuiContext& GuiContext::push(std::string_view name) {
    // The length before the push is what pop cuts back to. Pushing "a" and then "b" records 0 and
    // 1 and gives "a.b"; one pop resizes it to 1, leaving "a".
    namePathStack_.push_back(namePath_.size());
    if (!namePath_.empty()) namePath_ += '.';
    namePath_ += name;
    return *this;
}

void GuiContext::pop() {
    if (namePathStack_.empty())
        throwWendelException("GuiContext.pop without a matching push (name path '{}')", namePath_);
    namePath_.resize(namePathStack_.back());
    namePathStack_.pop_back();
}

std::string_view GuiContext::fullPath(std::string_view name, std::span<char> buffer) const {
    // A leading dot bypasses the name path: under the path "a", the name "b" gives "a.b" but ".b"
    // gives "b". The text is built in the caller's buffer, so the result must not be used after
    // that buffer is gone.
    std::string_view result(buffer.data(), 0);
    if (!name.empty() && name.front() == '.') return zq::utils::append(result, buffer, {name.substr(1)});
    if (namePath_.empty()) return zq::utils::append(result, buffer, {name});
    return zq::utils::append(result, buffer, {namePath_, ".", name});
}

// ---- Open containers ----

GuiContext& GuiContext::openWidget(std::string_view name) {
    if (!current_ || !current_->widget())
        throwWendelException("GuiContext.openWidget: no widget to open '{}' in (call a widget first)", name);
    IWidget* container = current_->widget()->lookupSub(name);
    if (!container)
        throwWendelException("GuiContext.openWidget: a {} has no sub-widget '{}'", widgetClassName(*current_->widget()),
                             name);
    // The node becomes the parent node of unnamed calls and the container takes their widgets. The
    // name is copied because the caller's view may not last until close.
    containerStack_.push_back({current_, container, std::string(name)});
    return *this;
}

GuiContext& GuiContext::openOverlay() {
    if (!root_) throwWendelException("The name '{}' was not found in the '{}' namespace", "overlay", "");
    // Looked up from the root without fullPath, so pushed names have no effect here.
    WidgetTree& node = root_->getNode("overlay");
    if (!node.widget()) throwWendelException("The overlay '{}' has no widget", "overlay");
    IWidget* container = node.widget()->lookupSub("");
    if (!container) throwWendelException("The overlay (a {}) takes no children", widgetClassName(*node.widget()));
    containerStack_.push_back({&node, container, std::string()});
    return *this;
}

void GuiContext::close() {
    if (containerStack_.empty()) throwWendelException("GuiContext.close without an open container");
    // The opened widget is current again, so another of its parts can be opened next. After
    // openOverlay this is the overlay's node, not the widget that was used before it.
    current_ = containerStack_.back().node;
    containerStack_.pop_back();
}

IWidget* GuiContext::topOpenWidget() const {
    return containerStack_.empty() ? nullptr : containerStack_.back().container;
}

IWidget& GuiContext::overlay() {
    if (!root_) throwWendelException("The name '{}' was not found in the '{}' namespace", "overlay", "");
    WidgetTree& node = root_->getNode("overlay");
    if (!node.widget()) throwWendelException("The overlay '{}' has no widget", "overlay");
    return *node.widget();
}

// Adds to the overlay widget directly without making a tree node, so the used marks of a frame do
// not cover this widget.
void GuiContext::addToOverlay(std::shared_ptr<IWidget> widget) { overlay().addChild(std::move(widget)); }

// ---- Widget tree ----

void GuiContext::attachUsedWidgets() {
    // Walks the node tree, parents first, and attaches the widgets that useNode left without a
    // parent: named ones, and unnamed ones made with no container open. The lambda receives itself
    // as self because it cannot refer to itself by name.
    auto visit = [](auto& self, WidgetTree& node, WidgetTree* parent) -> void {
        const auto& widget = node.widget();
        IWidget* parentWidget = parent ? parent->widget().get() : nullptr;
        // A widget below a node that has none stays parentless, and one that still has its parent
        // is not added twice.
        if (parentWidget && node.used && widget && !widget->hasParent()) {
            IWidget* container = parentWidget->lookupSub(node.subName);
            if (!container)
                throwWendelException("The widget '{}' ({}) has no sub-widget '{}' to take the widget '{}'",
                                     parent->name(), widgetClassName(*parentWidget), node.subName, node.name());
            addChildNamed(*container, parent->name(), widget, node.name());
        }
        // An unused node hides its whole branch: used nodes below it are not attached either. The
        // root is held to the same test.
        if (!node.used) return;
        for (std::size_t i = 0; i < node.children().size(); ++i) self(self, *node.children()[i], &node);
    };
    visit(visit, *root_, nullptr);
}

const WidgetTypeSpec& GuiContext::getWidgetTypeSpec(std::string_view name) const {
    // The first match wins. As loadConfig appends imported types after the root file's own, a root
    // type hides an imported one of the same name.
    if (config_)
        for (const auto& type : config_->widgetTypes)
            if (type->name == name) return *type;
    throw zq::core::Exception(zq::utils::format("Custom widget '{}' not defined in the config", name));
}

WidgetTree& GuiContext::nodeForCall(const WidgetId& id, std::string_view name) {
    if (!root_) throwWendelException("A widget call needs a frame: call GuiContext.begin first");
    if (!name.empty()) {
        char buffer[pathBufferSize];
        return root_->getNode(fullPath(name, buffer));
    }
    // An unnamed call belongs to the innermost open container. With none open it becomes a sibling
    // of the widget used last, or a child of the root right after begin, when current_ is the root
    // itself.
    WidgetTree* parent = root_.get();
    if (!containerStack_.empty())
        parent = containerStack_.back().node;
    else if (current_ && current_ != root_.get())
        parent = current_->parent();
    return parent->getOrCreateChild(id);
}

IWidget& GuiContext::useNode(WidgetTree& node, std::type_index cls, bool named) {
    // Set before the early return below, so that openWidget also works after a retained call.
    current_ = &node;
    if (retainedMode_) {
        // From its second retained-mode call on, a node that has a widget returns it as it is,
        // without renewing the used mark or attaching it.
        if (node.retained && node.widget()) return *node.widget();
        node.retained = true;
    }
    node.used = true;
    if (!node.widget()) {
        std::string where = named ? zq::utils::format("the widget call '{}'", node.name())
                                  : std::string("an immediate-mode widget call");
        node.widget(createWidget(registeredTypeName(cls), where));
    }
    const std::shared_ptr<IWidget>& widget = node.widget();
    // Unnamed widgets enter the innermost container in call order. A named widget's place follows
    // from its path, so even inside an open container it is left for attachUsedWidgets.
    if (!named && !containerStack_.empty() && !widget->hasParent()) {
        addChildNamed(*containerStack_.back().container, containerStack_.back().node->name(), widget, node.name());
        node.subName = containerStack_.back().subName;
    }
    return *widget;
}

// The text of type_index::name is implementation-defined, so it serves only for classes without a
// registered name.
void GuiContext::throwWrongClass(const IWidget& widget, std::string_view name, std::type_index wanted) {
    // The class asked for by its type name when it has one.
    std::string wantedName = isRegisteredClass(wanted) ? registeredTypeName(wanted) : std::string(wanted.name());
    throwWendelException("The widget '{}' is a {}, not the class asked for ({})", name, widgetClassName(widget),
                         wantedName);
}

GuiContext::Located GuiContext::locateProperty(std::string_view path, const PropertyType& type, bool forWriting) {
    char buffer[pathBufferSize];
    std::string_view qualified = fullPath(path, buffer);
    // The last dot parts widget from property: with "panel" pushed, "ok.text" becomes
    // "panel.ok.text", which is property "text" of widget "panel.ok". A bare "text" then means a
    // property of "panel" itself; with nothing pushed it has no dot and is refused.
    auto dot = qualified.rfind('.');
    if (dot == std::string_view::npos)
        throw zq::core::Exception(zq::utils::format("'{}' is not a valid property", qualified));
    std::string_view widgetPath = qualified.substr(0, dot);
    std::string_view name = qualified.substr(dot + 1);
    IWidget* widget = root_ ? root_->findWidget(widgetPath) : nullptr;
    if (!widget) throwWendelException("getProperty: could not locate widget '{}'", widgetPath);
    const Property* property = nullptr;
    IPropertySupport* owner = nullptr;
    if (!widget->findProperty(name, property, owner))
        throw zq::core::Exception(
            zq::utils::format("Unable to find property '{}' in a {}", name, widgetClassName(*widget)));
    // The types must be equal; no conversion is tried, not even for reading.
    if (!(property->type == type))
        throw zq::core::Exception(
            zq::utils::format("Proprty '{}' is a {}, not a {}", name, property->type.name, type.name));
    if (forWriting && property->readOnly)
        throw zq::core::Exception(zq::utils::format("Proprty '{}' is read-only", name));
    return {owner, property};
}

// ---- File system ----

std::shared_ptr<VirtualFolder> GuiContext::vfs() const { return zq::wendel::vfs(); }
// The qualified name reaches the free function. Unqualified, it would find this member and
// recurse.
void GuiContext::createVfs() { zq::wendel::createVfs(); }
void GuiContext::resetVfs(const std::filesystem::path& path) { zq::wendel::resetVfs(path); }
void GuiContext::mount(const std::filesystem::path& path) { zq::wendel::mount(path); }

// ---- Input: global handlers, hit test, focus ----

void GuiContext::addGlobalHandler(const EventClass& cls, GlobalHandler handler) {
    // Keyed by the address of the class object, so registration and event must refer to the same
    // EventClass instance. A handler stays registered until it returns true.
    globalHandlers_[&cls].push_back(std::move(handler));
}

std::size_t GuiContext::globalHandlerCount(const EventClass& cls) const {
    const auto it = globalHandlers_.find(&cls);
    // Handlers that are being run by dispatchGlobal are out of the table and not counted.
    return it == globalHandlers_.end() ? 0 : it->second.size();
}

void GuiContext::dispatchGlobal(Event& event) {
    // Goes from the event's own class up through its bases, so a base-class handler also hears
    // derived events, after the more specific handlers.
    for (const EventClass* cls = &event.eventClass(); cls; cls = cls->base) {
        auto it = globalHandlers_.find(cls);
        if (it == globalHandlers_.end()) continue;
        // Taken out of the table, so handlers registered meanwhile land in a
        // fresh list ahead of the survivors.
        std::vector<GlobalHandler> handlers = std::move(it->second);
        globalHandlers_.erase(it);
        // If B of the handlers A, B, C returns true and C registers D for the same class, kept is
        // A, C and the list ends as D, A, C. D does not run for this event.
        std::vector<GlobalHandler> kept;
        std::size_t i = 0;
        auto putBack = [&] {
            if (kept.empty()) return;
            auto& slot = globalHandlers_[cls];
            slot.insert(slot.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
        };
        try {
            for (; i < handlers.size(); ++i)
                if (!handlers[i](event)) kept.push_back(std::move(handlers[i]));
        } catch (...) {
            // A throwing handler loses neither itself nor those after it.
            for (; i < handlers.size(); ++i) kept.push_back(std::move(handlers[i]));
            putBack();
            throw;
        }
        putBack();
    }
}

void GuiContext::widgetsAt(vec2 point, WidgetList& out) {
    out.clear();
    iterTopWidgets([&](IWidget& top) {
        std::size_t before = out.size();
        WidgetIter<WidgetIterDir::FrontToBack>(top)
            .filter([&](IWidget& w) { return w.containsGlobal(point); })
            .forEach([&](IWidget& w) {
                // Holding the widget keeps it alive while handlers work through the list, even if
                // one of them removes it from the tree.
                out.push_back(w.shared_from_this());
                return 0;
            });
        // The first top-level tree with a hit ends the search, so a list never mixes widgets of
        // two trees.
        return out.size() > before ? 1 : 0;
    });
}

void GuiContext::setFocus(IWidget& widget) {
    oldFocusPath_ = focusPath_;
    focusPath_.clear();
    // Runs from the widget out to its outermost parent, front-most first like a hit list, so
    // sendFocusEvents can compare paths from either source.
    for (IWidget* w = &widget; w; w = w->parent()) focusPath_.push_back(w->shared_from_this());
    sendFocusEvents();
}

void GuiContext::sendFocusEvents() {
    // Copies: a focus handler may move the focus again.
    const WidgetList before = oldFocusPath_, after = focusPath_;
    // Events start at the first index where the paths differ. From [button, panel] to [label,
    // panel] that is 0: button then panel get the loss, label then panel the gain, each until a
    // Stop. Equal paths send nothing.
    const std::size_t n = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < n; ++i) {
        IWidget* a = i < before.size() ? before[i].get() : nullptr;
        IWidget* b = i < after.size() ? after[i].get() : nullptr;
        if (a == b) continue;
        LoseFocusEvent lose;
        sendUntilStop(before, i, lose);
        GainFocusEvent gain;
        sendUntilStop(after, i, gain);
        return;
    }
}

const std::shared_ptr<zq::input::InputChannel>& GuiContext::inputChannel() {
    // Channel and reader are made together on first request. Input written to the channel waits
    // there until the next begin dispatches it.
    if (!channel_) {
        channel_ = std::make_shared<zq::input::InputChannel>();
        reader_ = std::make_shared<GuiInputReader>(*this);
        channel_->addReader(reader_);
    }
    return channel_;
}

// ---- Input reader ----

GuiInputReader::GuiInputReader(GuiContext& context) : context_(context) {
    // The lambdas capture this, so the reader must stay at its address once built.
    registerHandler<KeyboardInput>([this](const KeyboardInput* record) { handleKeyboard(*record); });
    registerHandler<MouseInput>([this](const MouseInput* record) { handleMouse(*record); });
}

void GuiInputReader::handleKeyboard(const KeyboardInput& record) {
    // Called once for the global handlers and once for the widgets, so changes a global handler
    // makes to its event do not reach the widgets.
    auto makeEvent = [&] {
        KeyboardEvent e;
        e.keySym = static_cast<int>(record.keySym);
        e.down = record.type == KeyboardInput::Type::Down;
        e.unicode = record.unicode;
        e.modifiers = static_cast<int>(record.modifiers);
        return e;
    };
    KeyboardEvent global = makeEvent();
    context_.dispatchGlobal(global);
    // Copied after the global handlers have run: a focus change they make applies to this key, one
    // made by a widget only to the next.
    const GuiContext::WidgetList path = context_.focusPath_;
    if (path.empty()) return;

    KeyboardEvent event = makeEvent();
    std::size_t stop = path.size();
    for (std::size_t i = 0; i < path.size(); ++i) {
        event.firstPass = true;
        if (path[i]->handleEvent(event) == EventHandling::Stop) {
            event.handled = true;
            stop = i;
            break;
        }
    }
    // Goes back over the widgets before the stopper, which is not called again. If the third of
    // four stops the key, stop is 2 and the pass visits 1, then 0. Results are ignored here.
    for (std::size_t i = stop; i-- > 0;) {
        event.firstPass = false;
        path[i]->handleEvent(event);
    }
}

void GuiInputReader::handleMouse(const MouseInput& record) {
    const int buttons = static_cast<int>(record.buttons);
    switch (record.type) {
    case MouseInput::Type::Move: {
        // Button records use this stored pointer and their own position is not read, so a press
        // lands where the last Move left it.
        pointer = toVec2(record.position);
        context_.mousePosition_ = pointer;
        context_.widgetsAt(pointer, context_.hoverNow_);
        // Copies, because handlers may change the context's lists during the walks.
        const GuiContext::WidgetList prev = context_.hoverPrev_, now = context_.hoverNow_;
        MouseLeaveEvent leave;
        for (const auto& w : prev)
            if (!contains(now, w.get()) && w->handleEvent(leave) == EventHandling::Stop) break;
        // Walks front to back. A widget that was already hovered gets no second enter event, but
        // it can still shield those behind it through blocksHover.
        MouseEnterEvent enter;
        for (const auto& w : now) {
            if (contains(prev, w.get())) {
                if (w->blocksHover(enter)) break;
                continue;
            }
            if (w->handleEvent(enter) == EventHandling::Stop) break;
            if (w->blocksHover(enter)) break;
        }
        // Must come before hoverPrev_ is replaced: handleMouseMove gathers both hover lists, so a
        // widget the pointer has just left still hears this move.
        handleMouseMove(pointer, toVec2(record.move), toVec2(record.global));
        context_.hoverPrev_ = context_.hoverNow_;
        context_.hoverNow_.clear();
        break;
    }
    case MouseInput::Type::ButtonDown:
        // One record may carry several buttons. Each gets its own press, lowest index first.
        for (int i = 0; i < GuiContext::buttonCount; ++i)
            if (buttons & buttonBit(i)) pressStep(i, buttonBit(i));
        for (int i = 0; i < GuiContext::buttonCount; ++i)
            if (buttons & buttonBit(i)) {
                auto index = static_cast<std::size_t>(i);
                // Keeps what was under the press, for releaseStep to compare with what is under
                // the release.
                context_.pressTargets_[index] = std::move(context_.buttonTargets_[index]);
                // A moved-from vector has unspecified contents; clearing it makes it empty for
                // certain.
                context_.buttonTargets_[index].clear();
            }
        break;
    case MouseInput::Type::ButtonUp:
        for (int i = 0; i < GuiContext::buttonCount; ++i)
            if (buttons & buttonBit(i)) releaseStep(i, buttonBit(i));
        break;
    }
}

void GuiInputReader::pressStep(int index, int bit) {
    auto i = static_cast<std::size_t>(index);
    MouseButtonEvent global;
    global.setButton(bit);
    global.down = true;
    global.pos = pointer;
    context_.dispatchGlobal(global);
    context_.widgetsAt(pointer, context_.buttonTargets_[i]);
    // Button 0 moves the focus to the widgets hit, before the press itself is delivered. Pressing
    // where there is no widget empties the path and so takes the focus away.
    if (index == 0) {
        context_.oldFocusPath_ = context_.focusPath_;
        context_.focusPath_ = context_.buttonTargets_[0];
        context_.sendFocusEvents();
    }

    // A press travels inward, from parent to children and back out, while a release starts at the
    // front-most widget. When a child stops it, the parent still gets its second pass; a widget
    // that stops the first pass gets no second one, and its children are not called.
    MouseButtonEvent event;
    event.setButton(bit);
    event.down = true;
    // Whether the widget stopped the event (its later siblings are skipped).
    auto route = [&](auto& self, IWidget& widget) -> bool {
        // A miss cuts off the whole branch, so a child reaching outside its parent cannot be
        // pressed there.
        if (!widget.containsGlobal(pointer)) return false;
        event.firstPass = true;
        event.pos = pointer - widget.globalOffset();
        if (widget.handleEvent(event) == EventHandling::Stop) {
            event.handled = true;
            return true;
        }
        bool stopped = false;
        for (const auto& child : childrenFrontToBack(widget))
            if (self(self, *child)) {
                stopped = true;
                break;
            }
        event.firstPass = false;
        // Set again because the children left their own coordinates in the shared event.
        event.pos = pointer - widget.globalOffset();
        if (widget.handleEvent(event) == EventHandling::Stop) {
            event.handled = true;
            stopped = true;
        }
        return stopped;
    };
    context_.iterTopWidgets([&](IWidget& top) {
        route(route, top);
        // Zero even after a stop, so the remaining top-level trees are tried too, with handled
        // still set.
        return 0;
    });
}

void GuiInputReader::releaseStep(int index, int bit) {
    auto i = static_cast<std::size_t>(index);
    MouseButtonEvent global;
    global.setButton(bit);
    global.down = false;
    global.pos = pointer;
    context_.dispatchGlobal(global);
    // A fresh hit test, since the pointer may have moved or the widgets changed since the press.
    context_.widgetsAt(pointer, context_.buttonTargets_[i]);

    // Outward from the front-most widget until a Stop (the stopper
    // included), then back over the visited ones.
    const GuiContext::WidgetList targets = context_.buttonTargets_[i];
    MouseButtonEvent event;
    event.setButton(bit);
    event.down = false;
    sendOutwardAndBack(targets, targets.size(), event, pointer, true);

    // A click goes to the widgets that were under the pointer both at the
    // press and now, counted from the front-most.
    const GuiContext::WidgetList pressed = context_.pressTargets_[i];
    // Pressed [label, button, panel] and now [label, button, window] give 2, so label and button
    // can get the click. If the front-most widgets differ, it is 0 and no widget does.
    std::size_t common = 0;
    while (common < pressed.size() && common < targets.size() && pressed[common] == targets[common]) ++common;
    // Global handlers get a click for every release, even when common is 0.
    ClickEvent globalClick;
    globalClick.setButton(bit);
    globalClick.pos = pointer;
    context_.dispatchGlobal(globalClick);

    ClickEvent click;
    click.setButton(bit);
    // With false, the widget that stops the click is not called for it again.
    sendOutwardAndBack(pressed, common, click, pointer, false);
    context_.buttonTargets_[i].clear();
}

void GuiInputReader::handleMouseMove(vec2 pos, vec2 delta, vec2 global) {
    MouseMoveEvent event;
    event.delta = delta;
    event.globalPos = global;
    event.firstPass = true;
    // Every widget around the pointer or holding a button, each once.
    zq::utils::data::ComboArray<IWidget*> targets;
    auto gather = [&](const GuiContext::WidgetList& list) {
        for (const auto& w : list) targets.append(w.get());
    };
    gather(context_.hoverPrev_);
    gather(context_.hoverNow_);
    for (const auto& list : context_.pressTargets_) gather(list);
    for (const auto& list : context_.buttonTargets_) gather(list);
    auto all = targets.slice();
    // std::unique removes only neighboring duplicates, so equal pointers are sorted together
    // first. The call order thus follows addresses, not depth, and a Stop does not keep the event
    // from the others.
    std::sort(all.begin(), all.end());
    auto last = std::unique(all.begin(), all.end());
    for (auto it = all.begin(); it != last; ++it) {
        event.pos = pos - (*it)->globalOffset();
        (*it)->handleEvent(event);
    }
}

// ---- Widget operations that go through the context ----

Widget& Widget::open(std::string_view name) {
    // Opens a part of the context's current widget, which is this one only if it was the last one
    // used.
    gui().openWidget(name);
    return *this;
}

// Closes the innermost open container, whichever widget this is called on.
void Widget::closeOpened() { gui().close(); }

void Widget::focus() { gui().setFocus(*this); }

} // namespace zq::wendel

/*
 * Opens, places and closes menus and tracks which of their items are active. A menu given to an
 * item's slot goes into the GUI overlay and is positioned beside the item, so it is not a tree
 * child of that item; containsDeep() follows the link from menu to item to slot to submenu
 * instead. Button presses toggle a menu, while global handlers, installed on opening, react to
 * presses outside. At frame end each menu passes its open state on to its items, settles which
 * stay active and drops its one-frame state.
 */
#include "zq/wendel/widgets/Menu.hpp"

#include <utility>

#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/Button.hpp"

namespace zq::wendel::widgets {
namespace {

// A global mouse-button handler that goes with its widget: removed once the
// widget is gone, else when the widget's handler says so.
template <class W>
void addGlobalButtonHandler(W& widget) {
    // A weak pointer, so that the registered handler does not keep the widget alive. The widget
    // must already be owned by a shared_ptr, otherwise lock() yields null and the handler goes at
    // its first event.
    std::weak_ptr<IWidget> self = widget.weak_from_this();
    gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
        auto w = std::dynamic_pointer_cast<W>(self.lock());
        return !w || w->handleGlobalButton(e);
    });
    traceLine("installGlobalButtonHandler");
}

// Candidate positions on one axis, increasing: the menu before the item,
// start edges aligned, end edges aligned, the menu after the item. Returns
// the index of the start-aligned candidate.
int candidates(float itemPos, float itemSize, float menuSize, float (&c)[4]) {
    // Item at 100, 50 wide, menu 30 wide: 70, 100, 120, 150, and the start-aligned index is 1.
    // With a menu 80 wide the raw values are 20, 100, 70, 150; the middle two are swapped to stay
    // increasing, so the index becomes 2. childMenuPosition() relies on this order when it steps
    // to a neighbour to move the menu one way.
    c[0] = itemPos - menuSize;
    c[1] = itemPos;
    c[2] = itemPos + itemSize - menuSize;
    c[3] = itemPos + itemSize;
    if (c[1] <= c[2]) return 1;
    std::swap(c[1], c[2]);
    return 2;
}

// Calls f with every item among the children of the menu's item container.
template <typename F>
void forEachItem(GenericMenu& menu, F&& f) {
    IWidget* container = menu.getSub("");
    if (!container) return;
    container->iterChildren([&f](IWidget& child) {
        // Direct children of other types, such as separators, are passed over; returning 0 lets
        // the walk go on.
        if (auto* item = dynamic_cast<GenericMenuItem*>(&child)) f(*item);
        return 0;
    });
}

} // namespace

// ---- MenuOverlaySlot

IWidget& MenuOverlaySlot::addChild(std::shared_ptr<IWidget> child) {
    // A null child fails the cast too and is reported as "nothing". Both checks come before the
    // overlay is touched, so a refused child changes nothing.
    auto childMenu = std::dynamic_pointer_cast<GenericMenu>(child);
    if (!childMenu)
        throwWendelException("MenuOverlaySlot: the child of a menu item must be a menu (GenericMenu, HMenu, VMenu), "
                             "not {}",
                             child ? widgetClassName(*child) : std::string("nothing"));
    // The owner is null once the item has been destroyed, and for a slot created without an item.
    if (!owner) throwWendelException("MenuOverlaySlot: this slot belongs to no menu item and cannot place a menu");
    gui().addToOverlay(childMenu);
    owner->placeChildMenu(*childMenu);
    menu_ = childMenu;
    return *this;
}

IWidget& MenuOverlaySlot::removeChild(IWidget& child) {
    IWidget& overlay = gui().overlay();
    // A child that is not directly in the overlay is left alone. menu_ is not cleared here, which
    // is why containsDeep() has to ask whether the menu still has a parent.
    if (child.parent() == &overlay) overlay.removeChild(child);
    return *this;
}

bool MenuOverlaySlot::containsDeep(vec2 point) {
    // Only a menu the overlay still shows: one left there from an earlier
    // opening would catch presses in the empty space where it was.
    std::shared_ptr<GenericMenu> shown = menu();
    return shown && shown->hasParent() && shown->containsDeep(point);
}

// ---- GenericMenu

GenericMenu::GenericMenu() {
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
}

int GenericMenu::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

bool GenericMenu::containsDeep(vec2 point) {
    // The items are asked as well because an open submenu may lie wholly outside this menu's
    // rectangle; a press there must not count as outside and close the parent.
    if (containsGlobal(point)) return true;
    bool inside = false;
    forEachItem(*this, [&](GenericMenuItem& item) { inside = inside || item.containsDeep(point); });
    return inside;
}

EventHandling GenericMenu::handleMouseButton(MouseButtonEvent& event) {
    // Toggling happens on the first pass only, so one press flips open_ once; on a later pass the
    // event stops at the menu.
    if (!event.firstPass) return EventHandling::Stop;
    if (event.button() == 1 && event.down) {
        open_ = !open_;
        if (open_)
            installGlobalButtonHandler();
        else
            closedThisFrame_ = false;
    }
    return EventHandling::Continue;
}

EventHandling GenericMenu::handleClick(ClickEvent& event) {
    if (event.firstPass || event.handled) return EventHandling::Continue;
    return EventHandling::Stop;
}

GenericMenu& GenericMenu::openContextMenu() {
    // open_ must be set before the install, which does nothing for a closed menu. If a press
    // outside has closed the menu earlier in this frame, the request is undone below: a press on
    // the control that opens the menu then closes it instead of reopening it at once. The handler
    // just installed stays and serves the next opening.
    open_ = true;
    installGlobalButtonHandler();
    if (closedThisFrame_) {
        traceLine("closing context menu");
        open_ = false;
        closedThisFrame_ = false;
    }
    return *this;
}

GenericMenu& GenericMenu::close() {
    open_ = false;
    return *this;
}

bool GenericMenu::handleGlobalButton(MouseButtonEvent& event) {
    // Returning false keeps the handler registered, also while the menu is closed by other means.
    if (!open_ || !event.down || containsDeep(event.pos)) return false;
    open_ = false;
    // Returning true below removes the handler, so the flag has to be reset with it; otherwise the
    // next opening would install none.
    handlerInstalled_ = false;
    closedThisFrame_ = true;
    return true;
}

void GenericMenu::installGlobalButtonHandler() {
    // A menu closed by close() or by a toggle still has its handler, so the flag prevents a second
    // one on reopening.
    if (handlerInstalled_ || !open_) return;
    handlerInstalled_ = true;
    addGlobalButtonHandler(*this);
}

GenericMenu& GenericMenu::topLevel(bool value) {
    topLevel_ = value;
    return *this;
}

Widget& GenericMenu::onFrameEnd() {
    CustomWidgetT<Group>::onFrameEnd();
    closedThisFrame_ = false;
    bool anyHover = false, anyOpen = false;
    forEachItem(*this, [&](GenericMenuItem& item) {
        // Items of a top-level menu may open only while that menu is open; items of other menus
        // always may. This is set before isOpen() is read, so anyOpen reflects the new state.
        item.openable(open_ || !topLevel_);
        anyHover = anyHover || item.hover();
        anyOpen = anyOpen || item.isOpen();
    });
    // A hovered item deactivates its siblings. With none hovered but one open, nothing changes, so
    // the pointer can leave an item for its child menu without losing it.
    if (anyHover) {
        forEachItem(*this, [](GenericMenuItem& item) {
            if (!item.hover()) item.deactivate();
        });
    } else if (!anyOpen) {
        forEachItem(*this, [](GenericMenuItem& item) { item.deactivate(); });
    }
    return *this;
}

std::vector<Property>& GenericMenu::properties() {
    static std::vector<Property> list;
    return list;
}

// ---- GenericMenuItem

GenericMenuItem::GenericMenuItem() : childSlot_(std::make_shared<MenuOverlaySlot>()) {
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    childSlot_->owner = this;
}

// The slot is shared and may outlive the item. Clearing the back pointer makes a later addChild()
// throw instead of using a destroyed item.
GenericMenuItem::~GenericMenuItem() { childSlot_->owner = nullptr; }

int GenericMenuItem::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

IWidget* GenericMenuItem::getSubWidget(std::string_view name) {
    if (name.empty()) return childSlot_.get();
    return CustomWidgetT<Group>::getSubWidget(name);
}

bool GenericMenuItem::containsDeep(vec2 point) { return containsGlobal(point) || childSlot_->containsDeep(point); }

void GenericMenuItem::deactivate() {
    active_ = false;
    disableStyle("active");
}

EventHandling GenericMenuItem::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    enableStyle("active");
    hover_ = true;
    // Set before the install below, which depends on isOpen().
    active_ = true;
    installGlobalButtonHandler();
    return EventHandling::Continue;
}

EventHandling GenericMenuItem::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    // The item stays active here; the menu's frame-end pass or a press outside ends that.
    hover_ = false;
    return EventHandling::Continue;
}

EventHandling GenericMenuItem::handleClick(ClickEvent&) { return EventHandling::Stop; }

EventHandling GenericMenuItem::handleMouseButton(MouseButtonEvent& event) {
    // Set on release, not on press, and unless something has already handled the event. It lasts
    // until this item's onFrameEnd().
    if (event.button() == 1 && !event.down && !event.handled) clicked_ = true;
    return EventHandling::Continue;
}

vec2 childMenuPosition(vec2 itemPos, vec2 itemSize, vec2 menuSize, int childDir) {
    float x[4], y[4];
    const int xa = candidates(itemPos.x, itemSize.x, menuSize.x, x);
    const int ya = candidates(itemPos.y, itemSize.y, menuSize.y, y);
    int xi = 3, yi = ya; // right of the item, also for an unknown side
    switch (childDir) {
    case GenericMenuItem::Above: xi = xa, yi = 0; break;
    case GenericMenuItem::Left: xi = 0, yi = ya; break;
    case GenericMenuItem::Below: xi = xa, yi = 3; break;
    default: break;
    }
    // Both middle candidates on both axes would put the menu over the item.
    auto covers = [&] { return xi >= 1 && xi <= 2 && yi >= 1 && yi <= 2; };
    vec2 pos(x[xi], y[yi]);
    const float width = GenericMenuItem::placementWidth, height = GenericMenuItem::placementHeight;
    // Item at x 20, 50 wide, menu 80 wide, side Left: the candidates are -60, -10, 20, 70. Index 0
    // gives -60; 1 and 2 would cover the item when y is aligned with it, so the menu flips to 70,
    // right of the item. Indices 0 and 3 never cover, so the inner loops stay within the array.
    if (pos.x < 0 && xi < 3) do {
            do ++xi;
            while (covers());
            pos.x = x[xi];
        } while (pos.x < 0 && xi < 3);
    if (pos.y < 0 && yi < 3) do {
            do ++yi;
            while (covers());
            pos.y = y[yi];
        } while (pos.y < 0 && yi < 3);
    // The same search backwards for the right and bottom limits. It runs after the left and top
    // checks and so has the last word when a menu fits neither way.
    if (pos.x + menuSize.x > width && xi > 0) do {
            do --xi;
            while (covers());
            pos.x = x[xi];
        } while (pos.x + menuSize.x > width && xi > 0);
    if (pos.y + menuSize.y > height && yi > 0) do {
            do --yi;
            while (covers());
            pos.y = y[yi];
        } while (pos.y + menuSize.y > height && yi > 0);
    return pos;
}

void GenericMenuItem::placeChildMenu(GenericMenu& menu) {
    // The menu's size is needed now, before this frame's layout passes.
    MinimizeLayoutEvent minimize;
    // Minimal sizes must be known before expansion hands out the final ones; only then is the
    // menu's frame size valid for placement.
    menu.handleEventInTree(minimize);
    ExpandLayoutEvent expand;
    menu.handleEventInTree(expand);
    // The item's global offset serves as the basis for a parent offset because the menu's parent
    // is the overlay, not the item.
    menu.parentOffset(
        childMenuPosition(globalOffset(), overrideSizeForFrame(), menu.overrideSizeForFrame(), childDir_));
}

bool GenericMenuItem::handleGlobalButton(MouseButtonEvent& event) {
    // A press on the item or in its submenu keeps both the handler and the active state. An item
    // deactivated at frame end also keeps its handler until the next press outside, and
    // handlerInstalled_ prevents a duplicate meanwhile.
    if (!event.down || containsDeep(event.pos)) return false;
    handlerInstalled_ = false;
    deactivate();
    return true;
}

void GenericMenuItem::installGlobalButtonHandler() {
    if (handlerInstalled_ || !isOpen()) return;
    handlerInstalled_ = true;
    addGlobalButtonHandler(*this);
}

GenericMenuItem& GenericMenuItem::openable(bool value) {
    openable_ = value;
    return *this;
}

std::string GenericMenuItem::text() const {
    // The item stores no text itself: reading and writing go through the bound getter and setter,
    // and using an unbound one throws.
    if (!textGetter) throwUnboundProperty(*this, "text");
    return textGetter();
}

GenericMenuItem& GenericMenuItem::text(const std::string& value) {
    if (!textSetter) throwUnboundProperty(*this, "text");
    textSetter(value);
    return *this;
}

GenericMenuItem& GenericMenuItem::childDir(int value) {
    childDir_ = value;
    return *this;
}

Widget& GenericMenuItem::onFrameEnd() {
    clicked_ = false;
    return CustomWidgetT<Group>::onFrameEnd();
}

std::vector<Property>& GenericMenuItem::properties() {
    static std::vector<Property> list;
    return list;
}

void initMenu() {
    GenericMenu::properties() = {
        plainProperty<GenericMenu, bool>(
            "topLevel", [](GenericMenu& m) { return m.topLevel(); },
            [](GenericMenu& m, const bool& v) { m.topLevel(v); }),
    };
    // "active" and "clicked" are read-only because input handling drives them. "text" is exposed
    // through the item's delegates, so it has to be bound per item.
    GenericMenuItem::properties() = {
        plainProperty<GenericMenuItem, bool>(
            "openable", [](GenericMenuItem& i) { return i.openable(); },
            [](GenericMenuItem& i, const bool& v) { i.openable(v); }),
        readOnlyProperty<GenericMenuItem, bool>("active", [](GenericMenuItem& i) { return i.active(); }),
        delegateProperty<GenericMenuItem, std::string>("text", &GenericMenuItem::textGetter,
                                                       &GenericMenuItem::textSetter),
        plainProperty<GenericMenuItem, int>(
            "childDir", [](GenericMenuItem& i) { return i.childDir(); },
            [](GenericMenuItem& i, const int& v) { i.childDir(v); }),
        readOnlyProperty<GenericMenuItem, bool>("clicked", [](GenericMenuItem& i) { return i.clicked(); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<MenuOverlaySlot>("MenuOverlaySlot");
        registerWidget<GenericMenu>("GenericMenu");
        registerWidget<HMenu>("HMenu");
        registerWidget<VMenu>("VMenu");
        registerWidget<GenericMenuItem>("GenericMenuItem");
        registerWidget<HMenuItem>("HMenuItem");
        registerWidget<VMenuItem>("VMenuItem");
    });
}

} // namespace zq::wendel::widgets

#pragma once
// Menus: menu bars, pull-down menus, sub-menus and context menus.
//
// A GenericMenu (config types "GenericMenu", "HMenu", "VMenu"; the
// arrangement comes from the definition of each name) holds menu items in
// the container its definition exports as "children". A GenericMenuItem
// ("GenericMenuItem", "HMenuItem", "VMenuItem") highlights under the
// pointer and, while open, shows its child menu: a menu given to the item
// (in the config, or opened inside it in immediate mode) goes to its
// MenuOverlaySlot, which places it in the GUI context's overlay layer next
// to the item. A press outside the whole open menu tree closes it (global
// mouse-button handlers, one per widget at most).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class GenericMenu;
class GenericMenuItem;

// The place of an item's child menu: the menu given to it is added to the
// overlay layer and placed beside its item.
class MenuOverlaySlot : public Widget {
public:
    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.MenuOverlaySlot"; }
    std::string widgetTypeName() const override { return "MenuOverlaySlot"; }

    // The widget must be a GenericMenu and the slot must belong to an item;
    // otherwise WendelException.
    IWidget& addChild(std::shared_ptr<IWidget> child) override;
    // Takes the widget out of the overlay; one that is not there stays put.
    IWidget& removeChild(IWidget& child) override;
    IWidget* getSubWidget(std::string_view) override { return this; }

    // Whether the point (absolute) lies in the child menu's open tree.
    virtual bool containsDeep(vec2 point);

    GenericMenuItem* owner = nullptr;
    std::shared_ptr<GenericMenu> menu() const { return menu_.lock(); }

private:
    std::weak_ptr<GenericMenu> menu_;
};

class GenericMenu : public CustomWidgetT<Group> {
public:
    GenericMenu();

    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.GenericMenu"; }
    std::string widgetTypeName() const override { return "GenericMenu"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // Mouse-enter delivery stops at a menu: widgets behind it are not entered.
    bool blocksHover(Event&) override { return true; }

    // The menu, or one of its items' open child menus at any depth, holds
    // the point (absolute).
    virtual bool containsDeep(vec2 point);
    // A left press toggles the menu open; every button event ends here.
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    virtual EventHandling handleClick(ClickEvent& event);
    // Opens the menu for application code (a context menu); when the press
    // that led here has just closed it, it stays closed.
    virtual GenericMenu& openContextMenu();
    virtual bool isOpen() const { return open_; }
    virtual GenericMenu& close();
    // Global: a press outside the open tree closes the menu.
    virtual bool handleGlobalButton(MouseButtonEvent& event);
    virtual void installGlobalButtonHandler();
    virtual bool topLevel() const { return topLevel_; }
    virtual GenericMenu& topLevel(bool value);

    // Lets the items of a menu bar open only while it is open, and keeps
    // one item active: the hovered one, else the open one.
    Widget& onFrameEnd() override;

    static std::vector<Property>& properties();

private:
    bool closedThisFrame_ = false;
    bool open_ = false;
    bool handlerInstalled_ = false;
    bool topLevel_ = false;
};

class HMenu : public GenericMenu {
public:
    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.HMenu"; }
    std::string widgetTypeName() const override { return "HMenu"; }
};

class VMenu : public GenericMenu {
public:
    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.VMenu"; }
    std::string widgetTypeName() const override { return "VMenu"; }
};

class GenericMenuItem : public CustomWidgetT<Group> {
public:
    // Sides for the child menu ("childDir").
    enum ChildDir { Right = 0, Above = 1, Left = 2, Below = 3 };
    // The area child menus are kept inside, from the overlay's origin.
    static constexpr float placementWidth = 800.0f;
    static constexpr float placementHeight = 450.0f;

    GenericMenuItem();
    ~GenericMenuItem() override;

    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.GenericMenuItem"; }
    std::string widgetTypeName() const override { return "GenericMenuItem"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // The empty name is the child-menu slot; others the definition's exports.
    IWidget* getSubWidget(std::string_view name) override;

    // Runs body with the item open as container, only while the item is
    // open: immediate-mode code builds a child menu only while it shows.
    template <typename Body>
    requires std::invocable<Body&> GenericMenuItem& open(Body&& body) {
        if (isOpen()) Widget::open(std::forward<Body>(body));
        return *this;
    }
    Widget& open(std::string_view name) { return Widget::open(name); }

    // The item or its child menu's open tree holds the point (absolute).
    virtual bool containsDeep(vec2 point);
    virtual void deactivate();
    virtual EventHandling handleMouseEnter(MouseEnterEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);
    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    virtual bool isOpen() const { return openable_ && active_; }
    // Sizes the menu now and sets its offset in the overlay: on the side
    // childDir names, moved to other candidate positions beside the item
    // where it would leave the placement area.
    virtual void placeChildMenu(GenericMenu& menu);
    // Global: a press outside the item and its child menu tree deactivates it.
    virtual bool handleGlobalButton(MouseButtonEvent& event);
    virtual void installGlobalButtonHandler();

    virtual bool openable() const { return openable_; }
    virtual GenericMenuItem& openable(bool value);
    virtual bool active() const { return active_; }
    virtual bool hover() const { return hover_; }
    virtual std::string text() const;
    virtual GenericMenuItem& text(const std::string& value);
    virtual int childDir() const { return childDir_; }
    virtual GenericMenuItem& childDir(int value);
    // A left release reached the item during this frame.
    virtual bool clicked() const { return clicked_; }

    Widget& onFrameEnd() override;

    MenuOverlaySlot& childSlot() const { return *childSlot_; }

    static std::vector<Property>& properties();

    std::function<std::string()> textGetter;
    std::function<void(const std::string&)> textSetter;

private:
    bool handlerInstalled_ = false;
    bool hover_ = false;
    std::shared_ptr<MenuOverlaySlot> childSlot_;
    bool openable_ = true;
    bool active_ = false;
    int childDir_ = Right;
    bool clicked_ = false;
};

class HMenuItem : public GenericMenuItem {
public:
    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.HMenuItem"; }
    std::string widgetTypeName() const override { return "HMenuItem"; }
};

class VMenuItem : public GenericMenuItem {
public:
    std::string fullClassName() const override { return "zq.wendel.widgets.Menu.VMenuItem"; }
    std::string widgetTypeName() const override { return "VMenuItem"; }
};

// The offset (absolute) of a child menu of size menuSize beside an item at
// itemPos of size itemSize, for a childDir; see GenericMenuItem::placeChildMenu.
vec2 childMenuPosition(vec2 itemPos, vec2 itemSize, vec2 menuSize, int childDir);

void initMenu();

} // namespace zq::wendel::widgets

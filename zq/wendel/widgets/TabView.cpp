/*
 * Keeps a row of tab buttons in step with a set of client groups, of which the active one is
 * attached to the client area. Name lookups and tab switches both go through ensureTab, which
 * grows two index-aligned tables: groups are created singly, buttons without gaps. A click or the
 * "activeTab" property ends in setActiveTab, which swaps the groups, while the buttons learn their
 * edge and active state later, in onFrameEnd. Rendering then runs in two passes, and the active
 * button and the shown edges are held back until the end of the second.
 */
#include "zq/wendel/widgets/TabView.hpp"

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/TickBox.hpp"

namespace zq::wendel::widgets {
namespace {

// The index in "<prefix><digits>"; -1 when the name has another form. The
// digits are read only up to the cap, so a long run cannot overflow.
int tabIndexOf(std::string_view name, std::string_view prefix) {
    // A bare prefix is no tab name, and neither is "tabList": its "L" is not a digit, so
    // getSubWidget passes that name on to the definition's exports.
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return -1;
    const std::string_view digits = name.substr(prefix.size());
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    int index = 0;
    // Testing the cap after each digit keeps the product small: index is at most 1024 before the
    // next step, so at most 10249 after it. "tab1025" goes 1, 10, 102, 1025 and throws; "tab007"
    // reads as 7.
    for (char c : digits) {
        index = index * 10 + (c - '0');
        if (index > TabView::maxTabIndex)
            throwWendelException("TabView: '{}' names a tab past the last allowed index {}", name,
                                 TabView::maxTabIndex);
    }
    return index;
}

// The named sub-widget taken out of the map, or none.
std::shared_ptr<IWidget> takeSub(std::map<std::string, std::shared_ptr<IWidget>, std::less<>>& subs,
                                 std::string_view name) {
    const auto it = subs.find(name);
    if (it == subs.end()) return nullptr;
    // The pointer is moved out before the erase, which would otherwise drop the map's reference
    // along with the entry.
    std::shared_ptr<IWidget> widget = std::move(it->second);
    subs.erase(it);
    return widget;
}

} // namespace

// ---- TabButton

int TabButton::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Button::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void TabButton::afterConstruction() {
    Button::afterConstruction();
    // An edge that is missing or is not a Widget becomes null, which the code below accepts as "no
    // edge".
    auto asWidget = [](const std::shared_ptr<IWidget>& w) { return std::dynamic_pointer_cast<Widget>(w); };
    leftEdge_ = asWidget(takeSub(subWidgets_, "leftEdge"));
    rightEdge_ = asWidget(takeSub(subWidgets_, "rightEdge"));
}

TabButton& TabButton::edgeType(int type) {
    // MiddleTab disables both edges. The enabled state is set only here, so the initial FirstTab
    // has no effect on the edges until the first call.
    if (leftEdge_) leftEdge_->widgetEnabled(type == FirstTab);
    if (rightEdge_) rightEdge_->widgetEnabled(type == LastTab);
    edgeType_ = type;
    return *this;
}

TabButton& TabButton::active(bool value) {
    // Only the flag changes here; the style follows at the next handleRender.
    active_ = value;
    return *this;
}

EventHandling TabButton::handleMouseButton(MouseButtonEvent&) { return EventHandling::Continue; }

EventHandling TabButton::handleRender(RenderEvent& event) {
    if (!widgetVisible()) return EventHandling::Stop;
    // The "active" style is switched on once when the tab turns active, so
    // a fade-in is not restarted by every render.
    if (active_) disableStyle("hover");
    switchActiveStyle(*this, active_, activeShown_);
    Widget* edges[] = {leftEdge_.get(), rightEdge_.get()};
    // Hidden from the first pass on, the edges are left out of the base rendering; the second pass
    // shows the enabled ones and sends them the event after the button has been drawn.
    if (event.firstPass)
        for (Widget* edge : edges)
            if (edge) edge->widgetVisible(false);
    Button::handleRender(event);
    if (!event.firstPass) {
        for (Widget* edge : edges) {
            if (!edge || !edge->widgetEnabled()) continue;
            edge->widgetVisible(true);
            edge->handleEventInTree(event);
        }
        event.setSecondPass(true);
    }
    return EventHandling::Continue;
}

std::vector<Property>& TabButton::properties() {
    static std::vector<Property> list;
    return list;
}

// ---- TabView

int TabView::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void TabView::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    IWidget* list = getSubWidget("tabList");
    // The client area leaves the named sub-widgets and is held only by its member, whereas
    // "tabList" stays reachable by name. Its unnamed sub-widget is the container that setActiveTab
    // fills, hence the check for it.
    clientArea_ = takeSub(subWidgets_, "clientArea");
    if (!list || !clientArea_ || !clientArea_->getSub(""))
        throwWendelException("The definition of '{}' in the config must export \"tabList\" and \"clientArea\" "
                             "(tabList = sub(...); clientArea = sub(...);)",
                             widgetTypeName());
    tabList_ = list->shared_from_this();
    // activeTab_ is still -1, so this call does not return early and creates the first group and
    // button.
    setActiveTab(0);
}

IWidget* TabView::getSubWidget(std::string_view name) {
    if (name.empty() || name == "children") return activeTab_ < 0 ? nullptr : clientGroup(activeTab_);
    // A lookup can create tabs: asking for "tab5" on a view with one tab makes group 5 and buttons
    // 1 to 5, and leaves groups 1 to 4 null.
    if (int i = tabIndexOf(name, "tab"); i >= 0) return clientGroup(i);
    if (int i = tabIndexOf(name, "button"); i >= 0) {
        ensureTab(i);
        return buttons_[static_cast<std::size_t>(i)].get();
    }
    return CustomWidgetT<Group>::getSubWidget(name);
}

void TabView::checkIndex(int i) const {
    if (i < 0 || i > maxTabIndex)
        throwWendelException("TabView: tab index {} is outside 0 to {}", i, static_cast<int>(maxTabIndex));
}

void TabView::ensureTab(int i) {
    checkIndex(i);
    const auto index = static_cast<std::size_t>(i);
    if (clients_.size() <= index) {
        clients_.resize(index + 1);
        buttons_.resize(index + 1);
    }
    if (!clients_[index]) clients_[index] = createClientGroup();
    // Filling all the gaps is what lets onFrameEnd dereference each button without a check;
    // entries of clients_ have no such guarantee.
    for (auto& button : buttons_)
        if (!button) button = createTabButton();
}

TabView& TabView::setActiveTab(int i) {
    if (i == activeTab_) return *this;
    // Checked before anything is detached, so a bad index throws with the old tab still in place.
    checkIndex(i);
    IWidget& container = *clientArea_->getSub("");
    if (activeTab_ >= 0 && static_cast<std::size_t>(activeTab_) < clients_.size())
        if (const auto& old = clients_[static_cast<std::size_t>(activeTab_)]) {
            // The old group may already have lost its parent, so it is removed only while the
            // container still holds it.
            if (old->parent() == &container) container.removeChild(*old);
            old->widgetEnabled(false);
        }
    activeTab_ = i;
    ensureTab(i);
    const auto& client = clients_[static_cast<std::size_t>(i)];
    client->widgetEnabled(true);
    container.addChild(client);
    return *this;
}

Widget* TabView::clientGroup(int i) {
    // Only -1 means "no tab"; other negative indices throw in ensureTab.
    if (i == -1) return nullptr;
    ensureTab(i);
    return clients_[static_cast<std::size_t>(i)].get();
}

TabButton* TabView::activeButton() const {
    if (activeTab_ < 0 || static_cast<std::size_t>(activeTab_) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<std::size_t>(activeTab_)].get();
}

std::shared_ptr<Widget> TabView::createClientGroup() {
    auto group = std::dynamic_pointer_cast<Widget>(makeWidget<Group>());
    group->layoutAttribs("hexpand vexpand hfill vfill");
    // A new group starts disabled because it may be created by a mere lookup; setActiveTab enables
    // it when its tab is shown.
    group->widgetEnabled(false);
    return group;
}

std::shared_ptr<TabButton> TabView::createTabButton() {
    auto button = std::dynamic_pointer_cast<TabButton>(makeWidget<TabButton>());
    // The routing may hold the button a little longer than the view lives.
    std::weak_ptr<IWidget> self = weak_from_this();
    button->addHandler<ClickEvent>([self](ClickEvent& e) {
        auto view = std::dynamic_pointer_cast<TabView>(self.lock());
        return view ? view->handleTabClick(e) : EventHandling::Continue;
    });
    return button;
}

EventHandling TabView::handleTabClick(ClickEvent&) {
    // The event is not consulted: the buttons are asked in index order, and the lowest clicked one
    // wins.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i]->clicked()) {
            setActiveTab(static_cast<int>(i));
            break;
        }
    return EventHandling::Continue;
}

Widget& TabView::onFrameEnd() {
    CustomWidgetT<Group>::onFrameEnd();
    if (buttons_.empty()) return *this;
    const std::size_t last = buttons_.size() - 1;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        TabButton& button = *buttons_[i];
        // Reassigned each frame because a new tab moves the end of the row: with two tabs button 1
        // is LastTab, with three it becomes MiddleTab. A lone button counts as FirstTab and shows
        // no right edge.
        button.edgeType(i == 0 ? TabButton::FirstTab : i == last ? TabButton::LastTab : TabButton::MiddleTab);
        // Once per frame: the tab list lost its children when the frame began.
        if (!button.hasParent()) tabList_->addChild(buttons_[i]);
        button.active(static_cast<int>(i) == activeTab_);
    }
    return *this;
}

void TabView::removeTreeChildren() {
    CustomWidgetT<Group>::removeTreeChildren();
    // Inactive groups are detached from the container, so they are cleared through the table. The
    // groups and buttons themselves stay, and with them the tab indices.
    for (const auto& client : clients_)
        if (client) client->removeChildren();
    for (const auto& button : buttons_)
        if (button) button->removeChildren();
}

EventHandling TabView::handleRender(RenderEvent& event) {
    if (!widgetVisible()) return EventHandling::Stop;
    TabButton* button = activeButton();
    // The button stays hidden until the base class has finished the second pass; drawn by its
    // usual parent, it would come before later neighbours.
    if (event.firstPass && button) button->widgetVisible(false);
    CustomWidgetT<Group>::handleRender(event);
    if (!event.firstPass && button) {
        button->widgetVisible(true);
        button->handleEventInTree(event);
        event.setSecondPass(true);
    }
    return EventHandling::Continue;
}

std::vector<Property>& TabView::properties() {
    static std::vector<Property> list;
    return list;
}

void initTabView() {
    // Both property lists are empty until this runs, and iterExportedProperties then yields only
    // the base classes' properties. The setters call the ordinary methods, so writing "activeTab"
    // swaps the client groups just as a click does.
    TabButton::properties() = {
        plainProperty<TabButton, int>(
            "edgeType", [](TabButton& b) { return b.edgeType(); }, [](TabButton& b, const int& v) { b.edgeType(v); }),
        plainProperty<TabButton, bool>(
            "active", [](TabButton& b) { return b.active(); }, [](TabButton& b, const bool& v) { b.active(v); }),
    };
    TabView::properties() = {
        plainProperty<TabView, int>(
            "activeTab", [](TabView& v) { return v.activeTab(); }, [](TabView& v, const int& i) { v.activeTab(i); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<TabButton>("TabButton");
        registerWidget<TabView>("TabView");
    });
}

} // namespace zq::wendel::widgets

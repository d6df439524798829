#pragma once
// Tabbed containers. TabView shows a row of tab buttons ("tabList" of its
// definition) and, in its "clientArea", the client group of the active tab.
// Tabs are addressed by index and created on first use: the sub-widget
// names "tab3" and "button3" reach the client group and the button of tab
// 3, creating every button up to it. TabButton is a button with an "active"
// state set by its tab view and optional "leftEdge"/"rightEdge" widgets
// shown for the first and the last tab.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class TabButton : public Button {
public:
    enum EdgeType { FirstTab = 0, MiddleTab = 1, LastTab = 2 };

    std::string widgetTypeName() const override { return "TabButton"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.TabView.TabButton"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, then takes the optional edges out of the
    // named sub-widgets.
    void afterConstruction() override;

    virtual int edgeType() const { return edgeType_; }
    // The left edge is shown only for the first tab, the right edge only
    // for the last.
    virtual TabButton& edgeType(int type);
    bool active() const override { return active_; }
    virtual TabButton& active(bool value);

    // The tab view decides which tab is active: a press neither captures
    // the button nor switches its "active" style (clicks still arrive).
    EventHandling handleMouseButton(MouseButtonEvent& event) override;
    // Shows the state styles, and draws the shown edges over the button.
    EventHandling handleRender(RenderEvent& event) override;

    Widget* leftEdge() const { return leftEdge_.get(); }
    Widget* rightEdge() const { return rightEdge_.get(); }

    static std::vector<Property>& properties();

private:
    std::shared_ptr<Widget> leftEdge_;
    std::shared_ptr<Widget> rightEdge_;
    int edgeType_ = FirstTab;
    bool active_ = false;
    bool activeShown_ = false; // the "active" style was last switched on
};

class TabView : public CustomWidgetT<Group> {
public:
    // The largest tab index; names and calls past it throw WendelException.
    static constexpr int maxTabIndex = 1024;

    std::string widgetTypeName() const override { return "TabView"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.TabView.TabView"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, looks up "tabList" and "clientArea" (a
    // definition without them throws WendelException) and activates tab 0.
    void afterConstruction() override;

    // "" and "children": the active client group; "tab<digits>" and
    // "button<digits>": that tab's client group or button, created on
    // demand; other names: the definition's exports.
    IWidget* getSubWidget(std::string_view name) override;

    // Grows the tables to hold index i, creates its client group and every
    // missing button. A negative index or one past maxTabIndex throws.
    virtual void ensureTab(int i);
    // Detaches and disables the old client group, attaches and enables the
    // new one; nothing for the active index.
    virtual TabView& setActiveTab(int i);
    // The client group of tab i (created on demand); none for -1.
    virtual Widget* clientGroup(int i);
    virtual TabButton* activeButton() const;
    virtual int activeTab() const { return activeTab_; }
    virtual TabView& activeTab(int i) { return setActiveTab(i); }
    virtual int tabCount() const { return static_cast<int>(buttons_.size()); }
    // Client group per tab index; empty where an index was never used.
    const std::vector<std::shared_ptr<Widget>>& clientGroups() const { return clients_; }
    IWidget& tabList() const { return *tabList_; }
    IWidget& clientArea() const { return *clientArea_; }

    // Places the buttons in the tab list with their edge types and states.
    Widget& onFrameEnd() override;
    // The tab list, every client group and every button lose their
    // children: tab contents are requested anew every frame.
    void removeTreeChildren() override;
    // Draws the active button last, over its neighbours and the client area.
    EventHandling handleRender(RenderEvent& event) override;

    static std::vector<Property>& properties();

protected:
    virtual std::shared_ptr<Widget> createClientGroup();
    virtual std::shared_ptr<TabButton> createTabButton();
    // A click on any tab button: the first clicked one becomes active.
    virtual EventHandling handleTabClick(ClickEvent& event);

private:
    void checkIndex(int i) const;

    std::shared_ptr<IWidget> tabList_;
    std::shared_ptr<IWidget> clientArea_;
    std::vector<std::shared_ptr<TabButton>> buttons_;
    std::vector<std::shared_ptr<Widget>> clients_;
    int activeTab_ = -1;
};

void initTabView();

} // namespace zq::wendel::widgets

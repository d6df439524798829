#pragma once
// ScrollView: a clip view with a horizontal and a vertical scroll bar that
// are shown only while the content does not fit, and a corner widget shown
// while both are. Its config definition exports "hscroll", "vscroll",
// "clipView" (the content's container, usually also "children") and
// "corner", and binds "useChildSize" to the clip view's. The wheel scrolls
// vertically; the arrow and page keys scroll while the view or a widget in
// it has the keyboard focus.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/widgets/ClipView.hpp"
#include "zq/wendel/widgets/Scrollbar.hpp"

namespace zq::wendel::widgets {

class ScrollView : public CustomWidgetT<Group> {
public:
    ScrollView();

    std::string widgetTypeName() const override { return "ScrollView"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.ScrollView.ScrollView"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, takes the four parts out of the named
    // sub-widgets (a missing one or one of another class throws
    // WendelException) and hides the bars and the corner.
    void afterConstruction() override;
    bool drawsBeforeChildren() const override { return false; }

    // Shows or hides the bars by the content's and the view's sizes of the
    // previous layout, and shifts the content by the bars' positions.
    EventHandling handleMinimizeLayout(MinimizeLayoutEvent& event) override;
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    virtual EventHandling handleKeyboard(KeyboardEvent& event);

    virtual void setHScroll(std::shared_ptr<HScrollbar> bar) { hscroll_ = std::move(bar); }
    virtual void setVScroll(std::shared_ptr<VScrollbar> bar) { vscroll_ = std::move(bar); }

    // Through the definition's binding to the clip view.
    virtual int useChildSize() const;
    virtual ScrollView& useChildSize(int mask);

    HScrollbar& hscroll() const { return *hscroll_; }
    VScrollbar& vscroll() const { return *vscroll_; }
    ClipView& clipView() const { return *clipView_; }
    IWidget& corner() const { return *corner_; }

    static std::vector<Property>& properties();

    std::function<int()> useChildSizeGetter;
    std::function<void(const int&)> useChildSizeSetter;

private:
    std::shared_ptr<HScrollbar> hscroll_;
    std::shared_ptr<VScrollbar> vscroll_;
    std::shared_ptr<ClipView> clipView_;
    std::shared_ptr<IWidget> corner_;
};

void initScrollView();

} // namespace zq::wendel::widgets

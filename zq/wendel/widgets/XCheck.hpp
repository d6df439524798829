#pragma once
// XCheck: a radio button, composed by its config definition (which binds
// "text" when the caption is used). Its group is resolved by click order:
// the application passes every member of a group, once per frame in a
// fixed order, through resolveGroup with one shared SelectionGroup zeroed
// at the start of the pass. A member takes part from its first pass on; a
// click then gives it a stamp greater than any before (2, 3, 4 ... in
// click order over all radio buttons of the process; 0 never clicked), and
// the member with the greatest stamp, the last of equal ones, is selected.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/Selectable.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class XCheck : public CustomWidgetT<Group>, public ISelectable {
public:
    XCheck();

    std::string widgetTypeName() const override { return "XCheck"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.XCheck.XCheck"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    EventHandling handleRender(RenderEvent& event) override;
    bool initialized() const override { return CustomWidgetT<Group>::initialized(); }

    // Grouped: the next stamp of the click counter, true; otherwise false.
    virtual bool takeClick();
    // stamp = the low 32 bits of s, selected.
    void select(std::uint64_t s) override;
    void deselect() override { selected_ = false; }
    // This member's step of a group pass.
    virtual XCheck& resolveGroup(SelectionGroup& group);
    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleMouseEnter(MouseEnterEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);
    // Read and written directly; the next group pass overrides it.
    virtual bool selected() const { return selected_; }
    virtual XCheck& selected(bool value);
    virtual std::string text() const;
    virtual XCheck& text(const std::string& value);

    bool grouped() const { return grouped_; }
    std::uint32_t stamp() const { return stamp_; }

    static std::vector<Property>& properties();

    std::function<std::string()> textGetter;
    std::function<void(const std::string&)> textSetter;

private:
    bool grouped_ = false;
    std::uint32_t stamp_ = 0;
    bool selected_ = false;
    bool activeShown_ = false;
};

// The click counter shared by every radio button; 0 at start. For tests.
void resetXCheckClickCounter();

void initXCheck();

} // namespace zq::wendel::widgets

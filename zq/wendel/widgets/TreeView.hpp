#pragma once
// TreeView: a registered widget type of the config vocabulary without
// behaviour of its own; it acts as a plain widget.

#include <string>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

class TreeView : public Widget {
public:
    std::string widgetTypeName() const override { return "TreeView"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.TreeView.TreeView"; }
};

void initTreeView();

} // namespace zq::wendel::widgets

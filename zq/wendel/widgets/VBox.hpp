#pragma once
// VBox: a group laid out as a vertical box.

#include "zq/wendel/widgets/Box.hpp"

namespace zq::wendel::widgets {

class VBox : public BoxT<VBoxLayout> {
public:
    std::string widgetTypeName() const override { return "VBox"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.VBox.VBox"; }
};

void initVBox();

} // namespace zq::wendel::widgets

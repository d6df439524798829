#pragma once
// HBox: a group laid out as a horizontal box.

#include "zq/wendel/widgets/Box.hpp"

namespace zq::wendel::widgets {

class HBox : public BoxT<HBoxLayout> {
public:
    std::string widgetTypeName() const override { return "HBox"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.HBox.HBox"; }
};

void initHBox();

} // namespace zq::wendel::widgets

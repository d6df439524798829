#pragma once
// The two box containers share this template over their box layout: a
// group whose layout is a horizontal (HBox) or vertical (VBox) box, with
// the layout's "spacing" and "padding" as properties.

#include <memory>
#include <vector>

#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Property.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

template <class BoxLayoutT>
class BoxT : public Group {
public:
    BoxT() { layout(std::make_unique<BoxLayoutT>()); }

    int iterExportedProperties(const std::function<int(const Property&)>& callback) override {
        if (int result = Group::iterExportedProperties(callback)) return result;
        return iterProperties(properties(), callback);
    }

    BoxT& spacing(float value) {
        box().spacing = value;
        return *this;
    }
    float spacing() { return box().spacing; }
    BoxT& padding(vec2 value) {
        box().padding = value;
        return *this;
    }
    vec2 padding() { return box().padding; }

    // The class's own property records, filled by its module initialiser.
    static std::vector<Property>& properties() {
        static std::vector<Property> list;
        return list;
    }

    // "spacing" (float) and "padding" (vec2) of a box class W.
    template <class W>
    static std::vector<Property> boxProperties() {
        return {
            plainProperty<W, float>(
                "spacing", [](W& w) { return w.spacing(); }, [](W& w, const float& v) { w.spacing(v); }),
            plainProperty<W, vec2>(
                "padding", [](W& w) { return w.padding(); }, [](W& w, const vec2& v) { w.padding(v); }),
        };
    }

private:
    // The config may have replaced the box layout: report that instead of
    // reading another layout's fields.
    BoxLayoutT& box() {
        auto* box = dynamic_cast<BoxLayoutT*>(layout());
        if (!box)
            throwWendelException("{}: spacing and padding need its own box layout, which has been replaced",
                                 widgetTypeName());
        return *box;
    }
};

} // namespace zq::wendel::widgets

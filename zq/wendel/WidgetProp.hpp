#pragma once
// Applying config property assignments to widgets: the special names
// ("style.<state>", "size", "shape", "layout") and the conversion of a
// config value to the type of an exported property.

#include <string_view>

#include "zq/wendel/Property.hpp"
#include "zq/wendel/model/Core.hpp"

namespace zq::wendel {

struct PropAssign;

// Applies one assignment. The widget receives "size" and exported
// properties; the target (the widget's getSub(""), the widget itself when
// null) receives styles, shape and layout. False when no property of that
// name exists (reported by a trace line) or no typed setter matched.
bool handleWidgetPropAssign(IWidget& widget, IWidget* target, const PropAssign& assign);

// Typed setters: convert the value to the property's type and write it
// through the owner's setter; false when the property's type is not one
// they handle. A failed conversion or range check throws ConvException.
bool setPropertyFromString(const Property& property, IPropertySupport& owner, std::string_view value);
bool setPropertyFromInt(const Property& property, IPropertySupport& owner, int value);
bool setPropertyFromFloat(const Property& property, IPropertySupport& owner, float value);
bool setPropertyFromBool(const Property& property, IPropertySupport& owner, bool value);
bool setPropertyFromVec2(const Property& property, IPropertySupport& owner, vec2 value);

} // namespace zq::wendel

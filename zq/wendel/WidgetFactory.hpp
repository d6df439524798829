#pragma once
// The widget factory: the table from config type names ("Label", "HBox", …)
// to functions that create a widget of that class.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "zq/wendel/model/Core.hpp"

namespace zq::wendel {

using WidgetFactoryFunction = std::function<std::shared_ptr<IWidget>()>;

// Type name -> factory. Filled by module initialisers, read afterwards.
std::map<std::string, WidgetFactoryFunction, std::less<>>& widgetFactories();

// Empties the table so that initialisation can fill it again (tests, and
// the factory module's finaliser).
void resetWidgetFactories();

// Constructs a T and, when the class has one, runs its afterConstruction()
// hook: work that must dispatch on the most derived class (such as building
// a config-defined inner structure) cannot run in a constructor.
template <typename T>
std::shared_ptr<IWidget> makeWidget() {
    auto widget = std::make_shared<T>();
    if constexpr (requires { widget->afterConstruction(); }) widget->afterConstruction();
    return widget;
}

namespace detail {
void registerWidgetFactory(std::string_view typeName, std::type_index cls, WidgetFactoryFunction factory);
}

// Stores makeWidget<T> under the name, replacing an entry of that name.
template <typename T>
void registerWidget(std::string_view typeName) {
    detail::registerWidgetFactory(typeName, typeid(T), &makeWidget<T>);
}

// Whether a class is registered under the name.
bool isWidgetType(std::string_view typeName);

// Whether a class was registered under some name.
bool isRegisteredClass(std::type_index cls);

// The type name a class was last registered under; throws WendelException
// for a class that was never registered.
const std::string& registeredTypeName(std::type_index cls);

// Prints "Creating widget: <type name>" on standard output and creates the
// widget. A name that no class registered throws WendelException naming the
// type and `where` it was asked for (a config entry, an immediate-mode call).
std::shared_ptr<IWidget> createWidget(std::string_view typeName, std::string_view where);

// The guard of one module's registrations: registerWidgetOnce runs them the
// first time it is called with the guard, and again only after the table
// was reset.
struct WidgetRegistration {
    unsigned tableGeneration = 0;
};
void registerWidgetOnce(WidgetRegistration& guard, const std::function<void()>& registrations);

} // namespace zq::wendel

/*
 * Keeps one process-wide table that maps type names to creating functions and classes back to
 * their names, and makes widgets from it. Registration writes both maps in one call and a reset
 * clears both. A generation counter in the same table tells each registration guard whether its
 * entries are still there.
 */
#include "zq/wendel/WidgetFactory.hpp"

#include <cstdio>

#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

namespace {

struct FactoryTable {
    std::map<std::string, WidgetFactoryFunction, std::less<>> factories;
    std::map<std::type_index, std::string> typeNames;
    // Bumped by every reset, so registration guards run again afterwards.
    unsigned generation = 1;
};

FactoryTable& table() {
    // Built on the first call, so initialisers in other translation units can register whatever
    // order they run in.
    static FactoryTable t;
    return t;
}

} // namespace

std::map<std::string, WidgetFactoryFunction, std::less<>>& widgetFactories() { return table().factories; }

void resetWidgetFactories() {
    FactoryTable& t = table();
    t.factories.clear();
    t.typeNames.clear();
    ++t.generation;
}

void detail::registerWidgetFactory(std::string_view typeName, std::type_index cls, WidgetFactoryFunction factory) {
    FactoryTable& t = table();
    t.factories.insert_or_assign(std::string(typeName), std::move(factory));
    // A class registered under "A" and then "B" can be created by both names, but this map keeps
    // only "B".
    t.typeNames.insert_or_assign(cls, std::string(typeName));
}

bool isWidgetType(std::string_view typeName) { return widgetFactories().contains(typeName); }

bool isRegisteredClass(std::type_index cls) { return table().typeNames.contains(cls); }

const std::string& registeredTypeName(std::type_index cls) {
    const auto& names = table().typeNames;
    auto it = names.find(cls);
    if (it == names.end())
        throwWendelException("The widget class {} is not registered with the widget factory", cls.name());
    return it->second;
}

std::shared_ptr<IWidget> createWidget(std::string_view typeName, std::string_view where) {
    auto& factories = widgetFactories();
    auto it = factories.find(typeName);
    if (it == factories.end()) throwWendelException("Unknown widget type '{}' asked for by {}", typeName, where);
    // The precision bounds the output because a string_view need not end in a null byte.
    std::printf("Creating widget: %.*s\n", static_cast<int>(typeName.size()), typeName.data());
    std::fflush(stdout);
    return it->second();
}

void registerWidgetOnce(WidgetRegistration& guard, const std::function<void()>& registrations) {
    unsigned current = table().generation;
    if (guard.tableGeneration == current) return;
    // Guards start at 0 and the table at 1, so the first call runs. Marking before the
    // registrations makes a nested call with the same guard return at once.
    guard.tableGeneration = current;
    registrations();
}

} // namespace zq::wendel

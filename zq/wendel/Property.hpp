#pragma once
// The descriptor of a named, typed property, and the interface of objects
// that export such properties.

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/utils/Conv.hpp"

namespace zq::wendel {

struct Property;

class IPropertySupport {
public:
    virtual ~IPropertySupport() = default;

    // Calls callback with the records of the base classes first, then the
    // class's own; stops at the first non-zero result and returns it.
    virtual int iterExportedProperties(const std::function<int(const Property&)>& callback) = 0;
    // Makes this object's property `name` read (and, unless read-only,
    // write) source's property `sourceName`.
    virtual void bindProperty(std::string_view name, IPropertySupport& source, std::string_view sourceName) = 0;
    // Finds the property of a name or dotted path; owner is the object the
    // record's accessors apply to.
    virtual bool findProperty(std::string_view path, const Property*& property, IPropertySupport*& owner) = 0;
};

// The value type of a property: compared by identity, named in messages.
struct PropertyType {
    std::type_index id;
    const char* name;

    template <typename T>
    static PropertyType of();

    friend bool operator==(const PropertyType& a, const PropertyType& b) { return a.id == b.id; }
};

template <typename T>
PropertyType PropertyType::of() {
    if constexpr (std::is_same_v<T, zq::numra::core::vec2>)
        return {typeid(T), "vec2"};
    else if constexpr (std::is_same_v<T, std::u16string>)
        return {typeid(T), "u16string"};
    else if constexpr (std::is_same_v<T, std::u32string>)
        return {typeid(T), "u32string"};
    else if constexpr (std::is_same_v<T, std::string>)
        return {typeid(T), "string"};
    else if constexpr (std::is_arithmetic_v<T>)
        return {typeid(T), zq::utils::conversionTypeName<T>()};
    else
        return {typeid(T), typeid(T).name()};
}

// One exported property. A getter is a std::function<T()> and a setter a
// std::function<void(const T&)>, both held in a std::any; the accessors
// return the current one for an owner, and a delegate-bound property first
// takes over a non-empty replacement.
struct Property {
    using Access = std::function<std::any(IPropertySupport& owner, const std::any& replacement)>;

    std::string name;
    PropertyType type;
    bool readOnly = false;
    Access getterAccess;
    Access setterAccess;

    template <typename T>
    std::function<T()> getter(IPropertySupport& owner) const {
        return std::any_cast<std::function<T()>>(getterAccess(owner, std::any()));
    }
    template <typename T>
    std::function<void(const T&)> setter(IPropertySupport& owner) const {
        return std::any_cast<std::function<void(const T&)>>(setterAccess(owner, std::any()));
    }
};

// Record builders for the exporting classes' tables. The accessors cast the
// owner to the exporting class W; a getter is a std::function<T()> and a
// setter a std::function<void(const T&)>.

namespace detail {
[[noreturn]] void throwReadOnly(const std::string& name);
[[noreturn]] void throwUnbound(const std::string& name, const std::string& className);

template <typename W>
std::string exporterName(const W& w) {
    if constexpr (requires { w.fullClassName(); })
        return w.fullClassName();
    else
        return typeid(w).name();
}
} // namespace detail

// A plain property: the class's getter and setter operations bound to the owner.
template <typename W, typename T>
Property plainProperty(std::string name, std::function<T(W&)> get, std::function<void(W&, const T&)> set) {
    Property p{std::move(name), PropertyType::of<T>(), false, {}, {}};
    p.getterAccess = [get = std::move(get)](IPropertySupport& owner, const std::any&) {
        W& w = dynamic_cast<W&>(owner);
        return std::any(std::function<T()>([&w, get] { return get(w); }));
    };
    p.setterAccess = [set = std::move(set)](IPropertySupport& owner, const std::any&) {
        W& w = dynamic_cast<W&>(owner);
        return std::any(std::function<void(const T&)>([&w, set](const T& v) { set(w, v); }));
    };
    return p;
}

// A read-only property; its setter (reached only by binding) refuses writes.
template <typename W, typename T>
Property readOnlyProperty(std::string name, std::function<T(W&)> get) {
    Property p = plainProperty<W, T>(std::move(name), std::move(get), {});
    p.readOnly = true;
    p.setterAccess = [name = p.name](IPropertySupport&, const std::any&) {
        return std::any(std::function<void(const T&)>([name](const T&) { detail::throwReadOnly(name); }));
    };
    return p;
}

// A delegate-bound property: getter and setter are callbacks kept in the
// owner (members of W), replaced when the accessors are given a callback.
// A null setter member makes the property read-only; an empty member (a
// definition that bound nothing) yields a callback that throws
// WendelException instead of failing on the empty function.
template <typename W, typename T>
Property delegateProperty(std::string name, std::function<T()> W::*getter, std::function<void(const T&)> W::*setter) {
    Property p{std::move(name), PropertyType::of<T>(), setter == nullptr, {}, {}};
    p.getterAccess = [getter, name = p.name](IPropertySupport& owner, const std::any& replacement) {
        W& w = dynamic_cast<W&>(owner);
        if (replacement.has_value()) w.*getter = std::any_cast<std::function<T()>>(replacement);
        if (!(w.*getter))
            return std::any(
                std::function<T()>([name, cls = detail::exporterName(w)]() -> T { detail::throwUnbound(name, cls); }));
        return std::any(w.*getter);
    };
    if (setter) {
        p.setterAccess = [setter, name = p.name](IPropertySupport& owner, const std::any& replacement) {
            W& w = dynamic_cast<W&>(owner);
            if (replacement.has_value()) w.*setter = std::any_cast<std::function<void(const T&)>>(replacement);
            if (!(w.*setter))
                return std::any(std::function<void(const T&)>(
                    [name, cls = detail::exporterName(w)](const T&) { detail::throwUnbound(name, cls); }));
            return std::any(w.*setter);
        };
    } else {
        p.setterAccess = [name = p.name](IPropertySupport&, const std::any&) {
            return std::any(std::function<void(const T&)>([name](const T&) { detail::throwReadOnly(name); }));
        };
    }
    return p;
}

// Calls callback with each record in order; stops at the first non-zero
// result and returns it (0 when all return 0).
int iterProperties(const std::vector<Property>& records, const std::function<int(const Property&)>& callback);

} // namespace zq::wendel

#pragma once
// The descriptor of a named, typed property, and the interface of objects
// that export such properties.

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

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

} // namespace zq::wendel

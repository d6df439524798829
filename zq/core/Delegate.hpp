#pragma once
// A parameterless callback bound to its context that can be compared:
// - an object and one of its member functions: equal to every delegate of
//   the same object and function;
// - any other callable (a lambda with its captured state): equal to its
//   own copies only.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace zq::core {

class Delegate {
public:
    Delegate() = default;

    // A member function of the object's class or of one of its bases.
    template <typename Object, typename Class>
    requires std::is_base_of_v<Class, Object> Delegate(Object& object, void (Class::*method)()) {
        Class& target = object;
        call_ = std::make_shared<const std::function<void()>>([&target, method] { (target.*method)(); });
        context_ = static_cast<const void*>(std::addressof(target));
        type_ = &typeid(Class);
        static_assert(sizeof method <= sizeof function_, "member function pointers fit the identity");
        std::memcpy(function_.data(), &method, sizeof method);
    }

    template <typename Object, typename Class>
    requires std::is_base_of_v<Class, Object> Delegate(Object* object, void (Class::*method)())
        : Delegate(*object, method) {}

    // Callables that do not convert to a plain function take part implicitly;
    // those that do (lambdas without captures) only when named explicitly, so
    // that hub calls given one pick the plain-function form.
    template <typename F>
    requires(std::is_invocable_v<F&> &&
             !std::is_same_v<std::decay_t<F>, Delegate>) explicit(std::is_convertible_v<F, void (*)()>) Delegate(F f)
        : call_(std::make_shared<const std::function<void()>>(std::move(f))),
          context_(call_.get()) {}

    void operator()() const { (*call_)(); }
    explicit operator bool() const { return call_ != nullptr; }

    // Same object and same function.
    friend bool operator==(const Delegate& a, const Delegate& b) {
        bool sameType = a.type_ == b.type_ || (a.type_ && b.type_ && *a.type_ == *b.type_);
        return a.context_ == b.context_ && sameType && a.function_ == b.function_;
    }

private:
    std::shared_ptr<const std::function<void()>> call_;
    const void* context_ = nullptr;
    const std::type_info* type_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> function_{};
};

} // namespace zq::core

#pragma once
// use(holder): binds the use operation of the GL context a variable holds
// now (a shared or plain pointer), so that use(window)([](GL gl) { ... })
// runs the block with the context's GL value under its lock. The binding
// keeps the object it was made from, whatever the variable holds later.

#include <utility>

namespace zq::utils {

template <typename Holder>
auto use(Holder& holder) {
    return [context = holder](auto&& block) { context->use(std::forward<decltype(block)>(block)); };
}

} // namespace zq::utils

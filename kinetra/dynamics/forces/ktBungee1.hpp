#pragma once
// A one-body spring that only pulls: slack, with no force at all, while
// shorter than its rest length.

#include "kinetra/dynamics/forces/ktSpring1.hpp"

namespace kinetra {

class ktBungee1 : public ktSpring1 {
public:
    using ktSpring1::ktSpring1;

    void update() override;
};

} // namespace kinetra

#pragma once
// A two-body spring that only pulls: slack, with no force at all, while
// shorter than its rest length.

#include "kinetra/dynamics/forces/ktSpring2.hpp"

namespace kinetra {

class ktBungee2 : public ktSpring2 {
public:
    using ktSpring2::ktSpring2;

    void update() override;
};

} // namespace kinetra

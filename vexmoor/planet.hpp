#pragma once
// The static planet at the arena's centre. Its body and shape belong to the
// world; nothing keeps the planet object once it is built.

namespace kinetra {
class ktWorld;
}

namespace vexmoor {

class Planet {
public:
    explicit Planet(kinetra::ktWorld& world);
    virtual ~Planet() = default;

    // A body at the origin with one circle; its mass is never computed, so
    // it stays static.
    virtual void createBody();

    kinetra::ktWorld* world;
};

} // namespace vexmoor

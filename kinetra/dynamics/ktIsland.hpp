#pragma once
// A group of bodies connected by touching contacts and joints, solved
// together: velocity integration, the contact and joint solvers, position
// integration and correction, result reports and sleeping.

#include <cstdint>
#include <vector>

#include "kinetra/common/ktMath.hpp"
#include "kinetra/dynamics/contact/ktContactSolver.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

class ktContact;
class ktJoint;
class ktContactListener;

class ktIsland {
public:
    ktIsland(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity, ktContactListener* contactListener);
    virtual ~ktIsland() = default;

    // Sets new capacities and listener for another world call. Storage only
    // grows: a smaller capacity keeps (and does not clear) what is allocated.
    void reset(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity,
               ktContactListener* contactListener);
    void clear();
    void solve(const ktTimeStep& step, ktVec2 gravity, bool allowSleep);
    void solveTOI(const ktTimeStep& subStep);

    // The adders do not check the capacities; the world sizes the island.
    void addBody(ktBody* body) {
        body->setIslandIndex(bodyCount);
        bodies[static_cast<size_t>(bodyCount++)] = body;
    }
    void addContact(ktContact* contact) { contacts[static_cast<size_t>(contactCount++)] = contact; }
    void addJoint(ktJoint* joint) { joints[static_cast<size_t>(jointCount++)] = joint; }
    bool isContactFull() const { return contactCount >= contactCapacity_; }
    bool isJointFull() const { return jointCount >= jointCapacity_; }

    void report(const ktContactConstraint* constraints);

    ktContactSolver contactSolver;
    ktContactListener* contactListener = nullptr;
    std::vector<ktBody*> bodies;
    int32_t bodyCount = 0;
    std::vector<ktContact*> contacts;
    int32_t contactCount = 0;
    std::vector<ktJoint*> joints;
    int32_t jointCount = 0;

private:
    int32_t contactCapacity_ = 0;
    int32_t jointCapacity_ = 0;

    void integrateVelocities(float dt, ktVec2 gravity);
    void integratePositions(float dt);
    // The position passes of contacts and joints in turn, until both succeed.
    void solvePositionsWithJoints(int32_t iterations);
    void updateSleep(float dt);
};

} // namespace kinetra

#pragma once
// A rigid body of a ktWorld: transform, swept centre of mass, velocities,
// accumulated force and torque, mass properties, flags and the lists of its
// shapes, joints and contacts. Created and destroyed only by its world.

#include <cmath>
#include <cstdint>

#include "kinetra/common/ktMath.hpp"
#include "kinetra/dynamics/ktBodyDef.hpp"

namespace kinetra {

class ktWorld;
class ktShape;
class ktShapeDef;
class ktEdge;
class ktEdgeDef;
class ktFluidParticle;
class ktForceGenerator;
struct ktJointEdge;
struct ktContactEdge;

class ktBody {
public:
    // Bits of `flags`.
    enum : uint32_t {
        frozenFlag = 0x02,
        islandFlag = 0x04,
        sleepFlag = 0x08,
        allowSleepFlag = 0x10,
        bulletFlag = 0x20,
        fixedRotationFlag = 0x40,
        allowFreezeFlag = 0x80,
    };

    // Only ktWorld::createBody constructs bodies.
    ktBody(const ktBodyDef& def, ktWorld* world);
    ~ktBody();
    ktBody(const ktBody&) = delete;
    ktBody& operator=(const ktBody&) = delete;

    // Shapes. Both do nothing (createShape returns null) while the world is locked.
    ktShape* createShape(const ktShapeDef& def);
    void destroyShape(ktShape* shape);

    // Mass. Both do nothing while the world is locked.
    void setMass(const ktMassProperties& massData);
    void computeMassFromShapes();

    // Moves the body origin; false when the body is frozen, when the world is
    // locked, or when the new place lies outside the world box (the body is
    // then frozen).
    bool setTransform(ktVec2 position, float angle);
    ktVec2 getPosition() const { return transform.position; }
    void setWorldCenter(ktVec2 point);
    float getAngle() const { return sweep.a; }
    void setAngle(float angle);
    ktVec2 getWorldCenter() const { return sweep.c; }
    ktVec2 getLocalCenter() const { return sweep.localCenter; }

    // Forces and impulses; each wakes a sleeping body first.
    void applyForce(ktVec2 f, ktVec2 point);
    void applyFluidForce(const ktFluidParticle& particle);
    void applyTorque(float t);
    void applyImpulse(ktVec2 impulse, ktVec2 point);

    float getMass() const { return mass; }
    float getInverseMass() const { return invMass; }
    float getInertia() const { return I; }
    float getInverseInertia() const { return invI; }

    ktVec2 getWorldPoint(ktVec2 localPoint) const { return mul(transform, localPoint); }
    ktVec2 getWorldVector(ktVec2 localVector) const { return mul(transform.R, localVector); }
    ktVec2 getLocalPoint(ktVec2 worldPoint) const { return mulT(transform, worldPoint); }
    ktVec2 getLocalVector(ktVec2 worldVector) const { return mulT(transform.R, worldVector); }
    ktVec2 getVelocityAtWorldPoint(ktVec2 worldPoint) const {
        return linearVelocity + cross(angularVelocity, worldPoint - sweep.c);
    }
    ktVec2 getVelocityAtLocalPoint(ktVec2 localPoint) const {
        return getVelocityAtWorldPoint(getWorldPoint(localPoint));
    }

    bool isBullet() const { return (flags & bulletFlag) != 0; }
    void setBullet(bool flag);
    bool isFrozen() const { return (flags & frozenFlag) != 0; }
    bool isSleeping() const { return (flags & sleepFlag) != 0; }
    void setSleepAllowed(bool flag);
    void setFreezeAllowed(bool flag);
    bool isFreezeAllowed() const { return (flags & allowFreezeFlag) != 0; }

    void wakeUp();
    // Clears the frozen flag and gives the shapes their proxies back.
    void unfreeze();
    void putToSleep();

    ktShape* getShapeList() const { return shapeList; }
    void setShapeList(ktShape* shape) { shapeList = shape; }
    int32_t getShapeCount() const { return shapeCount; }
    void setShapeCount(int32_t n) { shapeCount = n; }
    ktWorld* getWorld() const { return world; }
    ktJointEdge* getJointList() const { return jointList; }
    ktContactEdge* getContactList() const { return contactList; }

    // Moves every shape's proxy over the step's sweep; false when a shape left
    // the world box (the body is then frozen when freezing is allowed).
    bool updateShapeProxies();
    void updateTransformFromSweep() {
        transform.R = rotation(sweep.a);
        transform.position = sweep.c - mul(transform.R, sweep.localCenter);
    }
    // The rotation by angle, as ktMatrix22::rotation builds it. Two angles
    // are remembered with their rotations: the latest one (a body's angle
    // often stays the same over a position correction) and the one at the
    // start of the step's motion, which the proxy update reads again.
    const ktMatrix22& rotation(float angle) {
        if (angle == rotationAngles_[latestRotation]) return rotations_[latestRotation];
        if (angle == rotationAngles_[startRotation]) return rotations_[startRotation];
        rotationAngles_[latestRotation] = angle;
        rotations_[latestRotation] = ktMatrix22::rotation(angle);
        return rotations_[latestRotation];
    }
    // Sets the centre and angle with the rotation by that angle, and the
    // transform from them.
    void setPose(ktVec2 c, float a, const ktMatrix22& R) {
        sweep.c = c;
        sweep.a = a;
        if (!(a == rotationAngles_[latestRotation])) {
            rotationAngles_[latestRotation] = a;
            rotations_[latestRotation] = R;
        }
        transform.R = R;
        transform.position = sweep.c - mul(transform.R, sweep.localCenter);
    }
    // Starts the step's motion from the current centre and angle.
    void beginSweepMotion() {
        sweep.c0 = sweep.c;
        sweep.a0 = sweep.a;
        rotationAngles_[startRotation] = rotationAngles_[latestRotation];
        rotations_[startRotation] = rotations_[latestRotation];
    }
    bool jointPreventsCollision(const ktBody* other) const;
    void advanceSweep(float t);

    // Joins two consecutive edges of a chain and returns the second's direction angle.
    float linkEdgeNeighbours(ktEdge* first, ktEdge* second, float angle1);

    int32_t getIslandIndex() const { return islandIndex; }
    void setIslandIndex(int32_t i) { islandIndex = i; }
    float getSleepTime() const { return sleepTime; }
    void setSleepTime(float t) { sleepTime = t; }

    // What the island search and the contact solver's set-up read of every
    // body (flags, links, mass) comes first, in one cache line.
    uint32_t flags = 0;
    bool isStatic = true;
    int32_t islandIndex = 0;
    // The body's place in the velocity arrays of the contact solver that saw it last.
    int32_t solverIndex = -1;
    ktBody* next = nullptr;
    ktContactEdge* contactList = nullptr;
    ktJointEdge* jointList = nullptr;
    // Side by side: the contact solver loads all four at once.
    float mass = 0.0f, invMass = 0.0f, I = 0.0f, invI = 0.0f;
    ktTransform transform{};
    ktVec2 linearVelocity{};
    float angularVelocity = 0.0f;
    ktVec2 force{};
    float torque = 0.0f;
    ktBody* prev = nullptr;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    void* userData = nullptr;
    ktSweep sweep{};
    ktForceGenerator* forceGenerator = nullptr;
    ktWorld* world = nullptr;
    float sleepTime = 0.0f;
    ktShape* shapeList = nullptr;
    int32_t shapeCount = 0;

private:
    // Not-a-number matches no angle.
    enum { latestRotation, startRotation };
    float rotationAngles_[2] = {std::nanf(""), std::nanf("")};
    ktMatrix22 rotations_[2];

    ktShape* createEdgeChain(const ktEdgeDef& def);
    static void unlinkEdge(ktEdge* edge);
    void attachShape(ktShape* shape);
    void refreshStatic();
    // Mass and inertia with their inverses; a fixed rotation keeps no inertia.
    void assignMass(const ktMassProperties& massData);
    // Stops the body and takes its shapes' proxies away.
    void freeze();
};

} // namespace kinetra

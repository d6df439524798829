#pragma once
// What all joints share: the definition base, the joint kinds and limit
// states, the edge that links a joint into a body's joint list, the abstract
// joint with its solver protocol and the factory, plus the 3-vector and 3x3
// matrix the joint solvers use.

#include <cstdint>
#include <limits>

#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktBody;
class ktJoint;

enum ktJointType : int32_t {
    undefinedJoint = 0,
    revoluteJoint = 1,
    prismaticJoint = 2,
    distanceJoint = 3,
    pulleyJoint = 4,
    mouseJoint = 5,
    gearJoint = 6,
    lineJoint = 7,
};

enum ktLimitState : int32_t {
    inactiveLimit = 0,
    atLowerLimit = 1,
    atUpperLimit = 2,
    equalLimits = 3,
};

// The definition a caller fills in and hands to ktWorld::createJoint. Each
// concrete definition class names the joint kind it describes and builds that
// joint; a definition whose `type` does not match its class is refused.
class ktJointDef {
public:
    virtual ~ktJointDef() = default;

    ktJointType type = undefinedJoint;
    void* userData = nullptr;
    ktBody* body1 = nullptr;
    ktBody* body2 = nullptr;
    bool collideConnected = false;

    // The joint kind this definition class describes (undefinedJoint for the base).
    virtual ktJointType definedType() const { return undefinedJoint; }

protected:
    friend class ktJoint;
    // Builds the joint of this definition's class; only called by ktJoint::create
    // once `type` is known to match the class.
    virtual ktJoint* build() const { return nullptr; }
};

// One node of a body's doubly linked list of joints.
struct ktJointEdge {
    ktBody* other = nullptr;
    ktJoint* joint = nullptr;
    ktJointEdge* prev = nullptr;
    ktJointEdge* next = nullptr;
};

struct ktVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ktMatrix33 {
    ktVec3 col1, col2, col3;
};

inline constexpr float ktJointNaN = std::numeric_limits<float>::quiet_NaN();

class ktJoint {
public:
    virtual ~ktJoint();
    ktJoint(const ktJoint&) = delete;
    ktJoint& operator=(const ktJoint&) = delete;

    // Builds the joint described by def. Throws zq::core::Exception
    // "Unknown joint type." for a type outside 1..7 or a definition whose class
    // is not the one of its type. Only ktWorld::createJoint calls it.
    static ktJoint* create(const ktJointDef& def);

    ktJointType getType() const { return type; }
    ktBody* getBody1() const { return body1; }
    ktBody* getBody2() const { return body2; }
    ktJointEdge* getEdge1() { return &edge1; }
    ktJointEdge* getEdge2() { return &edge2; }
    void setEdge1(const ktJointEdge& edge) { edge1 = edge; }
    bool getIslandFlag() const { return islandFlag; }
    void setIslandFlag(bool flag) { islandFlag = flag; }
    bool getCollideConnected() const { return collideConnected; }
    ktJoint* getNext() const { return next; }

    virtual ktVec2 getWorldAnchor1() const = 0;
    virtual ktVec2 getWorldAnchor2() const = 0;
    virtual ktVec2 getReactionForce(float inverseDt) const = 0;
    virtual float getReactionTorque(float inverseDt) const = 0;

    virtual void prepareVelocitySolve(ktTimeStep step) = 0;
    virtual void solveVelocities(ktTimeStep step) = 0;
    virtual bool solvePositions(float baumgarte) = 0;

    void* userData = nullptr;
    ktJoint* prev = nullptr;
    ktJoint* next = nullptr;
    ktJointType type = undefinedJoint;
    ktJointEdge edge1;
    ktJointEdge edge2;
    ktBody* body1 = nullptr;
    ktBody* body2 = nullptr;
    bool islandFlag = false;
    bool collideConnected = false;
    ktVec2 localCenter1{}, localCenter2{};
    float invMass1 = ktJointNaN, invI1 = ktJointNaN, invMass2 = ktJointNaN, invI2 = ktJointNaN;

protected:
    // The common part of every concrete constructor.
    explicit ktJoint(const ktJointDef& def);
};

// 2x2 solve of K x = b (K with columns col1, col2), through the reciprocal of
// the determinant.
ktVec2 solve22(const ktMatrix22& K, ktVec2 b);
// 3x3 solve by Cramer's rule, and the same rule on the upper-left 2x2 block.
ktVec3 solve33(const ktMatrix33& K, ktVec3 b);
ktVec2 solve22(const ktMatrix33& K, ktVec2 b);

} // namespace kinetra

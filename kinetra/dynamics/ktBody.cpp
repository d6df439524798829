/*
 * Keeps a rigid body's transform, sweep, mass, flags and broad-phase proxies consistent as shapes,
 * mass and pose change. Shapes sit in a linked list owned by the body, and each normally has a
 * proxy; freezing removes the proxies but keeps the shapes, so unfreezing can restore them. The
 * transform gives the body origin while the sweep tracks the centre of mass, so a change to one
 * has to be carried over to the other. Operations that alter shapes or mass, and setTransform,
 * refuse to run while the world is locked.
 */
#include "kinetra/dynamics/ktBody.hpp"

#include <cmath>
#include <vector>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/ktWorld.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {

namespace {

// Zero stands for an infinite mass or inertia, so impulses multiplied by it move nothing. A value
// of 4 gives 0.25; zero and negative values give 0.
float inverseOf(float value) { return value > 0.0f ? 1.0f / value : 0.0f; }

} // namespace

ktBody::ktBody(const ktBodyDef& def, ktWorld* world) : world(world) {
    if (def.isBullet) flags |= bulletFlag;
    if (def.fixedRotation) flags |= fixedRotationFlag;
    if (def.allowSleep) flags |= allowSleepFlag;
    if (def.isSleeping) flags |= sleepFlag;
    if (def.allowFreeze) flags |= allowFreezeFlag;

    transform.set(def.position, def.angle);

    sweep.localCenter = def.massData.center;
    sweep.t0 = 1.0f;
    sweep.a0 = sweep.a = def.angle;
    // Needs the transform set above. Start and end of the sweep coincide, so a new body has no
    // pending motion.
    sweep.c0 = sweep.c = mul(transform, sweep.localCenter);

    linearDamping = def.linearDamping;
    angularDamping = def.angularDamping;
    userData = def.userData;

    // Reads fixedRotationFlag, so the flags have to be set before this call.
    assignMass(def.massData);
    isStatic = invMass == 0.0f && invI == 0.0f;
}

ktBody::~ktBody() {
    // The world destroys proxies before deleting a body; only memory is left.
    ktShape* s = shapeList;
    // The next pointer is read before the delete, as it lives inside the shape.
    while (s) {
        ktShape* nextShape = s->next;
        delete s;
        s = nextShape;
    }
}

// The body owns the shape only once this returns. If it throws, the shape is still the caller's to
// delete.
void ktBody::attachShape(ktShape* shape) {
    // The proxy comes first: when the broad phase refuses it (no free proxy,
    // a broken box) the body stays as it was. Its new pairs read the body.
    shape->body = this;
    try {
        shape->createProxy(world->broadPhase.get(), transform);
    } catch (...) {
        shape->body = nullptr;
        throw;
    }
    shape->next = shapeList;
    shapeList = shape;
    ++shapeCount;
    shape->computeSweepRadius(sweep.localCenter);
}

// Adding a shape leaves the mass unchanged; setMass or computeMassFromShapes has to be called for
// the shape to count. An edge definition creates a whole chain and returns its first edge.
ktShape* ktBody::createShape(const ktShapeDef& def) {
    if (world->isLocked()) return nullptr;
    if (def.type == edgeShape) {
        // Only an edge definition carries the chain's points.
        auto* edgeDef = dynamic_cast<const ktEdgeDef*>(&def);
        if (!edgeDef) throw zq::core::Exception("Unknown shape type!");
        return createEdgeChain(*edgeDef);
    }
    ktShape* shape = ktShape::create(def);
    try {
        attachShape(shape);
    } catch (...) {
        delete shape;
        throw;
    }
    return shape;
}

ktShape* ktBody::createEdgeChain(const ktEdgeDef& def) {
    const auto& vertices = def.vertices;
    const size_t n = vertices.size();
    // Fewer than two points make no usable segment.
    if (n < 2) return nullptr;

    // A loop starts from its last point, so its closing edge is created first. Points A, B, C give
    // CA, AB, BC as a loop and AB, BC as an open chain.
    ktVec2 start = def.isLoop ? vertices[n - 1] : vertices[0];
    ktEdge* first = nullptr;
    ktEdge* previous = nullptr;
    float angle = 0.0f;
    std::vector<ktEdge*> created;
    for (size_t i = def.isLoop ? 0 : 1; i < n; ++i) {
        ktEdge* edge = new ktEdge(start, vertices[i], def);
        try {
            attachShape(edge);
        } catch (...) {
            // A refused edge takes the whole chain back with it.
            delete edge;
            // These edges are already in the shape list and linked to each other, so they need the
            // full removal, unlike the refused one.
            for (ktEdge* e : created) destroyShape(e);
            throw;
        }
        created.push_back(edge);
        if (!first) {
            first = edge;
            angle = std::atan2(edge->direction.y, edge->direction.x);
        } else {
            angle = linkEdgeNeighbours(previous, edge, angle);
        }
        previous = edge;
        start = vertices[i];
    }
    // Joins the last edge back to the first; angle still holds the last edge's direction.
    if (def.isLoop) linkEdgeNeighbours(previous, first, angle);
    return first;
}

float ktBody::linkEdgeNeighbours(ktEdge* first, ktEdge* second, float angle1) {
    float angle2 = std::atan2(second->direction.y, second->direction.x);
    // Shifts the shared corner so that it lies one collisionMargin from both edges. A straight
    // continuation gives tan(0) = 0 and a shift along the normal only. The angle difference needs
    // no wrapping, since tan repeats every half turn: from 170 to -170 degrees, half of -340 is
    // -170, whose tangent equals that of 10 degrees.
    ktVec2 core =
        second->vertex1 + collisionMargin * (std::tan((angle2 - angle1) * 0.5f) * second->direction - second->normal);
    ktVec2 cornerDir = first->direction + second->direction;
    cornerDir.normalize();
    bool convex = dot(first->direction, second->normal) > 0.0f;
    first->setNextEdge(second, core, cornerDir, convex);
    second->setPrevEdge(first, core, cornerDir, convex);
    return angle2;
}

// Ignores a null shape or one belonging to another body. The shape is deleted, so the caller's
// pointer is dead afterwards, and the body's mass stays as it was.
void ktBody::destroyShape(ktShape* shape) {
    if (world->isLocked() || !shape || shape->body != this) return;
    shape->destroyProxy(world->broadPhase.get());
    if (shape->getType() == edgeShape) unlinkEdge(static_cast<ktEdge*>(shape));
    // Walks the links rather than the shapes, so removing the head needs no special case.
    for (ktShape** link = &shapeList; *link; link = &(*link)->next) {
        if (*link == shape) {
            *link = shape->next;
            break;
        }
    }
    shape->body = nullptr;
    shape->next = nullptr;
    --shapeCount;
    delete shape;
}

void ktBody::unlinkEdge(ktEdge* edge) {
    // The chain neighbours must not keep pointing at a destroyed edge.
    if (edge->prevEdge && edge->prevEdge->nextEdge == edge) edge->prevEdge->nextEdge = nullptr;
    // The back pointer is checked first, so a neighbour that has since been joined to another edge
    // keeps that link.
    if (edge->nextEdge && edge->nextEdge->prevEdge == edge) edge->nextEdge->prevEdge = nullptr;
    edge->prevEdge = edge->nextEdge = nullptr;
}

// The inertia is stored as given, with no shift to the centre of mass; computeMassFromShapes does
// that shift for its own sum.
void ktBody::assignMass(const ktMassProperties& md) {
    mass = md.mass;
    invMass = inverseOf(mass);
    I = (flags & fixedRotationFlag) ? 0.0f : md.I;
    invI = inverseOf(I);
}

void ktBody::setMass(const ktMassProperties& md) {
    if (world->isLocked()) return;
    assignMass(md);
    sweep.localCenter = md.center;
    // The body origin stays where it is and the centre moves. Both sweep ends are set, so the
    // change does not look like motion.
    sweep.c0 = sweep.c = mul(transform, md.center);
    for (ktShape* s = shapeList; s; s = s->next) s->computeSweepRadius(md.center);
    refreshStatic();
}

// Replaces any mass set earlier with the sum over the shapes. With no mass and no inertia in
// total, the body becomes static.
void ktBody::computeMassFromShapes() {
    if (world->isLocked()) return;
    mass = 0.0f;
    I = 0.0f;
    ktVec2 center;
    for (ktShape* s = shapeList; s; s = s->next) {
        ktMassProperties md;
        s->computeMassProperties(md);
        mass += md.mass;
        center += md.mass * md.center;
        I += md.I;
    }
    if (mass > 0.0f) {
        invMass = 1.0f / mass;
        center *= invMass;
    } else {
        invMass = 0.0f;
        center = ktVec2();
    }
    if (I > 0.0f && !(flags & fixedRotationFlag)) {
        // The summed inertia is about the body origin and is moved to the centre of mass here. An
        // inertia of 19 with mass 2 and a centre 3 away from the origin becomes 19 - 2 * 9 = 1.
        I -= mass * dot(center, center);
        invI = 1.0f / I;
    } else {
        I = 0.0f;
        invI = 0.0f;
    }
    sweep.localCenter = center;
    sweep.c0 = sweep.c = mul(transform, center);
    for (ktShape* s = shapeList; s; s = s->next) s->computeSweepRadius(center);
    refreshStatic();
}

// Called after each later mass change. Proxies are rebuilt only when the body switches between
// static and movable, not on every new mass.
void ktBody::refreshStatic() {
    bool nowStatic = invMass == 0.0f && invI == 0.0f;
    if (nowStatic == isStatic) return;
    isStatic = nowStatic;
    // Static bodies do not collide with static bodies: filter the pairs afresh.
    for (ktShape* s = shapeList; s; s = s->next) s->recreateProxy(world->broadPhase.get(), transform);
}

void ktBody::freeze() {
    flags |= frozenFlag;
    linearVelocity = ktVec2();
    angularVelocity = 0.0f;
    for (ktShape* s = shapeList; s; s = s->next) s->destroyProxy(world->broadPhase.get());
}

// Places the body origin and turns about it, with no swept motion. If a shape ends up outside the
// world box, the body is frozen at the new place, not returned to the old one, whether or not
// allowFreezeFlag is set.
bool ktBody::setTransform(ktVec2 position, float angle) {
    // Nothing may move while the world steps; report it as refused.
    if (world->isLocked()) return false;
    if (isFrozen()) return false;

    transform.set(position, angle);
    sweep.c0 = sweep.c = mul(transform, sweep.localCenter);
    sweep.a0 = sweep.a = angle;

    ktBroadPhase* bp = world->broadPhase.get();
    for (ktShape* s = shapeList; s; s = s->next) {
        // A shape without a proxy (an unfrozen body brought back) gets one
        // when its new place lies inside the world box.
        bool inRange;
        if (s->proxyId == nullProxy) {
            s->createProxy(bp, transform);
            inRange = s->proxyId != nullProxy;
        } else {
            inRange = s->synchronize(bp, transform, transform);
        }
        if (!inRange) {
            freeze();
            return false;
        }
    }
    bp->commit();
    return true;
}

// Moves only the end of the sweep. Its start and the shapes' proxies stay behind until they are
// updated separately.
void ktBody::setWorldCenter(ktVec2 point) {
    sweep.c = point;
    updateTransformFromSweep();
}

// Turns about the centre of mass, so the origin may move. With the local centre at (1, 0) and the
// body unturned at the origin, a quarter turn puts the body origin at (1, -1).
void ktBody::setAngle(float angle) {
    sweep.a = angle;
    updateTransformFromSweep();
}

// Collapses the sweep onto its advanced start, dropping the motion that was left after t.
void ktBody::advanceSweep(float t) {
    sweep.advance(t);
    sweep.c = sweep.c0;
    sweep.a = sweep.a0;
    updateTransformFromSweep();
}

void ktBody::applyForce(ktVec2 f, ktVec2 point) {
    if (isSleeping()) wakeUp();
    force += f;
    // An off-centre force also turns the body. With the centre at (1, 0), a force (0, 5) at (3, 0)
    // adds a torque of 2 * 5 = 10.
    torque += cross(point - sweep.c, f);
}

void ktBody::applyFluidForce(const ktFluidParticle& particle) {
    if (isSleeping()) wakeUp();
    // Half of the particle's force reaches the body, and its torque is scaled down further. A
    // particle force (0, 4) at an arm of (2, 0) adds force (0, 2) and torque 0.05 * 4 = 0.2.
    ktVec2 f = 0.5f * particle.force;
    force += f;
    // The arm is measured from the body origin.
    torque += 0.05f * cross(particle.position - transform.position, f);
}

void ktBody::applyTorque(float t) {
    if (isSleeping()) wakeUp();
    torque += t;
}

void ktBody::applyImpulse(ktVec2 impulse, ktVec2 point) {
    if (isSleeping()) wakeUp();
    // Changes the velocity at once, unlike a force, which is only accumulated. With zero inverse
    // mass and inertia nothing changes.
    linearVelocity += invMass * impulse;
    angularVelocity += invI * cross(point - sweep.c, impulse);
}

void ktBody::setBullet(bool flag) {
    if (flag)
        flags |= bulletFlag;
    else
        flags &= ~bulletFlag;
}

void ktBody::setSleepAllowed(bool flag) {
    if (flag) {
        flags |= allowSleepFlag;
    } else {
        flags &= ~allowSleepFlag;
        // A body that may no longer sleep must not stay asleep.
        wakeUp();
    }
}

void ktBody::setFreezeAllowed(bool flag) {
    if (flag) {
        flags |= allowFreezeFlag;
    } else {
        flags &= ~allowFreezeFlag;
        // Likewise, a body that may no longer be frozen is released at once.
        unfreeze();
    }
}

void ktBody::wakeUp() {
    flags &= ~sleepFlag;
    // The rest time starts over, so time spent at rest before waking does not count towards the
    // next sleep.
    sleepTime = 0.0f;
}

// Velocities stay at the zero that freezing set. The flag is cleared before the proxies are
// created.
void ktBody::unfreeze() {
    if (!isFrozen()) return;
    flags &= ~frozenFlag;
    // Give the shapes back the proxies freezing took, so the body collides again.
    ktBroadPhase* bp = world->broadPhase.get();
    for (ktShape* s = shapeList; s; s = s->next) {
        if (s->proxyId == nullProxy) s->createProxy(bp, transform);
    }
}

// Also drops force and torque gathered so far, so they cannot act when the body wakes later.
void ktBody::putToSleep() {
    flags |= sleepFlag;
    sleepTime = 0.0f;
    linearVelocity = ktVec2();
    angularVelocity = 0.0f;
    force = ktVec2();
    torque = 0.0f;
}

bool ktBody::updateShapeProxies() {
    // The start of the motion mostly has its rotation in the start slot:
    // looked up there first, the latest angle being the end's.
    const ktMatrix22& startR =
        sweep.a0 == rotationAngles_[startRotation] ? rotations_[startRotation] : rotation(sweep.a0);
    // Rebuilds the transform at the start of the step, so each proxy can cover the path from there
    // to the current transform.
    const ktTransform start(sweep.c0 - mul(startR, sweep.localCenter), startR);

    bool inRange = false;
    ktBroadPhase* bp = world->broadPhase.get();
    for (ktShape* s = shapeList; s; s = s->next) {
        inRange = s->synchronize(bp, start, transform);
        // One shape outside is enough to stop. Freezing then removes the proxies of all shapes,
        // including those not yet moved.
        if (!inRange) break;
    }
    if (inRange) return true;

    // Without permission to freeze, the body keeps its velocity and the caller only learns that it
    // left the box.
    if (flags & allowFreezeFlag) freeze();
    return false;
}

bool ktBody::jointPreventsCollision(const ktBody* other) const {
    for (ktJointEdge* e = jointList; e; e = e->next) {
        // The first joint found to the other body decides; further joints between the same two are
        // not consulted.
        if (e->other == other) return !e->joint->collideConnected;
    }
    return false;
}

} // namespace kinetra

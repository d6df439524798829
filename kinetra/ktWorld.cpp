/*
 * Owns the bodies, joints, force generators and fluid particles, and advances them in steps. A
 * step refreshes the contacts, applies the force generators, solves islands of connected bodies,
 * then handles impacts that fall inside the step. solve and solveContinuous share one island
 * object and one work array, and rely on island flags to take each body, contact and joint once
 * per island. Bodies and joints hang in linked lists, and creating or destroying them is refused
 * while a step holds the lock. Ray casts take candidates from the broad phase and test them
 * exactly.
 */
#include "kinetra/ktWorld.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/pairwise/ktTimeOfImpact.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/contact/ktContactManager.hpp"
#include "kinetra/dynamics/fluid/ktSPHSimulation.hpp"
#include "kinetra/dynamics/forces/ktForceRegistry.hpp"
#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/ktIsland.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {

namespace {

// Room of a time-of-impact island.
constexpr int32_t toiContactCapacity = 32;
// Bodies need no such limit, because the island is given room for every body of the world.
constexpr int32_t toiJointCapacity = 32;

// Below this bound on how far two shapes' points can approach each other over
// the rest of the step, their time of impact cannot fall inside the step: the
// first advancement already overshoots it or starts from touching (the
// smallest advancement asked of it is 0.002; the margin covers rounding).
constexpr float toiMotionThreshold = 0.0019f;

// |d1 - d2| + |w1| r1 + |w2| r2 over the sweeps' remaining motion: at least
// the approach speed bound that the time of impact divides by.
float sweptApproachBound(const ktShape* s1, const ktSweep& sweep1, const ktShape* s2, const ktSweep& sweep2) {
    // Only compared with a threshold: std::fabs, branch free, serves as ktAbs.
    const ktVec2 d = (sweep1.c - sweep1.c0) - (sweep2.c - sweep2.c0);
    // A turn moves a point by at most angle times radius. Centres closing by 0.001 while one shape
    // of radius 1 turns by 0.0005 give 0.0015, which is below the threshold.
    return d.length() + std::fabs(sweep1.a - sweep1.a0) * s1->getSweepRadius() +
           std::fabs(sweep2.a - sweep2.a0) * s2->getSweepRadius();
}

// Puts the joint's edge at the head of the body's joint list.
void linkJointEdge(ktJointEdge& edge, ktJoint* joint, ktBody* body, ktBody* other) {
    edge.joint = joint;
    edge.other = other;
    edge.prev = nullptr;
    edge.next = body->jointList;
    if (body->jointList) body->jointList->prev = &edge;
    body->jointList = &edge;
}

// Works for an edge at the head, in the middle or at the end of the list. It must run before the
// joint is deleted, because the edges are reached through the joint.
void unlinkJointEdge(ktJointEdge& edge, ktBody* body) {
    if (edge.prev) edge.prev->next = edge.next;
    if (edge.next) edge.next->prev = edge.prev;
    if (body->jointList == &edge) body->jointList = edge.next;
    edge.prev = edge.next = nullptr;
}

} // namespace

// The contact manager comes before the broad phase, which receives a pointer to it. The ground
// body comes last and is an ordinary member of the body list, so it is counted in bodyCount and
// destroyed with the others.
ktWorld::ktWorld(const ktAABB& worldBox, ktVec2 gravity, bool doSleep) : gravity(gravity), doSleep(doSleep) {
    forceRegistry = std::make_unique<ktForceRegistry>();
    contactManager = std::make_unique<ktContactManager>(this);
    broadPhase = std::make_unique<ktBroadPhase>(worldBox, contactManager.get());
    island_ = std::make_unique<ktIsland>(0, 0, 0, nullptr);
    groundBody = createBody(ktBodyDef(ktVec2(0.0f, 0.0f), 0.0f));
}

ktWorld::~ktWorld() {
    // Tear down without listeners: nothing is reported from the destructor.
    destructionListener = nullptr;
    contactListener = nullptr;
    boundaryListener = nullptr;
    // Needed for the loops below to end: destroyJoint and destroyBody return at once while the
    // world is locked, and the lists would never become empty.
    locked = false; // everything goes, whatever the state
    while (jointList) destroyJoint(jointList);
    while (bodyList) destroyBody(bodyList);
    // Generators that acted on a destroyed body were deleted along with it; these are the ones
    // left over.
    for (ktForceGenerator* g : ownedGenerators_) delete g;
    ownedGenerators_.clear();
    // Particle contacts end with the particles' proxies.
    for (ktFluidParticle* p : ownedParticles_) p->destroyProxy(broadPhase.get());
    // A loop of its own, so that no particle is deleted while another still has a proxy and
    // contacts that may refer to it.
    for (ktFluidParticle* p : ownedParticles_) delete p;
    ownedParticles_.clear();
}

ktBody* ktWorld::createBody(const ktBodyDef& def) {
    // Callers must expect null, for example when a listener tries to create a body during a step.
    if (locked) return nullptr;
    auto* body = new ktBody(def, this);
    body->prev = nullptr;
    body->next = bodyList;
    if (bodyList) bodyList->prev = body;
    bodyList = body;
    ++bodyCount;
    return body;
}

void ktWorld::destroyBody(ktBody* body) {
    if (locked || !body) return;

    // Generators go while the body still exists, because forgetGenerator reads and writes the
    // body. One left in the registry would act on a deleted body in the next step.
    removeForceGeneratorsOf(body);

    for (ktJointEdge* e = body->jointList; e;) {
        // Saved first, because destroyJoint deletes the joint and the edge goes with it.
        ktJointEdge* nextEdge = e->next;
        if (destructionListener) destructionListener->onJointDestroyed(e->joint);
        // Joints go before shapes, since destroying a joint may recreate the proxies of this
        // body's shapes.
        destroyJoint(e->joint);
        e = nextEdge;
    }

    for (ktShape* s = body->shapeList; s;) {
        ktShape* nextShape = s->next;
        if (destructionListener) destructionListener->onShapeDestroyed(s);
        // The proxy must go before the shape, or the broad phase would keep a pointer to deleted
        // memory.
        s->destroyProxy(broadPhase.get());
        delete s;
        s = nextShape;
    }
    body->shapeList = nullptr;
    body->shapeCount = 0;

    if (body->prev) body->prev->next = body->next;
    if (body->next) body->next->prev = body->prev;
    if (bodyList == body) bodyList = body->next;
    // The ground body may be destroyed like any other; users of groundBody then find null.
    if (groundBody == body) groundBody = nullptr;
    --bodyCount;
    delete body;
}

void ktWorld::removeForceGeneratorsOf(const ktBody* body) {
    // A set, because a generator can have several registry entries but must be deleted only once.
    std::unordered_set<ktForceGenerator*> doomed;
    for (ktForceGenerator* g : forceRegistry->getGenerators()) {
        if (g->actsOn(body)) doomed.insert(g);
    }
    for (ktForceGenerator* g : doomed) {
        while (forceRegistry->remove(g)) {}
        forgetGenerator(g);
        auto owned = std::find(ownedGenerators_.begin(), ownedGenerators_.end(), g);
        // Only generators the world owns are deleted; others are merely taken out of the registry.
        if (owned != ownedGenerators_.end()) {
            ownedGenerators_.erase(owned);
            delete g;
        }
    }
}

void ktWorld::forgetGenerator(const ktForceGenerator* generator) {
    // The body's pointer is cleared only if it still names this generator, so one set by another
    // generator survives.
    if (generator->body && generator->body->forceGenerator == generator) generator->body->forceGenerator = nullptr;
}

// A joint can change whether its two bodies may collide, so their pairs have to be formed anew.
// Renewing one side is enough, and the side with fewer shapes costs less: for 3 shapes against 1,
// a single proxy is recreated. On a tie body2 is taken.
void ktWorld::recreateProxiesOfSmallerBody(ktBody* body1, ktBody* body2) {
    ktBody* b = body1->shapeCount < body2->shapeCount ? body1 : body2;
    for (ktShape* s = b->shapeList; s; s = s->next) s->recreateProxy(broadPhase.get(), b->transform);
}

ktJoint* ktWorld::createJoint(const ktJointDef& def) {
    if (locked) return nullptr;
    ktJoint* j = ktJoint::create(def);

    j->prev = nullptr;
    j->next = jointList;
    if (jointList) jointList->prev = j;
    jointList = j;
    ++jointCount;

    // Each body lists the joint through its own edge, which names the body at the other end. The
    // island search follows these edges.
    linkJointEdge(*j->getEdge1(), j, j->body1, j->body2);
    linkJointEdge(*j->getEdge2(), j, j->body2, j->body1);

    if (!def.collideConnected) recreateProxiesOfSmallerBody(j->body1, j->body2);
    return j;
}

void ktWorld::destroyJoint(ktJoint* j) {
    if (locked || !j) return;
    // Read now, because the joint is deleted before the value is used. The body pointers below are
    // copied for the same reason.
    const bool collideConnected = j->collideConnected;

    if (j->prev) j->prev->next = j->next;
    if (j->next) j->next->prev = j->prev;
    if (jointList == j) jointList = j->next;

    ktBody* body1 = j->body1;
    ktBody* body2 = j->body2;
    // Sleeping bodies that the joint held in place must be free to move once it is gone.
    body1->wakeUp();
    body2->wakeUp();

    unlinkJointEdge(*j->getEdge1(), body1);
    unlinkJointEdge(*j->getEdge2(), body2);

    delete j;
    --jointCount;

    if (!collideConnected) recreateProxiesOfSmallerBody(body1, body2);
}

bool ktWorld::addForceGenerator(ktForceGenerator* generator) {
    forceRegistry->add(generator);
    // Adding a generator twice makes two registry entries but one ownership entry, which keeps the
    // destructor from deleting it twice.
    if (std::find(ownedGenerators_.begin(), ownedGenerators_.end(), generator) == ownedGenerators_.end()) {
        ownedGenerators_.push_back(generator);
    }
    return true;
}

bool ktWorld::removeForceGenerator(ktForceGenerator* generator) {
    const bool removed = forceRegistry->remove(generator);
    if (removed) {
        // Ownership goes back to the caller once no registry entry is left.
        const auto remaining = forceRegistry->getGenerators();
        if (std::find(remaining.begin(), remaining.end(), generator) == remaining.end()) {
            forgetGenerator(generator);
            ownedGenerators_.erase(std::remove(ownedGenerators_.begin(), ownedGenerators_.end(), generator),
                                   ownedGenerators_.end());
        }
    }
    return removed;
}

std::vector<ktForceGenerator*> ktWorld::getForceGenerators() const { return forceRegistry->getGenerators(); }

void ktWorld::setGravity(ktVec2 g) {
    gravity = g;
    // Sleeping bodies do not start an island, so without this they would hang at rest under the
    // old gravity.
    for (ktBody* b = bodyList; b; b = b->next) b->wakeUp();
}

int32_t ktWorld::getProxyCount() const { return broadPhase->proxyCount; }

int32_t ktWorld::getPairCount() const { return broadPhase->pairManager.pairCount; }

void ktWorld::validate() { broadPhase->validate(); }

std::vector<ktShape*> ktWorld::queryShapes(const ktAABB& box, int32_t maxCount) const {
    std::vector<ktShape*> shapes;
    if (maxCount <= 0) return shapes;
    // No query finds more than every proxy; a larger count only costs memory.
    for (void* userData : broadPhase->query(box, std::min(maxCount, maxProxies))) {
        // A null entry ends the results; the entries behind it are not read.
        if (!userData) break;
        shapes.push_back(static_cast<ktShape*>(userData));
    }
    return shapes;
}

std::vector<ktWorld::RayHit> ktWorld::rayHits(const ktSegment& segment, bool solidShapes,
                                              const ktShape* userData) const {
    // Taking minimum and maximum by component gives a proper box for any direction: a segment from
    // (4, 1) to (0, 3) gives (0, 1) to (4, 3).
    ktAABB box(ktMin(segment.p1, segment.p2), ktMax(segment.p1, segment.p2));
    std::vector<RayHit> hits;
    for (ktShape* shape : queryShapes(box, maxProxies)) {
        // Fluid particles have no body and cannot be hit by a segment.
        if (!shape->body) continue;
        if (contactFilter && !contactFilter->canRayHit(userData, shape)) continue;
        RayHit hit{shape};
        const ktSegmentCollide result =
            shape->intersectSegment(shape->body->transform, hit.lambda, hit.normal, segment, 1.0f);
        if (result == segmentHit || (result == segmentStartsInside && solidShapes)) {
            // A shape that contains the start point sorts before those hit further on, whatever
            // fraction its test left in lambda.
            hit.order = result == segmentStartsInside ? 0.0f : hit.lambda;
            hits.push_back(hit);
        }
    }
    // A stable sort keeps shapes with equal fractions in the order the query found them.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.order < b.order; });
    return hits;
}

int32_t ktWorld::raycast(const ktSegment& segment, ktShape** shapes, int32_t maxCount, bool solidShapes,
                         const ktShape* userData) {
    raycastSegment = segment;
    raycastSolidShapes = solidShapes;
    raycastUserData = userData;
    if (maxCount <= 0 || !shapes) return 0;

    const std::vector<RayHit> hits = rayHits(segment, solidShapes, userData);
    // The hits are already sorted, so a small maxCount keeps the nearest: 2 out of 5 hits are the
    // two reached first.
    const int32_t count = std::min(maxCount, static_cast<int32_t>(hits.size()));
    for (int32_t i = 0; i < count; ++i) shapes[i] = hits[static_cast<size_t>(i)].shape;
    return count;
}

ktShape* ktWorld::raycastOne(const ktSegment& segment, float& lambda, ktVec2& normal, bool solidShapes,
                             const ktShape* userData) {
    raycastSegment = segment;
    raycastSolidShapes = solidShapes;
    raycastUserData = userData;
    const std::vector<RayHit> hits = rayHits(segment, solidShapes, userData);
    // Without a hit, lambda and normal keep the values the caller gave them.
    if (hits.empty()) return nullptr;
    lambda = hits.front().lambda;
    normal = hits.front().normal;
    return hits.front().shape;
}

void ktWorld::addFluidParticle(ktShape* shape) {
    if (!fluidSimulation) fluidSimulation = std::make_unique<ktSPHSimulation>(this);
    auto* particle = dynamic_cast<ktFluidParticle*>(shape);
    // dynamic_cast gives null both for another kind of shape and for a null pointer, so both end
    // here.
    if (!particle || particle->getType() != fluidParticleShape) throw zq::core::Exception("Invalid shape type");
    // A particle the broad phase refuses stays the caller's.
    fluidSimulation->addParticle(particle);
    ownedParticles_.push_back(particle);
}

std::vector<ktFluidParticle*> ktWorld::getFluidParticles() const {
    if (!fluidSimulation) return {};
    return fluidSimulation->getParticles();
}

// Inline: it runs for every moving body every step.
inline void ktWorld::reportOutOfBounds(ktBody* body) {
    // The proxy update stands left of && because it must run even when there is no listener.
    if (!body->updateShapeProxies() && boundaryListener) boundaryListener->onOutOfBounds(body);
}

void ktWorld::step(float dt, int32_t velocityIterations, int32_t positionIterations) {
    // A listener cannot start another step inside this one.
    if (locked) return;
    locked = true;
    // Unlocked on every way out: an exception from inside the step (a full
    // pair pool, an invalid box) must not leave the world locked for good.
    struct Unlock {
        // Holds a reference, so its destructor changes the world's own flag and not a copy.
        bool& locked;
        ~Unlock() { locked = false; }
    } unlock{locked};

    ktTimeStep ts;
    ts.dt = dt;
    ts.inverseDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    // Ratio of this step's length to the last one's: dt 0.02 after a step of 0.01 gives 100 * 0.02
    // = 2. After a step with dt 0 it is 0.
    ts.dtRatio = previousInverseDt * dt;
    ts.velocityIterations = velocityIterations;
    ts.positionIterations = positionIterations;
    ts.warmStarting = warmStarting;

    // Contacts come first, as the islands are built from their manifolds. Forces come next,
    // because solve consumes and clears them. Impacts come last, as they are searched for along
    // the motion that solve produced.
    contactManager->collide();
    forceRegistry->applyAll();
    if (dt > 0.0f) solve(ts);
    if (continuousPhysics && dt > 0.0f) solveContinuous(ts);
    previousInverseDt = ts.inverseDt;
}

// Builds islands by a depth-first search from each awake, non-static body through touching
// contacts and joints, and solves each one as soon as it is complete.
void ktWorld::solve(const ktTimeStep& ts) {
    ktIsland& island = *island_;
    island.reset(bodyCount, contactCount, jointCount, contactListener);

    if (!islandFlagsClear_) {
        for (ktBody* b = bodyList; b; b = b->next) b->flags &= ~ktBody::islandFlag;
        for (ktContact* c : contactManager->contactsTailFirst()) c->flags &= ~ktContact::islandFlag;
    }
    // Set before the first flag is raised, so that a step cut short by an exception makes the next
    // one clear all flags again.
    islandFlagsClear_ = false;
    for (ktJoint* j = jointList; j; j = j->next) j->setIslandFlag(false);

    stack_.resize(static_cast<size_t>(bodyCount));
    for (ktBody* seed = bodyList; seed; seed = seed->next) {
        // The island flag stays on non-static bodies after solving, which keeps a body already
        // solved from seeding a second island.
        if (seed->flags & (ktBody::frozenFlag | ktBody::islandFlag | ktBody::sleepFlag)) continue;
        if (seed->isStatic) continue;

        island.clear();
        int32_t stackCount = 0;
        stack_[static_cast<size_t>(stackCount++)] = seed;
        // Raised when a body is pushed, not when it is popped, so no body enters the stack twice
        // and bodyCount slots are enough.
        seed->flags |= ktBody::islandFlag;
        // The static bodies met are kept at the far end of the stack: they
        // are visited and the stack holds bodies not yet visited, all of them
        // distinct, so both together never exceed the bodies.
        size_t staticsBegin = stack_.size();

        while (stackCount > 0) {
            ktBody* b = stack_[static_cast<size_t>(--stackCount)];
            island.addBody(b);
            // A sleeping body reached from an awake one wakes up here.
            b->flags &= ~ktBody::sleepFlag;
            // The search does not continue through static bodies; otherwise two boxes standing
            // apart on the same ground would fall into one island.
            if (b->isStatic) {
                // With 5 slots the first static body goes to slot 4 and the next to slot 3, so
                // staticsBegin marks where they start.
                stack_[--staticsBegin] = b;
                continue;
            }

            for (ktContactEdge* ce = b->contactList; ce; ce = ce->next) {
                ktContact* c = ce->contact;
                // Both bodies list the contact, and the flag keeps it from being added from each
                // side.
                if (c->flags & (ktContact::nonSolidFlag | ktContact::islandFlag)) continue;
                // A contact can exist for shapes that do not touch; without a manifold it
                // transmits nothing and must not join islands.
                if (c->manifoldCount == 0) continue;
                island.addContact(c);
                c->flags |= ktContact::islandFlag;
                // The solver's set-up reads its bodies and manifold next.
                __builtin_prefetch(&c->body1);
                __builtin_prefetch(&c->manifold.normal);
                ktBody* other = ce->other;
                if (other->flags & ktBody::islandFlag) continue;
                stack_[static_cast<size_t>(stackCount++)] = other;
                other->flags |= ktBody::islandFlag;
            }

            for (ktJointEdge* je = b->jointList; je; je = je->next) {
                if (je->joint->getIslandFlag()) continue;
                island.addJoint(je->joint);
                je->joint->setIslandFlag(true);
                ktBody* other = je->other;
                if (other->flags & ktBody::islandFlag) continue;
                stack_[static_cast<size_t>(stackCount++)] = other;
                other->flags |= ktBody::islandFlag;
            }
        }

        island.solve(ts, gravity, doSleep);

        // Static bodies may join other islands.
        for (size_t i = staticsBegin; i < stack_.size(); ++i) stack_[i]->flags &= ~ktBody::islandFlag;
    }

    for (ktBody* b = bodyList; b; b = b->next) {
        // Only bodies still awake get new proxy boxes; those that cross the world's edge are
        // reported from here.
        if (b->isStatic || (b->flags & (ktBody::frozenFlag | ktBody::sleepFlag))) continue;
        reportOutOfBounds(b);
    }

    if (fluidSimulation) {
        fluidSimulation->update(gravity, ts);
        // Passing null updates the particle contacts without calling a contact listener.
        for (auto& entry : fluidContacts) entry.second->update(nullptr);
        fluidSimulation->resetForces();
    }

    // Committed once, after all bodies have moved, and before the search for impacts looks at the
    // contacts.
    broadPhase->commit();
}

// Repeats one cycle until no impact is left in the step: find the earliest, bring its two bodies
// to that moment, gather a small island around them and solve it for the time remaining.
void ktWorld::solveContinuous(const ktTimeStep& ts) {
    ktIsland& island = *island_;
    island.reset(bodyCount, toiContactCapacity, toiJointCapacity, contactListener);
    // Borrows the work array of solve, which has finished with it by now. Each body is queued at
    // most once per island, so bodyCount slots suffice.
    std::vector<ktBody*>& queue = stack_;
    queue.resize(static_cast<size_t>(bodyCount));

    for (ktBody* b = bodyList; b; b = b->next) {
        b->flags &= ~ktBody::islandFlag;
        // t0 is the fraction of the step at which a sweep starts; each body begins with the whole
        // step before it.
        b->sweep.t0 = 0.0f;
    }
    for (ktJoint* j = jointList; j; j = j->next) j->setIslandFlag(false);

    // The first search also clears the contacts' flags, saving a walk over
    // the contact list.
    for (bool firstSearch = true;; firstSearch = false) {
        ktContact* minContact = nullptr;
        float minTOI = 1.0f;
        // In list order, as the earliest of equal times of impact is taken.
        const std::span<ktContact* const> contacts = contactManager->contactsTailFirst();
        // Testing before the decrement lets the unsigned index stop at zero, also for an empty
        // span.
        for (size_t i = contacts.size(); i-- > 0;) {
            ktContact* c = contacts[i];
            if (firstSearch) c->flags &= ~(ktContact::islandFlag | ktContact::toiFlag);
            if (c->flags & (ktContact::nonSolidFlag | ktContact::slowFlag)) continue;
            float toi = 1.0f;
            // A computed time stays valid until one of the bodies moves, so later searches reuse
            // it instead of running the costly test again.
            if (c->flags & ktContact::toiFlag) {
                toi = c->toi;
            } else {
                ktBody* b1 = c->body1;
                ktBody* b2 = c->body2;
                // If neither body moves, no impact can arise between them.
                if ((b1->isStatic || b1->isSleeping()) && (b2->isStatic || b2->isSleeping())) continue;
                // Bodies too slow to meet within the step: the time of impact
                // would be 0 or 1, neither of which is an event, and is kept
                // as 1 until the bodies move again.
                ktShape* s1 = c->shape1;
                ktShape* s2 = c->shape2;
                if (b1->sweep.t0 == b2->sweep.t0 &&
                    sweptApproachBound(s1, b1->sweep, s2, b2->sweep) < toiMotionThreshold) {
                    c->setTimeOfImpact(1.0f);
                    c->flags |= ktContact::toiFlag;
                    continue;
                }

                // Both sweeps must start at the same moment. With starts of 0 and 0.4, the first
                // is advanced to 0.4, which becomes t0.
                float t0 = b1->sweep.t0;
                if (b1->sweep.t0 < b2->sweep.t0) {
                    t0 = b2->sweep.t0;
                    b1->sweep.advance(t0);
                } else if (b2->sweep.t0 < b1->sweep.t0) {
                    t0 = b1->sweep.t0;
                    b2->sweep.advance(t0);
                }
                toi = timeOfImpact(s1, b1->sweep, s2, b2->sweep);
                // The result is a fraction of the remaining interval and is turned into one of the
                // whole step: t0 0.4 and 0.5 give 0.5 * 0.4 + 0.5 = 0.7. The values 0 and 1 mean
                // no event and stay as they are.
                if (toi > 0.0f && toi < 1.0f) toi = ktMin((1.0f - toi) * t0 + toi, 1.0f);
                c->setTimeOfImpact(toi);
                c->flags |= ktContact::toiFlag;
            }
            // Times near 0 are not events. The strict comparison with minTOI keeps the first of
            // equal times.
            if (FLT_EPSILON < toi && toi < minTOI) {
                minContact = c;
                minTOI = toi;
            }
        }

        // An impact this close to the end leaves almost no time to solve, and stopping here also
        // keeps sub.dt above zero for the division below.
        if (!minContact || minTOI > 1.0f - 100.0f * FLT_EPSILON) break;

        ktBody* b1 = minContact->body1;
        ktBody* b2 = minContact->body2;
        b1->advanceSweep(minTOI);
        b2->advanceSweep(minTOI);
        // The manifold is computed again at the impact pose, as the island is built from it.
        minContact->update(contactListener);
        // The two bodies have moved, so the stored time no longer holds and the next search must
        // compute it again.
        minContact->flags &= ~ktContact::toiFlag;
        if (minContact->getManifoldCount() == 0) continue;

        // The search does not pass through static bodies, so it must begin at one that moves.
        ktBody* seed = b1->isStatic ? b2 : b1;
        island.clear();
        size_t head = 0, tail = 0;
        queue[tail++] = seed;
        seed->flags |= ktBody::islandFlag;

        // Queues a body reached from the island, bringing it to the impact time.
        auto reach = [&](ktBody* other) {
            if (other->flags & ktBody::islandFlag) return;
            if (!other->isStatic) {
                // Every moving body of the island must stand at the same moment, since all are
                // then solved over the same remaining time.
                other->advanceSweep(minTOI);
                other->wakeUp();
            }
            queue[tail++] = other;
            other->flags |= ktBody::islandFlag;
        };

        // Breadth first, unlike solve, so the limited room goes to contacts and joints close to
        // the impact.
        while (head < tail) {
            ktBody* b = queue[head++];
            island.addBody(b);
            b->flags &= ~ktBody::sleepFlag;
            if (b->isStatic) continue;

            for (ktContactEdge* ce = b->contactList; ce; ce = ce->next) {
                ktContact* c = ce->contact;
                if (c->flags & (ktContact::nonSolidFlag | ktContact::slowFlag | ktContact::islandFlag)) continue;
                if (c->manifoldCount == 0) continue;
                // A full island leaves further contacts for a later event.
                if (island.isContactFull()) break;
                island.addContact(c);
                c->flags |= ktContact::islandFlag;
                reach(ce->other);
            }

            for (ktJointEdge* je = b->jointList; je; je = je->next) {
                if (je->joint->getIslandFlag()) continue;
                // Tested before the joint is added or flagged, so one left out stays unmarked and
                // available to a later island.
                if (island.isJointFull()) break;
                island.addJoint(je->joint);
                je->joint->setIslandFlag(true);
                reach(je->other);
            }
        }

        ktTimeStep sub;
        // For a step of 0.02 and an impact at 0.75, 0.25 * 0.02 = 0.005 remains to be solved.
        sub.dt = (1.0f - minTOI) * ts.dt;
        sub.inverseDt = 1.0f / sub.dt;
        // Impulses gathered over the full step do not fit this shorter one, so contacts start
        // without them.
        sub.dtRatio = 0.0f;
        sub.velocityIterations = ts.velocityIterations;
        sub.positionIterations = ts.positionIterations;
        sub.warmStarting = false;
        island.solveTOI(sub);

        // The island's contacts are released first: a body that freezes
        // below loses its proxies, and with them these contacts.
        for (int32_t i = 0; i < island.contactCount; ++i) {
            island.contacts[static_cast<size_t>(i)]->flags &= ~(ktContact::islandFlag | ktContact::toiFlag);
        }
        for (int32_t i = 0; i < island.jointCount; ++i) island.joints[static_cast<size_t>(i)]->setIslandFlag(false);
        for (int32_t i = 0; i < island.bodyCount; ++i) {
            ktBody* b = island.bodies[static_cast<size_t>(i)];
            // Cleared for static bodies too, before the test below skips them, so that the next
            // island can take them in.
            b->flags &= ~ktBody::islandFlag;
            if (b->flags & (ktBody::sleepFlag | ktBody::frozenFlag) || b->isStatic) continue;
            reportOutOfBounds(b);
            // Contacts outside the island also lose their stored times, because this body's motion
            // has changed.
            for (ktContactEdge* ce = b->contactList; ce; ce = ce->next) ce->contact->flags &= ~ktContact::toiFlag;
        }

        // Committed inside the loop, so that pairs changed by these moves are taken into account
        // by the next search.
        broadPhase->commit();
    }
    // Every island formed here has released its bodies and contacts.
    islandFlagsClear_ = true;
}

} // namespace kinetra

#pragma once
// The root object of the physics engine: owns the broad phase, the bodies,
// shapes, joints, contacts, force generators and the particle fluid, and
// steps them.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktMath.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktBodyDef.hpp"

namespace kinetra {

class ktBroadPhase;
class ktContact;
class ktContactManager;
class ktContactListener;
class ktContactFilter;
class ktDestructionListener;
class ktBoundaryListener;
class ktForceRegistry;
class ktForceGenerator;
class ktFluidParticle;
class ktSPHSimulation;
class ktJoint;
class ktJointDef;
class ktIsland;

class ktWorld {
public:
    ktWorld(const ktAABB& worldBox, ktVec2 gravity, bool doSleep);
    ~ktWorld();
    ktWorld(const ktWorld&) = delete;
    ktWorld& operator=(const ktWorld&) = delete;

    void setSleepEnabled(bool flag) { doSleep = flag; }
    // Listeners and the filter are not owned; they must outlive their use.
    void setDestructionListener(ktDestructionListener* listener) { destructionListener = listener; }
    void setBoundaryListener(ktBoundaryListener* listener) { boundaryListener = listener; }
    void setContactFilter(ktContactFilter* filter) { contactFilter = filter; }
    ktContactFilter* getContactFilter() const { return contactFilter; }
    void setContactListener(ktContactListener* listener) { contactListener = listener; }
    ktContactListener* getContactListener() const { return contactListener; }

    // Null while the world is locked.
    ktBody* createBody(const ktBodyDef& def);
    // Refused (does nothing) while the world is locked.
    void destroyBody(ktBody* body);
    // Null while the world is locked; throws "Unknown joint type." for a bad definition.
    ktJoint* createJoint(const ktJointDef& def);
    // Refused (does nothing) while the world is locked.
    void destroyJoint(ktJoint* joint);

    // The world takes ownership of the generator.
    bool addForceGenerator(ktForceGenerator* generator);
    // Takes the generator out of the registry (and out of the world's
    // ownership: the caller deletes it); false when it was not registered.
    bool removeForceGenerator(ktForceGenerator* generator);
    std::vector<ktForceGenerator*> getForceGenerators() const;

    ktBody* getGroundBody() const { return groundBody; }

    // Does nothing when called from a listener inside a step.
    void step(float dt, int32_t velocityIterations, int32_t positionIterations);

    // The shapes of up to maxCount proxies whose boxes overlap the box.
    std::vector<ktShape*> queryShapes(const ktAABB& box, int32_t maxCount) const;
    // Fills shapes with up to maxCount shapes the segment hits, nearest first,
    // and returns their number. With solidShapes a shape the segment starts in
    // counts as hit. A contact filter, when set, decides through canRayHit
    // (userData is the shape the ray stands for, or null).
    int32_t raycast(const ktSegment& segment, ktShape** shapes, int32_t maxCount, bool solidShapes,
                    const ktShape* userData);
    // The nearest shape the segment hits, with the hit fraction and normal; null on no hit.
    ktShape* raycastOne(const ktSegment& segment, float& lambda, ktVec2& normal, bool solidShapes,
                        const ktShape* userData);

    // The world takes ownership of the particle; throws "Invalid shape type"
    // for a shape that is no fluid particle, and passes on the broad phase's
    // refusal of its proxy (the shape then stays the caller's).
    void addFluidParticle(ktShape* particle);
    std::vector<ktFluidParticle*> getFluidParticles() const;

    ktBody* getBodyList() const { return bodyList; }
    ktJoint* getJointList() const { return jointList; }
    ktContact* getContactList() const { return contactList; }
    void setWarmStarting(bool flag) { warmStarting = flag; }
    void setContinuousPhysics(bool flag) { continuousPhysics = flag; }
    void validate();
    int32_t getBodyCount() const { return bodyCount; }
    int32_t getJointCount() const { return jointCount; }
    int32_t getContactCount() const { return contactCount; }
    int32_t getProxyCount() const;
    int32_t getPairCount() const;
    void setGravity(ktVec2 g);
    ktVec2 getGravity() const { return gravity; }
    bool isLocked() const { return locked; }
    ktBroadPhase* getBroadPhase() const { return broadPhase.get(); }

    // Fields shared with the contact manager, bodies and islands.
    std::unique_ptr<ktBroadPhase> broadPhase;
    ktContact* contactList = nullptr;
    int32_t contactCount = 0;
    std::unique_ptr<ktSPHSimulation> fluidSimulation;
    std::unordered_map<uint32_t, ktContact*> fluidContacts;
    bool locked = false;
    std::unique_ptr<ktContactManager> contactManager;
    ktBody* bodyList = nullptr;
    ktJoint* jointList = nullptr;
    const ktShape* raycastUserData = nullptr;
    ktSegment raycastSegment{};
    bool raycastSolidShapes = false;
    int32_t bodyCount = 0;
    int32_t jointCount = 0;
    ktVec2 gravity{};
    bool doSleep = true;
    ktBody* groundBody = nullptr;
    std::unique_ptr<ktForceRegistry> forceRegistry;
    ktDestructionListener* destructionListener = nullptr;
    ktBoundaryListener* boundaryListener = nullptr;
    ktContactFilter* contactFilter = nullptr;
    ktContactListener* contactListener = nullptr;
    float previousInverseDt = 0.0f;
    bool warmStarting = true;
    bool continuousPhysics = true;

private:
    // A shape a segment hits: the fraction and normal it reports, and the
    // fraction it sorts by (0 for a segment that starts inside it).
    struct RayHit {
        ktShape* shape = nullptr;
        float lambda = 0.0f;
        ktVec2 normal{};
        float order = 0.0f;
    };
    // The shapes the segment hits, nearest first.
    std::vector<RayHit> rayHits(const ktSegment& segment, bool solidShapes, const ktShape* userData) const;
    void solve(const ktTimeStep& step);
    void solveContinuous(const ktTimeStep& step);
    void recreateProxiesOfSmallerBody(ktBody* body1, ktBody* body2);
    void removeForceGeneratorsOf(const ktBody* body);
    // Clears the body's link to a generator that leaves the world.
    static void forgetGenerator(const ktForceGenerator* generator);
    void reportOutOfBounds(ktBody* body);

    std::vector<ktForceGenerator*> ownedGenerators_;
    std::vector<ktFluidParticle*> ownedParticles_;
    // Scratch storage of solve() and solveContinuous(), kept across steps to
    // avoid reallocation.
    std::unique_ptr<ktIsland> island_;
    std::vector<ktBody*> stack_;
    // True once a finished continuous pass left the island flags of every
    // body and contact clear (nothing else sets them), so that solve() need
    // not walk both lists to clear them.
    bool islandFlagsClear_ = false;
};

} // namespace kinetra

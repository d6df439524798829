#pragma once
// Everything an application of the physics engine uses: the world, bodies,
// shapes, joints, force generators, the fluid and the listener classes.

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktConstants.hpp"
#include "kinetra/common/ktMath.hpp"
#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/contact/ktContactManager.hpp"
#include "kinetra/dynamics/fluid/ktSPHSimulation.hpp"
#include "kinetra/dynamics/forces/ktAttractor.hpp"
#include "kinetra/dynamics/forces/ktBungee1.hpp"
#include "kinetra/dynamics/forces/ktBungee2.hpp"
#include "kinetra/dynamics/forces/ktBuoyancy.hpp"
#include "kinetra/dynamics/forces/ktDrag.hpp"
#include "kinetra/dynamics/forces/ktForceGenerator.hpp"
#include "kinetra/dynamics/forces/ktForceRegistry.hpp"
#include "kinetra/dynamics/forces/ktGravity.hpp"
#include "kinetra/dynamics/forces/ktRepulsor.hpp"
#include "kinetra/dynamics/forces/ktSpring1.hpp"
#include "kinetra/dynamics/forces/ktSpring2.hpp"
#include "kinetra/dynamics/forces/ktStayUprightSpring.hpp"
#include "kinetra/dynamics/forces/ktThruster.hpp"
#include "kinetra/dynamics/forces/ktWind.hpp"
#include "kinetra/dynamics/joints/ktDistanceJoint.hpp"
#include "kinetra/dynamics/joints/ktGearJoint.hpp"
#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/joints/ktLineJoint.hpp"
#include "kinetra/dynamics/joints/ktMouseJoint.hpp"
#include "kinetra/dynamics/joints/ktPrismaticJoint.hpp"
#include "kinetra/dynamics/joints/ktPulleyJoint.hpp"
#include "kinetra/dynamics/joints/ktRevoluteJoint.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktBodyDef.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"
#include "kinetra/ktWorld.hpp"

namespace kinetra {

// The one initialiser of the physics engine: initialises the foundation
// library it builds on; the engine's own modules need no set-up. Later calls
// do nothing.
void initKinetra();

} // namespace kinetra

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
#include "kinetra/dynamics/forces/ktForceGenerator.hpp"
#include "kinetra/dynamics/forces/ktForceRegistry.hpp"
#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktBodyDef.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"
#include "kinetra/ktWorld.hpp"

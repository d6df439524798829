#pragma once
// The run's settings, owned by the main function and read by the game.

namespace vexmoor {

struct GameSettings {
    float hz = 60.0f;
    int velocityIterations = 5;
    int positionIterations = 1;
    bool drawShapes = true;
    bool drawJoints = true;
    bool drawForceGenerators = false;
    bool drawCoreShapes = false;
    bool drawProxyBoxes = false; // toggled by Space
    bool drawPairs = false;
    float timeStep = 1.0f / 60.0f;
};

} // namespace vexmoor

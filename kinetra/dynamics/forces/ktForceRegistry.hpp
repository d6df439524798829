#pragma once
// The world's list of force generators, most recently added first. The
// registry owns its nodes, not the generators.

#include <vector>

#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

struct ktForceNode {
    ktForceGenerator* generator = nullptr;
    ktForceNode* prev = nullptr;
    ktForceNode* next = nullptr;
};

class ktForceRegistry {
public:
    ktForceRegistry() = default;
    ~ktForceRegistry() { clear(); }
    ktForceRegistry(const ktForceRegistry&) = delete;
    ktForceRegistry& operator=(const ktForceRegistry&) = delete;

    // Puts the generator at the head; a generator added twice is updated twice.
    void add(ktForceGenerator* generator);
    // Unlinks the first node of this generator; false when there is none.
    bool remove(ktForceGenerator* generator);
    void clear();
    // Updates every active generator, head first.
    void applyAll();
    // The generators, head first.
    std::vector<ktForceGenerator*> getGenerators() const;

    ktForceNode* head = nullptr;
};

} // namespace kinetra

/*
 * Keeps the force generators in a doubly linked list whose nodes are allocated on add and freed on
 * remove or clear, while the generators themselves stay untouched. Applying forces and listing
 * generators both walk from the head, so the newest comes first.
 */
#include "kinetra/dynamics/forces/ktForceRegistry.hpp"

namespace kinetra {

void ktForceRegistry::add(ktForceGenerator* generator) {
    ktForceNode* node = new ktForceNode{generator, nullptr, head};
    if (head) head->prev = node;
    head = node;
}

bool ktForceRegistry::remove(ktForceGenerator* generator) {
    for (ktForceNode* node = head; node; node = node->next) {
        if (node->generator != generator) continue;
        if (node->prev) node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
        // The head has no predecessor, so the registry's own pointer must move on before the node
        // is freed.
        if (node == head) head = node->next;
        delete node;
        return true;
    }
    return false;
}

void ktForceRegistry::clear() {
    while (head) {
        // Read before the delete, because the node holds the link to the rest.
        ktForceNode* next = head->next;
        delete head;
        head = next;
    }
}

void ktForceRegistry::applyAll() {
    for (ktForceNode* node = head; node; node = node->next) {
        if (node->generator->active) node->generator->update();
    }
}

std::vector<ktForceGenerator*> ktForceRegistry::getGenerators() const {
    std::vector<ktForceGenerator*> generators;
    for (const ktForceNode* node = head; node; node = node->next) generators.push_back(node->generator);
    return generators;
}

} // namespace kinetra

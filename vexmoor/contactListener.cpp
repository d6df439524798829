/*
 * Copies the reported contact points into the game's array, tagged as added, persisted or removed.
 * Contact results are ignored.
 */
#include "vexmoor/contactListener.hpp"

#include "vexmoor/kestrum.hpp"

namespace vexmoor {

void ContactListener::onContactAdded(kinetra::ktContactPoint point) { record(point, RecordedContact::added); }

void ContactListener::onContactPersisted(kinetra::ktContactPoint point) { record(point, RecordedContact::persisted); }

void ContactListener::onContactRemoved(kinetra::ktContactPoint point) { record(point, RecordedContact::removed); }

void ContactListener::onContactResult(kinetra::ktContactResult) {}

// contactCount is also the next free index. It can reach the array's size of 2048 but not pass it,
// because the check comes before the write.
void ContactListener::record(const kinetra::ktContactPoint& point, int state) {
    if (game->contactCount == static_cast<int>(game->contacts.size())) return; // full: further points are dropped
    game->contacts[static_cast<std::size_t>(game->contactCount++)] =
        RecordedContact{point.shape1, point.shape2, point.normal, point.position, point.id, state};
}

} // namespace vexmoor

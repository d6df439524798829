#pragma once
// A contact listener that records every report in order.

#include <string>
#include <vector>

#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra::testkit {

class RecordingListener : public ktContactListener {
public:
    struct Event {
        std::string kind; // "added", "persisted", "removed"
        ktContactPoint point;
    };

    void onContactAdded(ktContactPoint p) override { events.push_back({"added", p}); }
    void onContactPersisted(ktContactPoint p) override { events.push_back({"persisted", p}); }
    void onContactRemoved(ktContactPoint p) override { events.push_back({"removed", p}); }
    void onContactResult(ktContactResult r) override { results.push_back(r); }

    // The kinds of the reports recorded so far.
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const Event& e : events) k.push_back(e.kind);
        return k;
    }

    // The kinds of the reports since the last call, then forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> kinds;
        for (const Event& e : events) kinds.push_back(e.kind);
        last = events;
        events.clear();
        return kinds;
    }

    std::vector<Event> events;
    std::vector<Event> last; // the reports returned by the last take()
    std::vector<ktContactResult> results;
};

} // namespace kinetra::testkit

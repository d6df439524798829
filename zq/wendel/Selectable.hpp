#pragma once
// Selection of one member of a group (radio buttons): the application
// passes every member, once per frame and in a fixed order, through the
// member's group pass with one shared SelectionGroup record, zeroed at the
// start of each pass; the member with the greatest stamp stays selected.

#include <cstdint>

namespace zq::wendel {

class ISelectable {
public:
    virtual ~ISelectable() = default;
    virtual void select(std::uint64_t stamp) = 0;
    virtual void deselect() = 0;
    virtual bool initialized() const = 0;
};

// The state of one group pass, owned by its caller.
struct SelectionGroup {
    std::uint64_t bestStamp = 0;
    std::uint16_t count = 0; // members seen so far
    ISelectable* best = nullptr;
    std::uint16_t bestIndex = 0; // position of best in the pass
};

} // namespace zq::wendel

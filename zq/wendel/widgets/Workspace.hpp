#pragma once
// Workspace: a container whose children overlap in a stacking order (first
// place at the back, last at the front). A left press on a child brings it
// to the front; children keep the offsets they are given. A removed child
// leaves its place empty and returns to it when added again while the place
// is still free.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

class Workspace : public Widget {
public:
    // What the workspace keeps about each child, in the child's layout
    // attribute cache.
    class Attribs : public LayoutAttribs {
    public:
        Attribs(Workspace* owner, int index) : owner(owner), index(index) {}
        Workspace* owner;
        int index; // the child's place in the owner's sequence
    };

    Workspace();
    // Children may outlive the workspace: they lose their parent instead of
    // keeping a dangling one.
    ~Workspace() override;

    std::string widgetTypeName() const override { return "Workspace"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Workspace.Workspace"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // The child's record when its layout attribute cache holds a workspace
    // record (of any workspace), else null.
    virtual Attribs* attribsOf(IWidget& child) const;
    // Moves the child to the front place; the entries after its old place
    // move one place towards the back. The last child stays where it is; a
    // widget that is not a child is ignored.
    virtual void bringToFront(IWidget& child);
    // A left press in the first pass brings the front-most child under the
    // pointer to the front; the press is never consumed.
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);

    virtual vec2 spawnSpacing() const { return spawnSpacing_; }
    virtual Workspace& spawnSpacing(vec2 spacing);
    virtual bool infinite() const { return infinite_; }
    virtual Workspace& infinite(bool infinite);

    // The enabled children at the occupied places, back to front.
    int iterChildren(const ChildCallback& callback) override;
    // Empties every place but keeps the sequence's length.
    IWidget& removeChildren() override;
    // Empties the child's place; a widget that is not a child is ignored.
    IWidget& removeChild(IWidget& child) override;
    // Puts the widget back at its old place when that is free. A widget
    // without a place here takes an empty place whose former occupant is
    // gone or lives elsewhere, else a new place at the end; throws
    // WendelException for a null widget.
    IWidget& addChild(std::shared_ptr<IWidget> child) override;
    vec2 desiredSize() override { return overrideSizeForFrame(); }
    // Every point when infinite, else the base hit test.
    bool containsGlobal(vec2 point) const override;

    // The occupant of each place, back to front; null for an empty place.
    std::vector<IWidget*> places() const;

    static std::vector<Property>& properties();

private:
    struct Place {
        std::shared_ptr<IWidget> widget; // null: the place is empty
        // The last occupant of an empty place: the place stays reserved for
        // it while it lives and its record still points here.
        std::weak_ptr<IWidget> former;
    };

    // The place holding the widget, or -1 when it is not a child.
    int placeOf(IWidget& widget) const;
    // Whether an empty place may go to a widget other than its former occupant.
    bool reusable(int index) const;
    // The first reusable empty place, else a new place at the end.
    int freePlace();
    // Moves a child leaving its place during a walk into retired_.
    void retire(std::shared_ptr<IWidget>& child);

    std::vector<Place> children_;
    vec2 spawnSpacing_{10.0f, 10.0f};
    bool infinite_ = false;
    int walks_ = 0; // nested iterChildren calls running
    std::vector<std::shared_ptr<IWidget>> retired_;
};

void initWorkspace();

} // namespace zq::wendel::widgets

#pragma once
// Small widgets for tests: a container with a child list, and a widget that
// records what happens to it.

#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel::test {

// A widget with a plain child list; disabled children are skipped.
class TestContainer : public Widget {
public:
    std::string fullClassName() const override { return "tests.TestContainer"; }

    int iterChildren(const ChildCallback& callback) override {
        for (auto& child : children)
            if (child->widgetEnabled())
                if (int r = callback(*child)) return r;
        return 0;
    }
    IWidget& addChild(std::shared_ptr<IWidget> child) override {
        child->parent(this);
        children.push_back(std::move(child));
        return *this;
    }
    IWidget& removeChild(IWidget& child) override {
        std::erase_if(children, [&](const auto& c) { return c.get() == &child; });
        child.parent(nullptr);
        return *this;
    }
    bool drawsBeforeChildren() const override { return drawsFirst; }
    vec2 minSize() override { return least; }
    void onSizeChanged() override { ++sizeChanges; }

    template <typename W = TestContainer>
    std::shared_ptr<W> add() {
        auto w = std::make_shared<W>();
        addChild(w);
        return w;
    }

    std::vector<std::shared_ptr<IWidget>> children;
    bool drawsFirst = true;
    vec2 least{0.0f, 0.0f};
    int sizeChanges = 0;
};

} // namespace zq::wendel::test

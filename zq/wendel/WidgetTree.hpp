#pragma once
// The persistent tree behind the widgets: one node per widget slot, found
// again every frame by name or by the identity of the call that asks for it,
// so a widget keeps its state across frames.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

#include "zq/wendel/model/Core.hpp"

namespace zq::wendel {

struct Config;
struct WidgetSpec;

// The index part of a WidgetId; -1: none.
using GuiId = int;

// A place in the program's source: a widget function's default argument
// CallSite::current() is the place that called it.
struct CallSite {
    const char* file = "";
    std::uint_least32_t line = 0;
    std::uint_least32_t column = 0;

#if defined(__cpp_lib_source_location)
    static constexpr CallSite current(std::source_location where = std::source_location::current()) noexcept {
        return {where.file_name(), where.line(), where.column()};
    }
    constexpr CallSite(const std::source_location& where) noexcept
        : file(where.file_name()),
          line(where.line()),
          column(where.column()) {}
#else
    // Standard libraries without std::source_location for this compiler.
    static constexpr CallSite current(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE(),
                                      std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        return {file, line, column};
    }
#endif
    constexpr CallSite() = default;
    constexpr CallSite(const char* file, std::uint_least32_t line, std::uint_least32_t column) noexcept
        : file(file),
          line(line),
          column(column) {}
};

// The identity of an immediate-mode widget call: the place in the program
// that called (file, line, column), the widget class asked for, and the
// caller's index. Equal identities denote the same widget.
struct WidgetId {
    std::string_view file;
    std::uint_least32_t line = 0;
    std::uint_least32_t column = 0;
    std::type_index cls = typeid(void);
    GuiId id = -1;

    template <typename W>
    static WidgetId of(GuiId index, const CallSite& where) {
        return {where.file, where.line, where.column, typeid(W), index};
    }

    friend bool operator==(const WidgetId& a, const WidgetId& b) {
        return a.line == b.line && a.column == b.column && a.cls == b.cls && a.id == b.id && a.file == b.file;
    }
    friend std::strong_ordering operator<=>(const WidgetId& a, const WidgetId& b) {
        if (auto c = a.line <=> b.line; c != 0) return c;
        if (auto c = a.column <=> b.column; c != 0) return c;
        if (auto c = a.id <=> b.id; c != 0) return c;
        if (a.cls != b.cls) return a.cls < b.cls ? std::strong_ordering::less : std::strong_ordering::greater;
        return a.file.compare(b.file) <=> 0;
    }
};

class WidgetTree {
public:
    // A node is its own namespace when it has a name or no parent; an
    // unnamed node registers names in its parent's namespace.
    WidgetTree(std::string name, WidgetTree* parent);
    virtual ~WidgetTree() = default;
    WidgetTree(const WidgetTree&) = delete;
    WidgetTree& operator=(const WidgetTree&) = delete;

    // dump("").
    virtual std::string toString() const;

    virtual const std::shared_ptr<IWidget>& widget() const { return widget_; }
    // Applies the node's config entry to a new widget, then stores it.
    virtual void widget(std::shared_ptr<IWidget> widget);

    // The widget at a dotted path: names of this node's namespace, then
    // sub-widgets of the last node's widget; null when there is none.
    virtual IWidget* findWidget(std::string_view path);
    // The node at a dotted path of names; throws WendelException for a
    // name that is not there.
    virtual WidgetTree& getNode(std::string_view path);
    // The unnamed child of that identity, created on first use.
    virtual WidgetTree& getOrCreateChild(const WidgetId& id);
    virtual WidgetTree& root();
    // Appends the child and registers its name (a leading "." registers it
    // in the root namespace); a name already there throws WendelException.
    virtual void addChild(std::shared_ptr<WidgetTree> child);
    virtual WidgetTree& newChild(std::shared_ptr<IWidget> widget);
    // Empties the containers and marks every node that is not retained as
    // not used, through the whole subtree.
    virtual void resetFrame();

    // One line per used node with a widget ("retained " when so, the class
    // name, the node name in quotes), children indented by two blanks.
    std::string dump(std::string_view indent) const;

    const std::string& name() const { return name_; }
    WidgetTree* parent() const { return parent_; }
    WidgetTree& nameSpace() const { return *namespace_; }
    const std::vector<std::shared_ptr<WidgetTree>>& children() const { return children_; }
    const std::map<std::string, WidgetTree*, std::less<>>& names() const { return names_; }
    const std::shared_ptr<WidgetSpec>& spec() const { return spec_; }
    void spec(std::shared_ptr<WidgetSpec> spec) { spec_ = std::move(spec); }

    bool retained = false;
    bool used = false;
    // The sub-widget of the parent's widget that receives this node's widget.
    std::string subName;

private:
    std::string name_;
    WidgetTree* parent_;
    WidgetTree* namespace_;
    std::vector<std::shared_ptr<WidgetTree>> children_;
    std::map<std::string, WidgetTree*, std::less<>> names_;
    std::map<WidgetId, WidgetTree*> ids_;
    std::shared_ptr<WidgetSpec> spec_;
    std::shared_ptr<IWidget> widget_;
};

// The root node (retained, used) with a node for every widget of the config.
std::shared_ptr<WidgetTree> buildWidgetTree(const Config& config);

// The node of one widget entry (WidgetSpec) and, below it, those of its children
// and of its "@" bodies' children; a spec written with "new" creates its
// widget at once.
WidgetTree& createWidgetNode(std::string_view subName, WidgetTree& parent, std::shared_ptr<WidgetSpec> spec);

// The fully qualified class name of a widget, e.g. "zq.wendel.widgets.Label.Label".
std::string widgetClassName(const IWidget& widget);

} // namespace zq::wendel

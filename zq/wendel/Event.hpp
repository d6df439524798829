#pragma once
// The GUI's event classes and the result every event handler returns.
//
// An event is created for one delivery (one broadcast through a widget
// subtree, or one routing of one input record) and dropped afterwards.
// Handlers are looked up by an event's exact class first, then by its base
// classes in turn; every class therefore names its base through an
// EventClass record, the C++ stand-in for a run-time class chain.

#include <limits>

#include "zq/input/Input.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"

namespace zq::wendel {

class GuiRenderer;

using vec2 = zq::numra::core::vec2;

// What a handler tells the dispatcher.
enum class EventHandling : int { Stop = 0, Continue = 1 };

// The run-time identity of an event class: its name and its base class
// (none for the root class `Event`).
struct EventClass {
    const char* name;
    const EventClass* base;
};

#define ZQ_WENDEL_EVENT_CLASS(Name, Base)                                                                              \
    static const EventClass& staticClass() {                                                                           \
        static const EventClass cls{#Name, &Base::staticClass()};                                                      \
        return cls;                                                                                                    \
    }                                                                                                                  \
    const EventClass& eventClass() const override { return staticClass(); }

class Event {
public:
    virtual ~Event() = default;

    static const EventClass& staticClass() {
        static const EventClass cls{"Event", nullptr};
        return cls;
    }
    virtual const EventClass& eventClass() const { return staticClass(); }

    // firstPass := not secondPass.
    void setSecondPass(bool secondPass) { firstPass = !secondPass; }

    // Set while a subtree broadcast calls handlers on its way down.
    bool firstPass = false;
    // Set by a handler to tell later handlers that the event was dealt with.
    bool handled = false;
};

class MouseEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(MouseEvent, Event)
};

class MouseMoveEvent : public MouseEvent {
public:
    ZQ_WENDEL_EVENT_CLASS(MouseMoveEvent, MouseEvent)

    vec2 pos; // widget-local
    vec2 delta;
    vec2 globalPos; // absolute
};

// Button bits are 1 << the button's index: 1 left, 2 middle, 4 right,
// 8 and 16 the wheel.
class MouseButtonEvent : public MouseEvent {
public:
    ZQ_WENDEL_EVENT_CLASS(MouseButtonEvent, MouseEvent)

    int button() const { return button_; }
    void setButton(int bit) { button_ = bit; }

    vec2 pos; // widget-local
    bool down = false;

private:
    int button_ = 1;
};

class ClickEvent : public MouseEvent {
public:
    ZQ_WENDEL_EVENT_CLASS(ClickEvent, MouseEvent)

    int button() const { return button_; }
    void setButton(int bit) { button_ = bit; }

    vec2 pos;

private:
    int button_ = 1;
};

class MouseLeaveEvent : public MouseEvent {
public:
    ZQ_WENDEL_EVENT_CLASS(MouseLeaveEvent, MouseEvent)
};

class MouseEnterEvent : public MouseEvent {
public:
    ZQ_WENDEL_EVENT_CLASS(MouseEnterEvent, MouseEvent)
};

class KeyboardEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(KeyboardEvent, Event)

    int keySym = static_cast<int>(zq::input::KeySym::VoidSymbol);
    bool down = false;
    char32_t unicode = 0xFFFF;
    int modifiers = 0; // KeyboardInput::Modifiers mask
};

class LoseFocusEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(LoseFocusEvent, Event)
};

class GainFocusEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(GainFocusEvent, Event)
};

class MinimizeLayoutEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(MinimizeLayoutEvent, Event)
};

class ExpandLayoutEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(ExpandLayoutEvent, Event)
};

class CalcOffsetsEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(CalcOffsetsEvent, Event)
};

// Exists as a class; nothing sends it.
class UpdateEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(UpdateEvent, Event)
};

class RenderEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(RenderEvent, Event)

    RenderEvent() = default;
    explicit RenderEvent(GuiRenderer* r) : renderer(r) {}

    // The renderer of the pass; borrowed for the delivery.
    GuiRenderer* renderer = nullptr;
};

class TimeUpdateEvent : public Event {
public:
    ZQ_WENDEL_EVENT_CLASS(TimeUpdateEvent, Event)

    TimeUpdateEvent() = default;
    explicit TimeUpdateEvent(float seconds) : delta(seconds) {}

    // Seconds since the previous frame.
    float delta = std::numeric_limits<float>::quiet_NaN();
};

#undef ZQ_WENDEL_EVENT_CLASS

} // namespace zq::wendel

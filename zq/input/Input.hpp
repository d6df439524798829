#pragma once
// Input records, the process-wide numbering of record types, the typed
// record queues, and the channel that carries records of every type to its
// readers in the order they were written.

#include "cordel/deque.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace zq::input {

using vec2i = zq::numra::core::vec2i;

// Key symbols, with the X11 key-symbol values. A printable key without a
// symbol of its own carries its lower-case character code instead.
enum class KeySym : std::uint32_t {
    space = 0x20,
    a = 0x61,
    b,
    c,
    d,
    e,
    f,
    g,
    h,
    i,
    j,
    k,
    l,
    m,
    n,
    o,
    p,
    q,
    r,
    s,
    t,
    u,
    v,
    w,
    x,
    y,
    z = 0x7A,
    BackSpace = 0xFF08,
    Tab = 0xFF09,
    Return = 0xFF0D,
    Escape = 0xFF1B,
    Home = 0xFF50,
    Left = 0xFF51,
    Up = 0xFF52,
    Right = 0xFF53,
    Down = 0xFF54,
    Prior = 0xFF55,
    Next = 0xFF56,
    End = 0xFF57,
    Insert = 0xFF63,
    KP_Enter = 0xFF8D,
    KP_Multiply = 0xFFAA,
    KP_Add = 0xFFAB,
    KP_Subtract = 0xFFAD,
    KP_Decimal = 0xFFAE,
    KP_Divide = 0xFFAF,
    KP_0 = 0xFFB0,
    KP_1,
    KP_2,
    KP_3,
    KP_4,
    KP_5,
    KP_6,
    KP_7,
    KP_8,
    KP_9 = 0xFFB9,
    F1 = 0xFFBE,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15 = 0xFFCC,
    Shift_L = 0xFFE1,
    Shift_R = 0xFFE2,
    Control_L = 0xFFE3,
    Control_R = 0xFFE4,
    Alt_L = 0xFFE9,
    Alt_R = 0xFFEA,
    Delete = 0xFFFF,
    VoidSymbol = 0xFFFFFF,
};

// One key press or release.
struct KeyboardInput {
    enum class Type : std::int32_t { Down = 0, Up = 1 };
    // Bits of the modifier mask: keys held, locks on.
    struct Modifiers {
        static constexpr std::uint32_t LShift = 0x1;
        static constexpr std::uint32_t RShift = 0x2;
        static constexpr std::uint32_t LCtrl = 0x40;
        static constexpr std::uint32_t RCtrl = 0x80;
        static constexpr std::uint32_t LAlt = 0x100;
        static constexpr std::uint32_t RAlt = 0x200;
        static constexpr std::uint32_t NumLock = 0x1000;
        static constexpr std::uint32_t CapsLock = 0x2000;
    };

    std::uint32_t modifiers = 0;
    KeySym keySym = KeySym::VoidSymbol;
    char32_t unicode = 0xFFFF; // 0xFFFF: the key gives no character
    Type type = Type::Down;
};

// One pointer movement, button change or wheel notch.
struct MouseInput {
    enum class Button : std::int32_t { Left = 1, Middle = 2, Right = 4, WheelUp = 8, WheelDown = 16 };
    enum class Type : std::int32_t { Move = 0, ButtonUp = 1, ButtonDown = 2 };

    vec2i position{0, 0}; // client-area pixels
    vec2i move{0, 0};     // since the previous movement record
    vec2i global{0, 0};   // screen pixels
    Button buttons = Button::Left;
    Type type = Type::Move;
};

struct JoystickInput {
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    float axes[6] = {nan, nan, nan, nan, nan, nan};
    std::int32_t buttons = 0;
    std::int32_t hat = 0;
};

struct TimeInput {
    std::uint64_t ticks = 0;
};

static_assert(sizeof(KeyboardInput) == 16);
static_assert(sizeof(MouseInput) == 32);
static_assert(sizeof(JoystickInput) == 32);
static_assert(sizeof(TimeInput) == 8);

// True for the wheel values 8, 16, 32 and 64.
bool isWheelButton(std::int32_t button);

class InputReader;

// A queue of records of one type.
class InputQueue {
public:
    virtual ~InputQueue() = default;
    // Hands a copy of the oldest record to the reader; the queue keeps it.
    virtual void deliverFront(InputReader& reader) = 0;
    // Drops the oldest record.
    virtual void popFront() = 0;
};

// Number of registered record types, which is also the next id to give.
extern std::int32_t inputTypeCount;
// The factory of each registered type's queue, indexed by type id.
std::vector<std::function<std::unique_ptr<InputQueue>()>>& queueFactories();

template <typename R>
struct InputTypeId {
    static inline std::int32_t id = -1; // -1: not registered
};

template <typename R>
std::int32_t inputTypeId() {
    return InputTypeId<R>::id;
}

template <typename R>
class InputQueueT;

// Gives R the next id and records its queue factory; later calls for the
// same type do nothing.
template <typename R>
void registerInputType() {
    if (InputTypeId<R>::id >= 0) return;
    InputTypeId<R>::id = inputTypeCount++;
    queueFactories().push_back(&InputQueueT<R>::create);
}

// Receives records by type id and passes each to the handler registered for
// its type.
class InputReader {
public:
    using Handler = std::function<void(const void*)>;

    InputReader();
    virtual ~InputReader() = default;

    template <typename R>
    void registerHandler(std::function<void(const R*)> handler) {
        std::int32_t id = inputTypeId<R>();
        if (id < 0 || id >= static_cast<std::int32_t>(handlers_.size())) return;
        handlers_[static_cast<std::size_t>(id)] = [h = std::move(handler)](const void* record) {
            h(static_cast<const R*>(record));
        };
    }

    virtual void consume(std::int32_t typeId, const void* record, std::size_t length);
    virtual bool handles(std::int32_t typeId) const;
    virtual void dispatch(std::int32_t typeId, const void* record, std::size_t length);

protected:
    std::vector<Handler> handlers_;
};

template <typename R>
class InputQueueT final : public InputQueue {
public:
    static std::unique_ptr<InputQueue> create() { return std::make_unique<InputQueueT>(); }

    void push(const R& record) { records.pushBack(record); }

    void deliverFront(InputReader& reader) override {
        R copy = records.front();
        reader.dispatch(inputTypeId<R>(), &copy, sizeof copy);
    }
    void popFront() override { records.popFront(); }

    cordel::Deque<R> records;
};

// Remembers which keys are down from the keyboard records it is given.
class SimpleKeyboardReader : public InputReader {
public:
    virtual void handleKeyboard(const KeyboardInput* record);
    virtual bool keyDown(std::uint32_t keySym) const;

    std::map<std::uint32_t, bool> keys;
};

// First-in first-out channel of records of every registered type.
class InputChannel {
public:
    InputChannel();
    virtual ~InputChannel() = default;

    virtual void addReader(std::shared_ptr<InputReader> reader);
    virtual bool empty() const;
    // Hands the oldest record to every reader, then drops it. Throws
    // cordel's IndexOutOfBoundsException on an empty channel.
    virtual void dispatchOne();
    virtual void dispatchAll();

    // Appends a record; a type that was never registered is refused before
    // anything changes.
    template <typename R>
    void write(R record) {
        std::int32_t id = inputTypeId<R>();
        if (id < 0 || static_cast<std::size_t>(id) >= queues_.size()) throwUnregisteredType();
        auto& queue = static_cast<InputQueueT<R>&>(*queues_[static_cast<std::size_t>(id)]);
        order_.pushBack(id);
        queue.push(record);
    }

protected:
    [[noreturn]] static void throwUnregisteredType();

    std::vector<std::unique_ptr<InputQueue>> queues_;
    cordel::Deque<std::int32_t> order_;
    std::vector<std::shared_ptr<InputReader>> readers_;
};

// Moves records from one channel to another, one at a time.
class InputConverter {
public:
    virtual ~InputConverter() = default;
    virtual void dispatchOne();
    virtual bool empty() const;

    std::shared_ptr<InputChannel> source = std::make_shared<InputChannel>();
    std::shared_ptr<InputChannel> target = std::make_shared<InputChannel>();
};

// Registers the four record types: KeyboardInput 0, MouseInput 1,
// JoystickInput 2, TimeInput 3.
void initInput();

} // namespace zq::input

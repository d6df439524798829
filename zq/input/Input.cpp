/*
 * Numbers the record types and carries their records to readers in arrival order. Registration
 * gives a type the next id and appends its queue factory, so one id indexes the factories, a
 * channel's queues and a reader's handlers alike. A channel keeps one queue per type plus a list
 * of type ids in arrival order; dispatching takes the next id and hands the front record of that
 * queue to each reader. Channels and readers size their tables when constructed, so types must be
 * registered first.
 */
#include "zq/input/Input.hpp"

#include "zq/core/Exception.hpp"
#include "zq/core/Modules.hpp"

namespace zq::input {

std::int32_t inputTypeCount = 0;

// The list is a function-local static, so it exists by the first registration whatever the order
// of static initialisation.
std::vector<std::function<std::unique_ptr<InputQueue>()>>& queueFactories() {
    static std::vector<std::function<std::unique_ptr<InputQueue>()>> factories;
    return factories;
}

bool isWheelButton(std::int32_t button) { return button == 8 || button == 16 || button == 32 || button == 64; }

InputReader::InputReader() : handlers_(static_cast<std::size_t>(inputTypeCount)) {}

void InputReader::consume(std::int32_t typeId, const void* record, std::size_t length) {
    dispatch(typeId, record, length);
}

// Also false for a type registered after this reader was built, whose id lies beyond the table;
// dispatch then drops the record silently.
bool InputReader::handles(std::int32_t typeId) const {
    return typeId >= 0 && typeId < static_cast<std::int32_t>(handlers_.size()) &&
           static_cast<bool>(handlers_[static_cast<std::size_t>(typeId)]);
}

void InputReader::dispatch(std::int32_t typeId, const void* record, std::size_t) {
    if (handles(typeId)) handlers_[static_cast<std::size_t>(typeId)](record);
}

void SimpleKeyboardReader::handleKeyboard(const KeyboardInput* record) {
    keys[static_cast<std::uint32_t>(record->keySym)] = record->type == KeyboardInput::Type::Down;
}

bool SimpleKeyboardReader::keyDown(std::uint32_t keySym) const {
    auto it = keys.find(keySym);
    return it != keys.end() && it->second;
}

InputChannel::InputChannel() {
    for (auto& factory : queueFactories()) queues_.push_back(factory());
}

void InputChannel::throwUnregisteredType() {
    throw zq::core::Exception("InputChannel.write: the record type is not registered");
}

void InputChannel::addReader(std::shared_ptr<InputReader> reader) { readers_.push_back(std::move(reader)); }

bool InputChannel::empty() const { return order_.length() == 0; }

void InputChannel::dispatchOne() {
    std::int32_t typeId = order_.popFront();
    InputQueue& queue = *queues_.at(static_cast<std::size_t>(typeId));
    // Readers added by a handler get records from the next call on.
    std::vector<std::shared_ptr<InputReader>> receivers = readers_;
    try {
        for (auto& reader : receivers) queue.deliverFront(*reader);
    } catch (...) {
        // The record goes with its arrival entry, so the queues stay in
        // step with the arrival order.
        queue.popFront();
        throw;
    }
    queue.popFront();
}

void InputChannel::dispatchAll() {
    while (!empty()) dispatchOne();
}

// The target must hold a record once the source has dispatched, for instance one written by a
// reader of the source; on an empty target the second call throws after the source record is gone.
void InputConverter::dispatchOne() {
    source->dispatchOne();
    target->dispatchOne();
}

bool InputConverter::empty() const { return source->empty(); }

void initInput() {
    zq::core::initModule("zq.input.Input", [] {
        registerInputType<KeyboardInput>();
        registerInputType<MouseInput>();
        registerInputType<JoystickInput>();
        registerInputType<TimeInput>();
    });
}

} // namespace zq::input

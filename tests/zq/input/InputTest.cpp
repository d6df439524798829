/*
 * Each test writes keyboard, mouse, joystick or time records into an InputChannel, drains it with
 * dispatchOne or dispatchAll, and compares what the handlers of the added readers noted in a log.
 * A few tests skip the channel and call a reader, a queue or a converter directly. Record types
 * have process-wide ids and queue factories, so initInput has to run before a channel or reader is
 * used, and the fixture sees to that. Handlers capture the log, and in one test the channel too,
 * by reference, so those locals must stay alive while records are being dispatched.
 */
#include "zq/input/Input.hpp"

#include "cordel/share.hpp"
#include "zq/core/Exception.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zq::input {
namespace {

class InputTest : public ::testing::Test {
protected:
    // This runs before each test, so in one process initInput is called many times. The fixed
    // count of four types holds only because repeated registration adds nothing.
    void SetUp() override { initInput(); }
};

// Logs every keyboard and mouse record it receives as "<name>:k<keySym>" or
// "<name>:m<x>".
class LoggingReader : public InputReader {
public:
    // The log is kept by reference and must live as long as records are dispatched to this reader.
    // The name is copied into both handlers because the constructor's parameter is gone when they
    // run.
    LoggingReader(std::vector<std::string>& log, std::string name) {
        registerHandler<KeyboardInput>([&log, name](const KeyboardInput* k) {
            log.push_back(name + ":k" + std::to_string(static_cast<std::uint32_t>(k->keySym)));
        });
        registerHandler<MouseInput>(
            [&log, name](const MouseInput* m) { log.push_back(name + ":m" + std::to_string(m->position.x)); });
    }
};

KeyboardInput key(std::uint32_t sym) {
    KeyboardInput k;
    // The cast allows values that need not be named key symbols, so small numbers such as 1 give
    // short log entries such as "A:k1".
    k.keySym = static_cast<KeySym>(sym);
    return k;
}

MouseInput mouseAt(int x) {
    MouseInput m;
    m.position = vec2i(x, 0);
    return m;
}

TEST_F(InputTest, RecordTypesHaveFixedIdsAndRegisterOnce) {
    EXPECT_EQ(inputTypeId<KeyboardInput>(), 0);
    EXPECT_EQ(inputTypeId<MouseInput>(), 1);
    EXPECT_EQ(inputTypeId<JoystickInput>(), 2);
    EXPECT_EQ(inputTypeId<TimeInput>(), 3);
    // Registering again, and in a different order, must neither hand out new ids nor add a second
    // queue factory: the count stays 4 and MouseInput keeps id 1.
    registerInputType<MouseInput>();
    registerInputType<KeyboardInput>();
    EXPECT_EQ(inputTypeCount, 4);
    EXPECT_EQ(inputTypeId<MouseInput>(), 1);
    EXPECT_EQ(queueFactories().size(), 4u);
}

TEST_F(InputTest, RecordDefaults) {
    KeyboardInput k;
    EXPECT_EQ(k.modifiers, 0u);
    EXPECT_EQ(k.keySym, KeySym::VoidSymbol);
    EXPECT_EQ(static_cast<std::uint32_t>(k.keySym), 0xFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(KeySym::s), 0x73u);
    EXPECT_EQ(static_cast<std::uint32_t>(KeySym::z), 0x7Au);
    EXPECT_EQ(k.unicode, U'\xFFFF');
    EXPECT_EQ(k.type, KeyboardInput::Type::Down);
    MouseInput m;
    for (const vec2i& v : {m.position, m.move, m.global}) {
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
    }
    EXPECT_EQ(m.buttons, MouseInput::Button::Left);
    EXPECT_EQ(m.type, MouseInput::Type::Move);
    JoystickInput j;
    // NaN is unequal to everything including itself, so an unset axis can be recognised only with
    // isnan, not by comparison.
    for (float a : j.axes) EXPECT_TRUE(std::isnan(a));
    EXPECT_EQ(j.buttons, 0);
    EXPECT_EQ(j.hat, 0);
    EXPECT_EQ(TimeInput{}.ticks, 0u);
}

TEST_F(InputTest, WheelButtons) {
    for (int b : {8, 16, 32, 64}) EXPECT_TRUE(isWheelButton(b)) << b;
    // The value must be exactly one wheel bit. 24 is 8 and 16 combined, and -8 has all four wheel
    // bits set in two's complement, yet both are refused.
    for (int b : {0, 1, 2, 4, 24, 128, -8}) EXPECT_FALSE(isWheelButton(b)) << b;
}

TEST_F(InputTest, EmptyChannelDrainsQuietlyAndFailsOnDispatchOne) {
    InputChannel channel;
    EXPECT_TRUE(channel.empty());
    EXPECT_NO_THROW(channel.dispatchAll());
    // A try block is used instead of EXPECT_THROW because the message text is checked as well as
    // the type.
    try {
        channel.dispatchOne();
        FAIL() << "dispatchOne on an empty channel must throw";
    } catch (const cordel::IndexOutOfBoundsException& e) {
        EXPECT_STREQ(e.what(), "Index out of bounds");
    }
    EXPECT_TRUE(channel.empty());
    // The failed dispatchOne must not upset the channel's bookkeeping: one record written
    // afterwards is delivered and leaves the channel empty again.
    channel.write(key(1));
    EXPECT_FALSE(channel.empty());
    EXPECT_NO_THROW(channel.dispatchOne());
    EXPECT_TRUE(channel.empty());
}

TEST_F(InputTest, RecordsArriveInWriteOrderAcrossTypesToEveryReaderInTurn) {
    std::vector<std::string> log;
    InputChannel channel;
    auto a = std::make_shared<LoggingReader>(log, "A");
    auto b = std::make_shared<LoggingReader>(log, "B");
    channel.addReader(a);
    channel.addReader(b);
    channel.write(key(1));
    channel.write(mouseAt(10));
    channel.write(key(2));
    channel.write(mouseAt(20));
    channel.dispatchAll();
    // Arrival order wins over type: draining one type after the other would give k1, k2, m10, m20.
    // Within one record the readers are served in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"A:k1", "B:k1", "A:m10", "B:m10", "A:k2", "B:k2", "A:m20", "B:m20"}));
    EXPECT_TRUE(channel.empty());
}

TEST_F(InputTest, WritingAnUnregisteredRecordTypeIsRefused) {
    struct Unregistered {
        int value = 0;
    };
    InputChannel channel;
    // The local struct has no registered id. The write has to fail before anything is noted in the
    // arrival order, otherwise empty() would be false and the later drain would meet an entry
    // without a record.
    EXPECT_THROW(channel.write(Unregistered{}), zq::core::Exception);
    EXPECT_TRUE(channel.empty());
    channel.write(key(3));
    EXPECT_NO_THROW(channel.dispatchAll());
}

TEST_F(InputTest, ReaderAddedTwiceGetsEveryRecordTwice) {
    std::vector<std::string> log;
    InputChannel channel;
    auto a = std::make_shared<LoggingReader>(log, "A");
    channel.addReader(a);
    channel.addReader(a);
    channel.write(key(7));
    channel.dispatchAll();
    // Readers are not checked for duplicates, so each addReader call counts as one more delivery.
    EXPECT_EQ(log, (std::vector<std::string>{"A:k7", "A:k7"}));
}

TEST_F(InputTest, RecordsWithoutHandlerOrReaderAreDropped) {
    std::vector<std::string> log;
    auto keysOnly = std::make_shared<InputReader>();
    keysOnly->registerHandler<KeyboardInput>([&](const KeyboardInput*) { log.push_back("k"); });
    InputChannel channel;
    channel.addReader(keysOnly);
    // A record nobody handles is still removed when its turn comes. If it stayed, the key behind
    // it would be blocked and the drain could not end with an empty channel.
    channel.write(mouseAt(1));
    channel.write(key(1));
    channel.write(TimeInput{});
    channel.dispatchAll();
    EXPECT_EQ(log, std::vector<std::string>{"k"});
    EXPECT_TRUE(channel.empty());

    InputChannel lonely;
    lonely.write(mouseAt(1));
    lonely.write(JoystickInput{});
    lonely.dispatchAll();
    EXPECT_TRUE(lonely.empty());
}

TEST_F(InputTest, RecordsWrittenByAHandlerAreDeliveredByTheSameDrain) {
    InputChannel channel;
    std::vector<std::string> log;
    auto reader = std::make_shared<InputReader>();
    reader->registerHandler<KeyboardInput>([&](const KeyboardInput* k) {
        log.push_back("k" + std::to_string(static_cast<std::uint32_t>(k->keySym)));
        // Writing here grows the queues while a dispatch is running. Handling key 1 puts m10
        // behind the waiting key 2, so the drain yields k1, k2, m10, m20. It must run until the
        // channel is empty, not for the two records present at the start.
        channel.write(mouseAt(static_cast<int>(k->keySym) * 10));
    });
    reader->registerHandler<MouseInput>(
        [&](const MouseInput* m) { log.push_back("m" + std::to_string(m->position.x)); });
    channel.addReader(reader);
    channel.write(key(1));
    channel.write(key(2));
    channel.dispatchAll();
    EXPECT_EQ(log, (std::vector<std::string>{"k1", "k2", "m10", "m20"}));
    EXPECT_TRUE(channel.empty());
}

TEST_F(InputTest, ManyRecordsKeepTheirOrderAlsoAfterWrapping) {
    InputChannel channel;
    std::vector<int> seen;
    auto reader = std::make_shared<InputReader>();
    reader->registerHandler<MouseInput>([&](const MouseInput* m) { seen.push_back(m->position.x); });
    channel.addReader(reader);
    int next = 0;
    std::vector<int> expected;
    // Drain only some records between bursts so the queues wrap around their block tables.
    for (int burst : {300, 200, 260}) {
        for (int i = 0; i < burst; ++i) channel.write(mouseAt(next++));
        // Each round leaves 50 more records waiting: 300 - 250 = 50, then 250 - 150 = 100, then
        // 360 - 210 = 150. The final dispatchAll delivers those 150, making 760 in all.
        for (int i = 0; i < burst - 50; ++i) channel.dispatchOne();
    }
    channel.dispatchAll();
    for (int i = 0; i < next; ++i) expected.push_back(i);
    EXPECT_EQ(seen, expected);
}

TEST_F(InputTest, HandlerFailureLeavesQueuesInStepWithArrivalOrder) {
    InputChannel channel;
    std::vector<std::string> log;
    auto thrower = std::make_shared<InputReader>();
    thrower->registerHandler<KeyboardInput>([](const KeyboardInput* k) {
        if (k->keySym == static_cast<KeySym>(1)) throw std::runtime_error("handler failed");
    });
    auto after = std::make_shared<LoggingReader>(log, "B");
    // The throwing reader goes first, so its exception ends the delivery of key 1 before reader B
    // is reached. That is why B's log starts with k2.
    channel.addReader(thrower);
    channel.addReader(after);
    channel.write(key(1));
    channel.write(key(2));
    channel.write(mouseAt(5));
    EXPECT_THROW(channel.dispatchOne(), std::runtime_error);
    // The failed record is gone; the next ones arrive, matched to their type.
    channel.dispatchAll();
    EXPECT_EQ(log, (std::vector<std::string>{"B:k2", "B:m5"}));
}

TEST_F(InputTest, ReaderHandlesOnlyRegisteredIdsInRange) {
    InputReader reader;
    // Ids outside the table, such as -1 and 100, must be answered with false rather than used as
    // an index, just like valid ids that have no handler yet.
    for (int id : {-1, 0, 1, 3, 4, 100}) EXPECT_FALSE(reader.handles(id)) << id;
    reader.registerHandler<MouseInput>([](const MouseInput*) {});
    EXPECT_TRUE(reader.handles(1));
    EXPECT_FALSE(reader.handles(0));
    int calls = 0;
    reader.registerHandler<MouseInput>([&](const MouseInput*) { ++calls; });
    MouseInput m;
    // The id alone selects the handler and the record travels as an untyped pointer with its size,
    // so the caller must pass the id that matches the record, here 1 for MouseInput.
    reader.consume(1, &m, sizeof m);
    reader.dispatch(0, &m, sizeof m); // no handler: nothing happens
    reader.dispatch(7, &m, sizeof m);
    EXPECT_EQ(calls, 1);
}

TEST_F(InputTest, QueueFailsWhenEmptyAndResetsTakenSlots) {
    auto queue = InputQueueT<KeyboardInput>::create();
    InputReader reader;
    EXPECT_THROW(queue->deliverFront(reader), cordel::IndexOutOfBoundsException);
    EXPECT_THROW(queue->popFront(), cordel::IndexOutOfBoundsException);
    // The downcast is needed to reach the typed push, and it is valid because the queue was
    // created by the same template instance.
    auto& typed = static_cast<InputQueueT<KeyboardInput>&>(*queue);
    typed.push(key(5));
    // Key 5 is removed without being delivered, so the later delivery of 6 proves that popFront
    // moved the front on.
    queue->popFront();
    typed.push(key(6));
    std::uint32_t delivered = 0;
    reader.registerHandler<KeyboardInput>(
        [&](const KeyboardInput* k) { delivered = static_cast<std::uint32_t>(k->keySym); });
    queue->deliverFront(reader);
    EXPECT_EQ(delivered, 6u);
}

TEST_F(InputTest, SimpleKeyboardReaderTracksKeys) {
    SimpleKeyboardReader reader;
    EXPECT_FALSE(reader.keyDown(0xFF52));
    // A fresh record has type Down, so despite its name this variable first acts as the press and
    // becomes the release only when its type is changed below.
    KeyboardInput up = key(0xFF52);
    reader.handleKeyboard(&up);
    EXPECT_TRUE(reader.keyDown(0xFF52));
    up.type = KeyboardInput::Type::Up;
    reader.handleKeyboard(&up);
    EXPECT_FALSE(reader.keyDown(0xFF52));
}

TEST_F(InputTest, ConverterDispatchesSourceThenTarget) {
    InputConverter converter;
    EXPECT_TRUE(converter.empty());
    EXPECT_THROW(converter.dispatchOne(), cordel::IndexOutOfBoundsException);
    std::vector<std::string> log;
    converter.source->addReader(std::make_shared<LoggingReader>(log, "S"));
    converter.target->addReader(std::make_shared<LoggingReader>(log, "T"));
    converter.source->write(key(1));
    converter.target->write(key(2));
    EXPECT_FALSE(converter.empty());
    // One call takes one record from each side, source before target, which is why a single
    // dispatchOne empties the converter.
    converter.dispatchOne();
    EXPECT_EQ(log, (std::vector<std::string>{"S:k1", "T:k2"}));
    EXPECT_TRUE(converter.empty());
}

} // namespace
} // namespace zq::input

#pragma once
// Spinners: a number between a minimum and a maximum, changed in steps by
// a minus and a plus button and by the Up and Down keys. A click or key
// press steps once by "baseIncrement"; holding a button or key repeats the
// step every frame from "repeatWait" on, by an amount that grows with the
// time held and with the size of the value. A step that would leave
// [min, max] is refused whole; "value" itself is written without a check.
//
// Spinner<T> is built from the config definition "Spinner" for every number
// type; it must export the buttons "button1" (minus) and "button2" (plus).
// SpinnerButton is the button type for that definition (its look is the
// definition "SpinnerButton").
//
// InputSpinner<T> puts a spinner beside a text input (definition
// "InputSpinner": the spinner, written as type "Spinner", exported as
// "spinner", the text input as "input", and "value" bound to the spinner's):
// the text shows the value after each change, and what is typed is read
// back into the spinner when it is a number inside the spinner's range.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zq/utils/Meta.hpp"
#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class SpinnerButton : public GenericButton {
public:
    std::string widgetTypeName() const override { return "SpinnerButton"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Spinner.SpinnerButton"; }
};

// What differs between the number types of the spinners.
template <typename T>
struct SpinnerNumber;

template <>
struct SpinnerNumber<std::uint8_t> {
    static constexpr const char* name = "ubyte";
    static constexpr std::uint8_t min = 0, max = 255, baseIncrement = 1;
    static constexpr float scaleAccel = 0.0002f;
};
template <>
struct SpinnerNumber<std::int32_t> {
    static constexpr const char* name = "int";
    static constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    static constexpr std::int32_t baseIncrement = 1;
    static constexpr float scaleAccel = 0.0002f;
};
// The floating-point types share everything but the name.
template <typename T>
struct FloatSpinnerNumber {
    static constexpr T min = std::numeric_limits<T>::lowest(), max = std::numeric_limits<T>::max();
    static constexpr T baseIncrement = T(0.01);
    static constexpr float scaleAccel = 0.02f;
};
template <>
struct SpinnerNumber<float> : FloatSpinnerNumber<float> {
    static constexpr const char* name = "float";
};
template <>
struct SpinnerNumber<double> : FloatSpinnerNumber<double> {
    static constexpr const char* name = "double";
};

// "ubyte" -> "Ubyte", and so on.
template <typename T>
std::string spinnerNumberTitle() {
    std::string name = SpinnerNumber<T>::name;
    name[0] = zq::utils::asciiToUpper(name[0]);
    return name;
}

template <typename T>
class Spinner : public CustomWidgetT<Group> {
public:
    // A signed step of T's kind; integer steps are formed wide, so that a
    // sum beyond T's limits is seen (and refused) rather than wrapped.
    using Amount = std::conditional_t<std::is_integral_v<T>, long long, T>;
    using ChangeCallback = std::function<void(T change)>;

    Spinner();

    std::string widgetTypeName() const override { return spinnerNumberTitle<T>() + "Spinner"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Spinner." + widgetTypeName(); }
    std::string customTypeName() const override { return "Spinner"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition and takes "button1" and "button2" out of the
    // named sub-widgets; a definition without both buttons throws
    // WendelException.
    void afterConstruction() override;
    // The hold repeat on the first pass, then the base handler.
    EventHandling handleTimeUpdate(TimeUpdateEvent& event) override;

    virtual EventHandling handleDecrementClick(ClickEvent& event);
    virtual EventHandling handleIncrementClick(ClickEvent& event);
    virtual EventHandling handleKey(KeyboardEvent& event);
    // value + d when that lies in [min, max], then the callbacks with d.
    virtual void step(Amount d);

    // No range check; the callbacks get the change (wrapped in T), also 0.
    virtual Spinner& value(T x);
    virtual T value() const { return value_; }
    virtual T min() const { return min_; }
    virtual Spinner& min(T x);
    virtual T max() const { return max_; }
    virtual Spinner& max(T x);
    virtual float repeatWait() const { return repeatWait_; }
    virtual Spinner& repeatWait(float x);
    virtual float repeatFactor() const { return repeatFactor_; }
    virtual Spinner& repeatFactor(float x);
    virtual float repeatAccel() const { return repeatAccel_; }
    virtual Spinner& repeatAccel(float x);
    virtual T baseIncrement() const { return baseIncrement_; }
    virtual Spinner& baseIncrement(T x);
    virtual float scaleAccel() const { return scaleAccel_; }
    virtual Spinner& scaleAccel(float x);

    // Sets the value without running the callbacks.
    void setValueQuietly(T x) { value_ = x; }
    float holdTime() const { return holdTime_; }
    GenericButton& minusButton() const { return *button1_; }
    GenericButton& plusButton() const { return *button2_; }

    static std::vector<Property>& properties();

    // Called after every accepted change of the value, with the change.
    std::vector<ChangeCallback> changeCallbacks;

    static constexpr float clickThreshold = 0.3f;

private:
    void holdRepeat(float dt);
    Amount repeatAmount() const;
    void notifyChange(T change);

    std::shared_ptr<GenericButton> button1_;
    std::shared_ptr<GenericButton> button2_;
    bool upHeld_ = false;
    bool downHeld_ = false;
    bool decrementing_ = false;
    float holdTime_ = 0.0f;
    T value_ = 0;
    T min_ = SpinnerNumber<T>::min;
    T max_ = SpinnerNumber<T>::max;
    float repeatWait_ = 0.1f;
    float repeatFactor_ = 3.0f;
    float repeatAccel_ = 1.5f;
    T baseIncrement_ = SpinnerNumber<T>::baseIncrement;
    float scaleAccel_ = SpinnerNumber<T>::scaleAccel;
};

extern template class Spinner<std::uint8_t>;
extern template class Spinner<std::int32_t>;
extern template class Spinner<float>;
extern template class Spinner<double>;

template <typename T>
class InputSpinner : public CustomWidgetT<Group> {
public:
    InputSpinner();

    std::string widgetTypeName() const override { return spinnerNumberTitle<T>() + "InputSpinner"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Spinner." + widgetTypeName(); }
    std::string customTypeName() const override { return "InputSpinner"; }
    // "Spinner" in the definition is the spinner of T ("IntSpinner", …).
    std::string resolveSubWidgetType(std::string_view typeName) override;
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition and takes "spinner" and "input" out of the named
    // sub-widgets; a definition without a spinner of T, or without an input
    // with a text "text", throws WendelException.
    void afterConstruction() override;

    // The input's text := the spinner's value as text.
    virtual void updateText(T change);
    virtual EventHandling handleKey(KeyboardEvent& event);
    // Through the definition's binding to the spinner's "value".
    virtual T value() const;
    virtual InputSpinner& value(T x);

    Spinner<T>& spinner() const { return *spinner_; }
    Widget& input() const { return *input_; }

    static std::vector<Property>& properties();

    std::function<T()> valueGetter;
    std::function<void(const T&)> valueSetter;

private:
    std::shared_ptr<Spinner<T>> spinner_;
    std::shared_ptr<Widget> input_;
    std::function<std::string()> inputText_;
    std::function<void(const std::string&)> setInputText_;
};

// The spinners' values as text: integers in decimal, floating-point
// numbers with two decimals (an exponent from 1e10 or below 1e-9 on).
template <typename T>
std::string spinnerValueText(T value);
// Reads an input spinner's text. Integers: the whole text, after blanks and
// an optional sign, as a decimal number that T can hold; false otherwise.
// Floating-point numbers: the leading number (digits, fraction, exponent)
// after blanks and a sign, the rest ignored; no number reads as 0.
template <typename T>
bool readSpinnerValue(std::string_view text, T& out);

extern template class InputSpinner<std::uint8_t>;
extern template class InputSpinner<std::int32_t>;
extern template class InputSpinner<float>;
extern template class InputSpinner<double>;

using UbyteInputSpinner = InputSpinner<std::uint8_t>;
using IntInputSpinner = InputSpinner<std::int32_t>;
using FloatInputSpinner = InputSpinner<float>;
using DoubleInputSpinner = InputSpinner<double>;

using UbyteSpinner = Spinner<std::uint8_t>;
using IntSpinner = Spinner<std::int32_t>;
using FloatSpinner = Spinner<float>;
using DoubleSpinner = Spinner<double>;

void initSpinner();

} // namespace zq::wendel::widgets

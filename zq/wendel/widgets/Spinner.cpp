/*
 * Keeps a number that buttons and keys step up and down, alone or paired with an editable text. In
 * a Spinner, short presses step by baseIncrement_ and longer holds repeat from the time update
 * with growing amounts; both share holdTime_ and end in step(), which checks the range and tells
 * the callbacks. An InputSpinner joins such a spinner to a text input: changes reach the text
 * through a callback, and typed text is parsed and checked on key events. The reading and
 * formatting functions between them are templates over the four number types instantiated here.
 */
#include "zq/wendel/widgets/Spinner.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "zq/input/Input.hpp"
#include "zq/utils/Meta.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

using zq::input::KeySym;

bool isKey(const KeyboardEvent& event, KeySym key) { return event.keySym == static_cast<int>(key); }

// Truncation toward zero into a range wide enough that adding any value of
// the spinners' integer types stays exact; NaN counts as 0.
long long truncateWide(float amount) {
    // Converting a float outside the integer's range is undefined, so the bounds are tested before
    // the cast. The limit lies below 2^63, about 9.2e18, which leaves room for the later addition.
    // 3.9 becomes 3 and -3.9 becomes -3.
    constexpr float limit = 4.0e18f;
    if (std::isnan(amount)) return 0;
    if (amount >= limit) return static_cast<long long>(limit);
    if (amount <= -limit) return -static_cast<long long>(limit);
    return static_cast<long long>(amount);
}

// Rounds to float, going to infinity (not undefined) beyond float's range.
float roundToFloat(long double x) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max()) return std::signbit(x) ? -inf : inf;
    return static_cast<float>(x);
}

// Callers name W and V explicitly, which lets the compiler choose between the getter and the
// setter of the same name.
template <typename W, typename V>
Property fieldProperty(const char* name, V (W::*get)() const, W& (W::*set)(V)) {
    return plainProperty<W, V>(
        name, [get](W& w) { return (w.*get)(); }, [set](W& w, const V& v) { (w.*set)(v); });
}

} // namespace

template <typename T>
Spinner<T>::Spinner() {
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKey(e); });
}

template <typename T>
int Spinner<T>::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

template <typename T>
void Spinner<T>::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    // A missing entry and one of another class both end as a null button and throw. The entry is
    // erased only after that check.
    auto take = [this](const char* name) {
        const auto it = subWidgets_.find(name);
        auto button = it == subWidgets_.end() ? nullptr : std::dynamic_pointer_cast<GenericButton>(it->second);
        if (!button)
            throwWendelException("The definition of '{}' in the config exports no button \"{}\" ({} = sub(...);)",
                                 customTypeName(), name, name);
        subWidgets_.erase(it);
        return button;
    };
    button1_ = take("button1");
    button2_ = take("button2");
    // The buttons may be held elsewhere (hover, focus) after the spinner is gone.
    std::weak_ptr<IWidget> self = weak_from_this();
    // Each click locks the weak pointer anew, and the local s then keeps the spinner alive until
    // the handler returns.
    auto spinner = [self] { return std::dynamic_pointer_cast<Spinner>(self.lock()); };
    button1_->addHandler<ClickEvent>([spinner](ClickEvent& e) {
        auto s = spinner();
        return s ? s->handleDecrementClick(e) : EventHandling::Continue;
    });
    button2_->addHandler<ClickEvent>([spinner](ClickEvent& e) {
        auto s = spinner();
        return s ? s->handleIncrementClick(e) : EventHandling::Continue;
    });
}

template <typename T>
EventHandling Spinner<T>::handleTimeUpdate(TimeUpdateEvent& event) {
    // Counting in the first pass alone adds each frame's delta once.
    if (event.firstPass) holdRepeat(event.delta);
    return CustomWidgetT<Group>::handleTimeUpdate(event);
}

// Buttons and arrow keys count as the same control here. A holdTime_ of 0 means that no hold is
// under way; the first frame of one fixes the direction, with minus winning a tie. If both
// directions stay pressed, holdTime_ goes back and forth between dt and 0, so nothing repeats
// unless a single frame lasts as long as repeatWait_.
template <typename T>
void Spinner<T>::holdRepeat(float dt) {
    const bool minus = button1_->active() || downHeld_;
    const bool plus = button2_->active() || upHeld_;
    if (holdTime_ == 0.0f) {
        if (minus)
            decrementing_ = true;
        else if (plus)
            decrementing_ = false;
        else
            return;
    } else if (minus != decrementing_ || plus == decrementing_) {
        // Released, or the other direction's control joined in.
        holdTime_ = 0.0f;
        return;
    }
    holdTime_ += dt;
    // Before the wait is over, only the click and key handlers change the value, so a short press
    // doesn't get repeated steps on top of its own.
    if (holdTime_ >= repeatWait_) step(repeatAmount());
}

template <typename T>
typename Spinner<T>::Amount Spinner<T>::repeatAmount() const {
    using L = long double;
    // The amount grows with the held time and with the size of the value; the added 1 keeps it
    // from vanishing at value 0. For example, a held time of 0.5, repeatAccel_ 2, baseIncrement_
    // 1, repeatFactor_ 10, scaleAccel_ 0.1 and value 50 give 0.25 * 1 * 10 * (5 + 1) = 15. For
    // integer types a result below 1 is cut to 0, and step() still reports that 0 to the
    // callbacks.
    const L magnitude = std::pow(L(holdTime_), L(repeatAccel_)) * L(baseIncrement_) * L(repeatFactor_) *
                        (L(scaleAccel_) * std::fabs(L(value_)) + 1.0L);
    float amount = roundToFloat(magnitude);
    if (decrementing_) amount = -amount;
    if constexpr (std::is_integral_v<T>)
        return truncateWide(amount);
    else
        return static_cast<T>(amount);
}

// A step that would leave the range is dropped whole, not clamped: at 98 with a maximum of 100, a
// step of 5 leaves 98 and calls no callback. The sum is formed in the wide type, so a uint8_t
// going from 3 by -5 is seen as -2 and refused instead of wrapping to 254.
template <typename T>
void Spinner<T>::step(Amount d) {
    Amount n;
    if constexpr (std::is_integral_v<T>)
        n = static_cast<long long>(value_) + d; // |d| is bounded: exact
    else
        n = value_ + d;
    // NaN compares neither way and is taken.
    if (n < min_ || n > max_) return;
    // Stored before the callbacks run, since they may read value(), as InputSpinner::updateText
    // does. For uint8_t, a step from 5 to 4 is reported as 255.
    value_ = static_cast<T>(n);
    // The change as a T: modulo 2^width for the integer types.
    notifyChange(static_cast<T>(d));
}

template <typename T>
void Spinner<T>::notifyChange(T change) {
    // By index: a callback may append callbacks.
    for (std::size_t i = 0; i < changeCallbacks.size(); ++i) changeCallbacks[i](change);
}

// Sets the value without looking at min_ or max_, and notifies even when nothing changed. The
// difference has to be taken before value_ is overwritten; for integers it is formed in long long,
// as the distance between two int32_t values can exceed int32_t.
template <typename T>
Spinner<T>& Spinner<T>::value(T x) {
    T change;
    if constexpr (std::is_integral_v<T>)
        change = static_cast<T>(static_cast<long long>(x) - static_cast<long long>(value_));
    else
        change = x - value_;
    value_ = x;
    notifyChange(change);
    return *this;
}

template <typename T>
EventHandling Spinner<T>::handleDecrementClick(ClickEvent& event) {
    // As holdTime_ is the length of the press, the click must arrive before a time update notices
    // the release and sets it to 0.
    if (event.firstPass || event.handled || !(holdTime_ < clickThreshold)) return EventHandling::Continue;
    step(-static_cast<Amount>(baseIncrement_));
    holdTime_ = 0.0f;
    return EventHandling::Stop;
}

template <typename T>
EventHandling Spinner<T>::handleIncrementClick(ClickEvent& event) {
    if (event.firstPass || event.handled || !(holdTime_ < clickThreshold)) return EventHandling::Continue;
    step(static_cast<Amount>(baseIncrement_));
    holdTime_ = 0.0f;
    return EventHandling::Stop;
}

// Stops every key in the second pass, not just the arrows, so keys go no further than a spinner
// that receives them.
template <typename T>
EventHandling Spinner<T>::handleKey(KeyboardEvent& event) {
    if (event.firstPass) return EventHandling::Continue;
    // While a key stays down, repeated key events may step only until repeatWait_ is reached; from
    // there holdRepeat takes over, and the two never step for the same stretch of time.
    const bool repeatPress = event.down && holdTime_ < repeatWait_;
    if (isKey(event, KeySym::Up)) {
        // Follows both press and release, even when no step is taken, because holdRepeat relies on
        // it to see the end of a hold.
        upHeld_ = event.down;
        if (repeatPress) step(static_cast<Amount>(baseIncrement_));
    } else if (isKey(event, KeySym::Down)) {
        downHeld_ = event.down;
        if (repeatPress) step(-static_cast<Amount>(baseIncrement_));
    }
    return EventHandling::Stop;
}

// Leaves value_ alone even if it now lies outside the range. Such a value stays until value()
// replaces it or a step lands inside the limits.
template <typename T>
Spinner<T>& Spinner<T>::min(T x) {
    min_ = x;
    return *this;
}

template <typename T>
Spinner<T>& Spinner<T>::max(T x) {
    max_ = x;
    return *this;
}

template <typename T>
Spinner<T>& Spinner<T>::repeatWait(float x) {
    repeatWait_ = x;
    return *this;
}

template <typename T>
Spinner<T>& Spinner<T>::repeatFactor(float x) {
    repeatFactor_ = x;
    return *this;
}

template <typename T>
Spinner<T>& Spinner<T>::repeatAccel(float x) {
    repeatAccel_ = x;
    return *this;
}

template <typename T>
Spinner<T>& Spinner<T>::baseIncrement(T x) {
    baseIncrement_ = x;
    return *this;
}

template <typename T>
Spinner<T>& Spinner<T>::scaleAccel(float x) {
    scaleAccel_ = x;
    return *this;
}

template <typename T>
std::vector<Property>& Spinner<T>::properties() {
    static std::vector<Property> list;
    return list;
}

// The members are defined in this file, so a further number type needs its own line here, and
// registration in initSpinner to be available by name.
template class Spinner<std::uint8_t>;
template class Spinner<std::int32_t>;
template class Spinner<float>;
template class Spinner<double>;

// ---- Input spinners ----

template <typename T>
std::string spinnerValueText(T value) {
    // Widened so that a uint8_t is formatted as a number and can't be taken for a character.
    if constexpr (std::is_integral_v<T>)
        return zq::utils::format("{}", static_cast<long long>(value));
    else
        return zq::utils::formatFloat(value, 2);
}

namespace {

// Fixed ASCII tests, independent of the locale, unlike the functions of <cctype>.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns i itself when no digit stands there; the callers compare the two to notice an empty run.
std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

// Accepts leading blanks, one sign and digits up to the very end of the text: " +7" reads as 7,
// while "7 ", "7.0" and a lone sign fail. On failure out is left untouched.
template <typename T>
bool readInteger(std::string_view text, T& out) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t end = skipDigits(text, i);
    if (end == i || end != text.size()) return false;
    unsigned long long magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, magnitude);
    if (ec != std::errc() || ptr != text.data() + end) return false;
    // Within T: up to max, or down to lowest (whose magnitude is max + 1).
    const auto maxMagnitude = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    // For int32_t this admits -2147483648 but not 2147483648. For an unsigned type the 0 lets "-0"
    // through and refuses "-1".
    const unsigned long long lowestMagnitude = std::is_signed_v<T> ? maxMagnitude + 1 : 0;
    if (magnitude > (negative ? lowestMagnitude : maxMagnitude)) return false;
    // Negated as long long, because the magnitude of the lowest int32_t doesn't fit in int32_t
    // itself.
    out = negative ? static_cast<T>(-static_cast<long long>(magnitude)) : static_cast<T>(magnitude);
    return true;
}

// Reads the longest number at the start of the text and ignores the rest: "12.5abc" gives 12.5 and
// ".5" gives 0.5. Without a digit before the exponent the result is 0, which also covers "inf" and
// "nan", so the result is never NaN.
template <typename T>
T readLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    i = skipDigits(text, i);
    std::size_t digits = i - digitsStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = i + 1;
        i = skipDigits(text, fraction);
        digits += i - fraction;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent counts only if digits follow it: "2e3" is 2000, but "2e+" is 2.
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t exponentEnd = skipDigits(text, e);
        if (exponentEnd > e) i = exponentEnd;
    }
    // from_chars takes no '+'.
    std::string number(text.substr(start, i - start));
    if (number[0] == '+') number.erase(0, 1);
    T value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // strtod needs a terminated string, which the copy in number provides and a string_view does
    // not promise. As a float, "1e39" comes out as infinity and "1e-60" as 0.
    if (ec == std::errc::result_out_of_range) {
        // Beyond T: infinity, or 0 for a tiny number.
        const double wide = std::strtod(number.c_str(), nullptr);
        if constexpr (std::is_same_v<T, float>)
            return std::fabs(wide) > std::numeric_limits<float>::max()
                       ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(wide))
                       : static_cast<float>(wide);
        else
            return wide;
    }
    return value;
}

} // namespace

// Integers can fail, floating types can't: "abc" reads as 0 there, and the caller's range check
// decides whether that 0 is taken.
template <typename T>
bool readSpinnerValue(std::string_view text, T& out) {
    if constexpr (std::is_integral_v<T>) {
        return readInteger(text, out);
    } else {
        out = readLeadingNumber<T>(text);
        return true;
    }
}

template <typename T>
InputSpinner<T>::InputSpinner() {
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKey(e); });
}

template <typename T>
std::string InputSpinner<T>::resolveSubWidgetType(std::string_view typeName) {
    // Lets a definition say just "Spinner" and get the one for T. The name built here must match
    // the one registerSpinner uses.
    if (typeName == "Spinner") return spinnerNumberTitle<T>() + "Spinner";
    return CustomWidgetT<Group>::resolveSubWidgetType(typeName);
}

template <typename T>
int InputSpinner<T>::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

template <typename T>
void InputSpinner<T>::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    auto take = [this](const char* name) {
        const auto it = subWidgets_.find(name);
        std::shared_ptr<IWidget> widget = it == subWidgets_.end() ? nullptr : it->second;
        if (widget) subWidgets_.erase(it);
        return widget;
    };
    spinner_ = std::dynamic_pointer_cast<Spinner<T>>(take("spinner"));
    if (!spinner_)
        throwWendelException(
            "The definition of '{}' in the config exports no spinner \"spinner\" (spinner = sub(...);)",
            customTypeName());
    input_ = std::dynamic_pointer_cast<Widget>(take("input"));
    const Property* text = nullptr;
    IPropertySupport* owner = nullptr;
    // The input is known only through its "text" property, so another widget class will do if that
    // property holds exactly a std::string. The getter and setter are bound to owner, the object
    // findProperty names for it.
    if (!input_ || !input_->findProperty("text", text, owner) || !(text->type == PropertyType::of<std::string>()))
        throwWendelException(
            "The definition of '{}' in the config exports no text input \"input\" with a \"text\" (input = sub(...);)",
            customTypeName());
    inputText_ = text->getter<std::string>(*owner);
    setInputText_ = text->setter<std::string>(*owner);
    std::weak_ptr<IWidget> self = weak_from_this();
    spinner_->changeCallbacks.push_back([self](T change) {
        if (auto s = std::dynamic_pointer_cast<InputSpinner>(self.lock())) s->updateText(change);
    });
}

// The change is ignored because value() already returns the new number when callbacks run.
template <typename T>
void InputSpinner<T>::updateText(T) {
    setInputText_(spinnerValueText(spinner_->value()));
}

// The spinner gets the event first, so an arrow key's step has rewritten the text before it is
// read below. Releases are parsed as well as presses, so a key's release can pick up what its
// press typed.
template <typename T>
EventHandling InputSpinner<T>::handleKey(KeyboardEvent& event) {
    // Up and Down typed into the text step the spinner. A spinner on the
    // focus path itself (its button clicked last) gets the key there: once.
    const auto& path = gui().focus();
    const IWidget* spinner = spinner_.get();
    if (std::none_of(path.begin(), path.end(), [spinner](const auto& w) { return w.get() == spinner; }))
        spinner_->handleEvent(event);
    if (isKey(event, KeySym::Return)) return EventHandling::Stop;
    if (event.firstPass) return EventHandling::Continue;
    // The text as it was before this key's edit (the input edits after us).
    const std::string text = inputText_();
    // An emptied field keeps the old value and stays empty, so the user can clear it and type
    // anew.
    if (text.empty()) return EventHandling::Stop;
    T n{};
    // With a maximum of 100, typing "250" fails the range check and the text goes back to the
    // spinner's current value. Accepted text isn't reformatted by this branch.
    if (readSpinnerValue(text, n) && spinner_->min() <= n && n <= spinner_->max())
        spinner_->setValueQuietly(n);
    else
        setInputText_(spinnerValueText(spinner_->value()));
    return EventHandling::Stop;
}

// Goes through the bound function and not to spinner_, so the definition has to bind "value"
// before this is called.
template <typename T>
T InputSpinner<T>::value() const {
    if (!valueGetter) throwUnboundProperty(*this, "value");
    return valueGetter();
}

template <typename T>
InputSpinner<T>& InputSpinner<T>::value(T x) {
    if (!valueSetter) throwUnboundProperty(*this, "value");
    valueSetter(x);
    return *this;
}

template <typename T>
std::vector<Property>& InputSpinner<T>::properties() {
    static std::vector<Property> list;
    return list;
}

template std::string spinnerValueText(std::uint8_t);
template std::string spinnerValueText(std::int32_t);
template std::string spinnerValueText(float);
template std::string spinnerValueText(double);
template bool readSpinnerValue(std::string_view, std::uint8_t&);
template bool readSpinnerValue(std::string_view, std::int32_t&);
template bool readSpinnerValue(std::string_view, float&);
template bool readSpinnerValue(std::string_view, double&);

template class InputSpinner<std::uint8_t>;
template class InputSpinner<std::int32_t>;
template class InputSpinner<float>;
template class InputSpinner<double>;

namespace {

// Fills the property table before the type becomes available by name.
template <typename T>
void registerSpinner() {
    using S = Spinner<T>;
    S::properties() = {
        fieldProperty<S, T>("value", &S::value, &S::value),
        fieldProperty<S, T>("min", &S::min, &S::min),
        fieldProperty<S, T>("max", &S::max, &S::max),
        fieldProperty<S, float>("repeatWait", &S::repeatWait, &S::repeatWait),
        fieldProperty<S, float>("repeatFactor", &S::repeatFactor, &S::repeatFactor),
        fieldProperty<S, float>("repeatAccel", &S::repeatAccel, &S::repeatAccel),
        fieldProperty<S, T>("baseIncrement", &S::baseIncrement, &S::baseIncrement),
        fieldProperty<S, float>("scaleAccel", &S::scaleAccel, &S::scaleAccel),
    };
    registerWidget<S>(spinnerNumberTitle<T>() + "Spinner");
}

template <typename T>
void registerInputSpinner() {
    using S = InputSpinner<T>;
    S::properties() = {
        delegateProperty<S, T>("value", &S::valueGetter, &S::valueSetter),
    };
    registerWidget<S>(spinnerNumberTitle<T>() + "InputSpinner");
}

} // namespace

void initSpinner() {
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<SpinnerButton>("SpinnerButton");
        registerSpinner<std::uint8_t>();
        registerSpinner<std::int32_t>();
        registerSpinner<float>();
        registerSpinner<double>();
        registerInputSpinner<std::uint8_t>();
        registerInputSpinner<std::int32_t>();
        registerInputSpinner<float>();
        registerInputSpinner<double>();
    });
}

} // namespace zq::wendel::widgets

#include "zq/wendel/widgets/Spinner.hpp"

#include <cmath>

#include "zq/input/Input.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

using zq::input::KeySym;

bool isKey(const KeyboardEvent& event, KeySym key) { return event.keySym == static_cast<int>(key); }

// Truncation toward zero into a range wide enough that adding any value of
// the spinners' integer types stays exact; NaN counts as 0.
long long truncateWide(float amount) {
    constexpr float limit = 4.0e18f;
    if (std::isnan(amount)) return 0;
    if (amount >= limit) return static_cast<long long>(limit);
    if (amount <= -limit) return -static_cast<long long>(limit);
    return static_cast<long long>(amount);
}

// Rounds to float, going to infinity (not undefined) beyond float's range.
float roundToFloat(long double x) {
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::signbit(x) ? -1 : 1));
    return static_cast<float>(x);
}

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
    if (event.firstPass) holdRepeat(event.delta);
    return CustomWidgetT<Group>::handleTimeUpdate(event);
}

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
    if (holdTime_ >= repeatWait_) step(repeatAmount());
}

template <typename T>
typename Spinner<T>::Amount Spinner<T>::repeatAmount() const {
    using L = long double;
    const L magnitude = std::pow(L(holdTime_), L(repeatAccel_)) * L(baseIncrement_) * L(repeatFactor_) *
                        (L(scaleAccel_) * std::fabs(L(value_)) + 1.0L);
    float amount = roundToFloat(magnitude);
    if (decrementing_) amount = -amount;
    if constexpr (std::is_integral_v<T>)
        return truncateWide(amount);
    else
        return static_cast<T>(amount);
}

template <typename T>
void Spinner<T>::step(Amount d) {
    Amount n;
    if constexpr (std::is_integral_v<T>)
        n = static_cast<long long>(value_) + d; // |d| is bounded: exact
    else
        n = value_ + d;
    // NaN compares neither way and is taken.
    if (n < min_ || n > max_) return;
    value_ = static_cast<T>(n);
    // The change as a T: modulo 2^width for the integer types.
    notifyChange(static_cast<T>(d));
}

template <typename T>
void Spinner<T>::notifyChange(T change) {
    // By index: a callback may append callbacks.
    for (std::size_t i = 0; i < changeCallbacks.size(); ++i) changeCallbacks[i](change);
}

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

template <typename T>
EventHandling Spinner<T>::handleKey(KeyboardEvent& event) {
    if (event.firstPass) return EventHandling::Continue;
    const bool repeatPress = event.down && holdTime_ < repeatWait_;
    if (isKey(event, KeySym::Up)) {
        upHeld_ = event.down;
        if (repeatPress) step(static_cast<Amount>(baseIncrement_));
    } else if (isKey(event, KeySym::Down)) {
        downHeld_ = event.down;
        if (repeatPress) step(-static_cast<Amount>(baseIncrement_));
    }
    return EventHandling::Stop;
}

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

template class Spinner<std::uint8_t>;
template class Spinner<std::int32_t>;
template class Spinner<float>;
template class Spinner<double>;

namespace {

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

} // namespace

void initSpinner() {
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<SpinnerButton>("SpinnerButton");
        registerSpinner<std::uint8_t>();
        registerSpinner<std::int32_t>();
        registerSpinner<float>();
        registerSpinner<double>();
    });
}

} // namespace zq::wendel::widgets

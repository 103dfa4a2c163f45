#pragma once
#include <cstring>
#include <type_traits>
#include <utility>

namespace engine {

// A plain value field that tells its owner when an assignment changes it (bit for bit, so -0 for 0
// or a new NaN counts too). Reading costs nothing: it converts to `const T&`, arithmetic and
// comparisons go to the value, and value() reaches its members (`t->localPosition.value().x`).
// A member cannot be written alone; assign the whole value, so no change goes unseen.
template <class T, class Owner, void (Owner::*Changed)()>
class Watched {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit Watched(Owner* owner, const T& v = T{}) : value_(v), owner_(owner) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched& o) { return *this = o.value_; }
    Watched& operator=(const T& v) {
        if (std::memcmp(&v, &value_, sizeof(T)) != 0) {
            value_ = v;
            (owner_->*Changed)();
        }
        return *this;
    }

    operator const T&() const { return value_; }
    const T& value() const { return value_; }

    template <class U>
    auto operator+(const U& o) const -> decltype(std::declval<const T&>() + o) { return value_ + o; }
    template <class U>
    auto operator-(const U& o) const -> decltype(std::declval<const T&>() - o) { return value_ - o; }
    template <class U>
    auto operator*(const U& o) const -> decltype(std::declval<const T&>() * o) { return value_ * o; }
    template <class U>
    auto operator/(const U& o) const -> decltype(std::declval<const T&>() / o) { return value_ / o; }
    template <class U>
    auto operator==(const U& o) const -> decltype(std::declval<const T&>() == o) { return value_ == o; }
    template <class U>
    auto operator!=(const U& o) const -> decltype(std::declval<const T&>() != o) { return value_ != o; }
    template <class V = T>
    auto operator-() const -> decltype(-std::declval<const V&>()) { return -value_; }
    template <class V = T>
    auto operator!() const -> decltype(!std::declval<const V&>()) { return !value_; }

    template <class U>
    Watched& operator+=(const U& o) { return *this = static_cast<T>(value_ + o); }
    template <class U>
    Watched& operator-=(const U& o) { return *this = static_cast<T>(value_ - o); }
    template <class U>
    Watched& operator*=(const U& o) { return *this = static_cast<T>(value_ * o); }

private:
    T value_;
    Owner* owner_;
};

} // namespace engine

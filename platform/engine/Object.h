#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
// Shared between an object and every reference to it; outlives the object.
struct Life {
    bool alive = true;
};
} // namespace detail

// Base of everything that lives in a scene and may be destroyed while others still refer to it.
class Object {
public:
    Object() : life_(std::make_shared<detail::Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    const std::shared_ptr<detail::Life>& life() const { return life_; }

private:
    std::shared_ptr<detail::Life> life_;
};

// A weak scene reference: compares equal to null once its object or component has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->life() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator!=(const Ref& a, std::nullptr_t) { return a.get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator!=(const Ref& a, const Ref& b) { return a.get() != b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator!=(const Ref& a, const T* b) { return a.get() != b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

} // namespace engine

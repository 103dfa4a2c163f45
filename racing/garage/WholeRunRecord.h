#pragma once
// A designer record that exists once for the whole run: every scene of the kit sees the same
// instance, and a value one scene changes reaches the next. It is filled from its data file by the
// first scene that needs it; ResetStatics empties it so the next scene fills it afresh.
namespace racing {

template <class T>
class WholeRunRecord {
public:
    static T& Shared() { return shared_; }
    static bool IsFilled() { return filled_; }
    static void MarkFilled() { filled_ = true; }
    static void ResetStatics() {
        shared_ = T{};
        filled_ = false;
    }

private:
    static inline T shared_{};
    static inline bool filled_ = false;
};

} // namespace racing

#pragma once
// Multicast callback lists. Adding hands out a token; a subscriber leaving (even while the
// list is being raised) simply stops receiving.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

template <class... Args>
class Event {
  public:
    using Token = uint64_t;

    Token add(std::function<void(Args...)> fn) {
        Token t = ++last_;
        slots_.push_back({t, std::make_shared<std::function<void(Args...)>>(std::move(fn))});
        return t;
    }
    void remove(Token t) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->token == t) {
                slots_.erase(it);
                return;
            }
    }
    void clear() { slots_.clear(); }
    bool empty() const { return slots_.empty(); }
    size_t size() const { return slots_.size(); }

    // Subscribers added during the raise wait for the next one; removed ones are skipped.
    void operator()(Args... args) {
        auto snapshot = slots_;
        for (auto& s : snapshot) {
            if (!contains(s.token)) continue;
            (*s.fn)(args...);
        }
    }

  private:
    struct Slot {
        Token token;
        std::shared_ptr<std::function<void(Args...)>> fn;
    };
    bool contains(Token t) const {
        for (auto& s : slots_)
            if (s.token == t) return true;
        return false;
    }
    std::vector<Slot> slots_;
    Token last_ = 0;
};

}  // namespace eng

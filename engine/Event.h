#pragma once
// Multicast callback lists. Adding hands out a token; a subscriber leaving (even while the
// list is being raised) simply stops receiving.
#include <algorithm>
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

    // Subscribers added during the raise wait for the next one; removed ones are skipped. The list is kept
    // in token order, so the raise walks it by token and needs no copy of it.
    void operator()(Args... args) {
        const Token newest = last_;
        Token done = 0;
        for (;;) {
            auto it = std::upper_bound(slots_.begin(), slots_.end(), done,
                                       [](Token t, const Slot& s) { return t < s.token; });
            if (it == slots_.end() || it->token > newest) return;
            done = it->token;
            auto fn = it->fn;  // stays alive while it runs, even if it removes itself
            (*fn)(args...);
        }
    }

  private:
    struct Slot {
        Token token;
        std::shared_ptr<std::function<void(Args...)>> fn;
    };
    std::vector<Slot> slots_;
    Token last_ = 0;
};

}  // namespace eng

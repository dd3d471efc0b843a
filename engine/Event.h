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
        slots_.push_back({t, std::make_unique<std::function<void(Args...)>>(std::move(fn))});
        return t;
    }
    void remove(Token t) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->token == t) {
                retire(std::move(it->fn));
                slots_.erase(it);
                ++removals_;
                return;
            }
    }
    void clear() {
        for (auto& s : slots_) retire(std::move(s.fn));
        slots_.clear();
        ++removals_;
    }
    bool empty() const { return slots_.empty(); }
    size_t size() const { return slots_.size(); }

    // Subscribers added during the raise wait for the next one; removed ones are skipped. The list is kept
    // in token order, so the raise walks it by token and needs no copy of it: by place while nobody leaves
    // (a newcomer goes to the end), and after a removal, which shifts the list, from the first token past
    // the last one called.
    // A subscriber that leaves during a raise is kept until the raise is over, so the one running stays
    // alive even if it removes itself.
    void operator()(Args... args) {
        const Token newest = last_;
        Token done = 0;
        ++raising_;
        struct Done {
            Event& e;
            ~Done() {
                if (--e.raising_ == 0) e.retired_.clear();
            }
        } done_{*this};
        size_t next = 0;
        uint64_t removals = removals_;
        for (;;) {
            if (removals != removals_) {
                removals = removals_;
                next = size_t(std::upper_bound(slots_.begin(), slots_.end(), done,
                                               [](Token t, const Slot& s) { return t < s.token; }) -
                              slots_.begin());
            }
            if (next >= slots_.size() || slots_[next].token > newest) return;
            done = slots_[next].token;
            std::function<void(Args...)>* fn = slots_[next].fn.get();
            ++next;
            (*fn)(args...);
        }
    }

  private:
    using Fn = std::unique_ptr<std::function<void(Args...)>>;
    struct Slot {
        Token token;
        Fn fn;
    };
    void retire(Fn fn) {
        if (raising_ > 0) retired_.push_back(std::move(fn));
    }
    std::vector<Slot> slots_;
    std::vector<Fn> retired_;  // left during a raise
    Token last_ = 0;
    uint64_t removals_ = 0;  // moves on whenever a subscriber leaves
    int raising_ = 0;
};

}  // namespace eng

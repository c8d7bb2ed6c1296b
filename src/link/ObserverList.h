#pragma once
// A list of observers told of events in the order they were added, walked in
// place: telling them allocates nothing. An observer may add or remove
// observers (itself included) while it is told: one removed is not told
// again, not even of the event under way (its slot is left empty and closed
// up once the outermost walk is over); one added is told from the next
// event on.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace vk::link {

template <class T>
class ObserverList {
public:
    // Adds `o` once; null is ignored.
    void add(T* o)
    {
        if (o && std::find(list_.begin(), list_.end(), o) == list_.end()) list_.push_back(o);
    }
    void remove(T* o)
    {
        if (!o) return;
        if (walking_ == 0) {
            list_.erase(std::remove(list_.begin(), list_.end(), o), list_.end());
            return;
        }
        for (T*& slot : list_)
            if (slot == o) {
                slot = nullptr;
                holes_ = true;
            }
    }
    // Calls f(observer) for every observer present when the walk started
    // and not removed since.
    template <class F>
    void forEach(F&& f)
    {
        ++walking_;
        struct Done {
            ObserverList& l;
            ~Done()
            {
                if (--l.walking_ == 0 && l.holes_) {
                    l.list_.erase(std::remove(l.list_.begin(), l.list_.end(), nullptr), l.list_.end());
                    l.holes_ = false;
                }
            }
        } done{*this};
        const size_t n = list_.size();
        for (size_t i = 0; i < n; ++i)
            if (T* o = list_[i]) f(o);
    }

private:
    std::vector<T*> list_;
    int walking_ = 0;
    bool holes_ = false;
};

}  // namespace vk::link

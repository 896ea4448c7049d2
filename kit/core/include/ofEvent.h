#pragma once
// Events with prioritised listeners, and the subscription tokens that remove them. Window-free: the core
// events (ofEvents.h) and parameters (ofParameter.h) are both built on it.
//
// Listeners run in ascending priority, in the order they were added within one priority. A listener that
// returns true consumes the event: listeners after it do not see it.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

enum ofEventOrder { OF_EVENT_ORDER_BEFORE_APP = 0, OF_EVENT_ORDER_APP = 100, OF_EVENT_ORDER_AFTER_APP = 200 };

namespace of_detail {
// Listeners of one event, shared with the tokens that remove them.
template <typename Args>
struct ListenerList {
    struct Entry {
        int priority;
        std::function<bool(Args&)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries;
};
}  // namespace of_detail

// Removes its listener when destroyed (or on unsubscribe()). Movable, not copyable.
class ofEventListener {
public:
    ofEventListener() = default;
    explicit ofEventListener(std::function<void()> remover) : remove(std::move(remover)) {}
    ofEventListener(ofEventListener&& o) noexcept : remove(std::move(o.remove)) { o.remove = nullptr; }
    ofEventListener& operator=(ofEventListener&& o) noexcept {
        if (this != &o) {
            unsubscribe();
            remove = std::move(o.remove);
            o.remove = nullptr;
        }
        return *this;
    }
    ofEventListener(const ofEventListener&) = delete;
    ofEventListener& operator=(const ofEventListener&) = delete;
    ~ofEventListener() { unsubscribe(); }

    void unsubscribe() {
        if (remove) remove();
        remove = nullptr;
    }

private:
    std::function<void()> remove;
};

template <typename Args>
class ofEvent {
public:
    ofEvent() : list(std::make_shared<of_detail::ListenerList<Args>>()) {}

    // Adds a listener taking Args&. It may return bool (true consumes the event) or nothing.
    template <typename F>
    [[nodiscard]] ofEventListener newListener(F&& f, int priority = OF_EVENT_ORDER_AFTER_APP) {
        std::function<bool(Args&)> fn;
        if constexpr (std::is_void<std::invoke_result_t<F&, Args&>>::value) {
            fn = [g = std::forward<F>(f)](Args& a) mutable {
                g(a);
                return false;
            };
        } else {
            fn = std::forward<F>(f);
        }
        auto entry = std::make_shared<typename of_detail::ListenerList<Args>::Entry>();
        entry->priority = priority;
        entry->fn = std::move(fn);
        // Stable order: after every listener of the same or a lower priority.
        auto it = list->entries.begin();
        while (it != list->entries.end() && (*it)->priority <= priority) ++it;
        list->entries.insert(it, entry);
        std::weak_ptr<of_detail::ListenerList<Args>> weak = list;
        return ofEventListener([weak, entry]() {
            entry->removed = true;
            if (auto l = weak.lock()) {
                auto& es = l->entries;
                for (auto e = es.begin(); e != es.end(); ++e) {
                    if (*e == entry) {
                        es.erase(e);
                        break;
                    }
                }
            }
        });
    }

    // Calls the listeners in order until one consumes the event; true when one did. Listeners may add or
    // remove listeners (themselves included) while it runs.
    bool notify(Args& args) {
        const auto snapshot = list->entries;
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            if (e->fn(args)) return true;
        }
        return false;
    }

    std::size_t size() const { return list->entries.size(); }

private:
    std::shared_ptr<of_detail::ListenerList<Args>> list;
};

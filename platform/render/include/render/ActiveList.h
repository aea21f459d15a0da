#pragma once
// The live set of one kind of render component: a component joins while it is enabled and its
// object is active, so the renderer never walks the scene tree. Components also leave in their
// destructor, for one freed without its removal callbacks (a tree that never joined a scene).
//
// Lists keep the order in which components joined, unless the type declares that order does
// not matter (kActiveListUnordered, below): such a list takes and drops members in constant
// time, which counts for the thousands of meshes of a world whose lamps blink.

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace sky {

template <class T>
inline constexpr bool kActiveListUnordered = false;

template <class T>
class ActiveList {
public:
    static std::vector<T*>& Items() { return Data().items; }
    static void Add(T* item) {
        auto& d = Data();
        if constexpr (kActiveListUnordered<T>) {
            if (!d.index.emplace(item, d.items.size()).second) return;
            d.items.push_back(item);
        } else {
            if (std::find(d.items.begin(), d.items.end(), item) == d.items.end()) d.items.push_back(item);
        }
    }
    static void Remove(T* item) {
        auto& d = Data();
        if constexpr (kActiveListUnordered<T>) {
            auto it = d.index.find(item);
            if (it == d.index.end()) return;
            const size_t i = it->second;
            d.index.erase(it);
            T* last = d.items.back();
            d.items[i] = last;
            d.items.pop_back();
            if (last != item) d.index[last] = i;
        } else {
            std::erase(d.items, item);
        }
    }

private:
    struct Lists {
        std::vector<T*> items;
        std::unordered_map<const T*, size_t> index;  ///< position in items (unordered lists)
    };
    static Lists& Data() {
        static Lists lists;
        return lists;
    }
};

}  // namespace sky

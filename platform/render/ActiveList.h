#pragma once
// The live set of one kind of render component: a component joins while it is enabled and its
// object is active, so the renderer never walks the scene tree. Components also leave in their
// destructor, for one freed without its removal callbacks (a tree that never joined a scene).

#include <algorithm>
#include <vector>

namespace sky {

template <class T>
class ActiveList {
public:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
    static void Add(T* item) {
        auto& v = Items();
        if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
    }
    static void Remove(T* item) { std::erase(Items(), item); }
};

}  // namespace sky

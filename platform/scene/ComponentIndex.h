#pragma once
// Every live component, grouped by its class: whole-scene look-ups for one component type ask
// only the classes that are that type instead of walking tens of thousands of objects.

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace sky {

class Component;

struct ComponentIndex {
    /// Components of one class, in no particular order (removal swaps the last one in).
    std::vector<std::vector<Component*>> buckets;
    std::unordered_map<const std::type_info*, uint32_t> bucketOf;

    /// Lives for the whole run: components may outlive any static that could own it.
    static ComponentIndex& Get() {
        static ComponentIndex* index = new ComponentIndex;
        return *index;
    }
};

}  // namespace sky

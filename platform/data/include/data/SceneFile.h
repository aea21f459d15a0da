#pragma once
// Scene and template files (JSON).
//
// A scene file: {"objects": [object, ...]}. A template file: one object at its top level.
// An object:
//   {"name": "Ring", "tag": "Untagged", "active": true, "id": "ring1",
//    "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//    "components": [{"type": "Checkpoint", "enabled": true, "<field>": value, ...}],
//    "children": [object, ...]}
// A template instance: {"template": "Ring", ...the keys above override or add to its root...,
//    "overrides": {"Child/Path": {"active": false, "position": [...],
//                                  "components": {"TypeName": {"<field>": value}}}}}
// References (object, transform and component fields, binding targets): "#id", "#id/Child/Path"
// (ids are local to one file or template instance), or "/Root/Child" from the file's roots.
// Broken content throws DataError with the file, a JSON pointer and the reason; nothing that
// was built is left behind. A list field set again by an override (or set to null) replaces
// what the template gave it, references included.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataError.h"
#include "scene/Object.h"

namespace sky {

class Engine;

/// Deepest nesting of objects (children and template instances) a file may have.
inline constexpr int kMaxObjectDepth = 64;
/// Largest content file read.
inline constexpr size_t kMaxContentFileBytes = 64u << 20;
/// Most objects, and most components, one load may create (templates instancing templates
/// multiply quickly): about ten times the shipped world (some 10,600 objects and 9,100
/// components), some 70 MB. Engine::Config can lower it.
inline constexpr int kMaxObjectsPerLoad = 100000;
/// Most template text one load may instance, counted once per instance: what a template
/// carries (long lists, say) is copied into each of its instances. The shipped world
/// instances some 3.3 MB.
inline constexpr size_t kMaxTemplateBytesPerLoad = size_t(64) << 20;

/// A name of a scene, template or text: letters, digits, '_' and '-', in parts separated by
/// single '/' (subfolders), at most 128 characters. Names from content are checked with it so
/// that they cannot reach outside their folder.
bool IsContentName(std::string_view name);

class Template {
public:
    Template(std::string name, std::string file, nlohmann::json root, size_t bytes = 0)
        : name_(std::move(name)), file_(std::move(file)), root_(std::move(root)), bytes_(bytes) {}
    const std::string& Name() const { return name_; }
    const std::string& File() const { return file_; }
    const nlohmann::json& Json() const { return root_; }
    /// The size of its file.
    size_t Bytes() const { return bytes_; }
    /// A fresh, detached copy of the template's objects.
    std::unique_ptr<Object> Build(Engine& engine) const;

private:
    std::string name_, file_;
    nlohmann::json root_;
    size_t bytes_ = 0;
};

/// Reads a JSON file with the size cap; throws DataError.
nlohmann::json ReadJsonFile(const std::string& path);
/// Reads a template file (it is checked as it is built).
std::unique_ptr<Template> ReadTemplateFile(const std::string& path, const std::string& name, Engine& engine);
/// Builds the roots of a scene file, detached.
std::vector<std::unique_ptr<Object>> ReadSceneFile(const std::string& path, Engine& engine);
/// The parsed document of a scene file: read once, and again only when the file's size or
/// modification time changes (the same document while the file stays as it is).
std::shared_ptr<const nlohmann::json> ReadSceneDocument(const std::string& path);
/// Builds the roots of a scene document (tests build fixture scenes in code this way).
std::vector<std::unique_ptr<Object>> BuildScene(const nlohmann::json& doc, const std::string& file,
                                                Engine& engine);

/// A scene document built again over the scene it built before (a reload in place).
struct SceneRebuild {
    /// The roots in the document's order: kept ones from before, or new (owned in newRoots).
    std::vector<Object*> roots;
    std::vector<std::unique_ptr<Object>> newRoots;
    /// A child of a kept object that was built anew: it stands in `old`'s place now, and `old`
    /// (untouched, still wired to the scene) waits for its removal.
    struct Replaced {
        Object* parent;
        size_t index;
        std::unique_ptr<Object> old;
    };
    std::vector<Replaced> replaced;  ///< in scene order
    /// The tops of the new trees (roots and children of kept objects), in scene order.
    std::vector<Object*> fresh;
    size_t keptObjects = 0, builtObjects = 0;
};
/// Builds `doc` again over the roots it built before (`previous`, in its order; null where a
/// root is gone). An object that is still (pristine, not referred to by data, holding only
/// still components) whose parent is kept is kept as it stands; everything else is built anew
/// in its place. The new trees are detached from the scene: no callbacks run. Throws DataError
/// (leaving the previous objects as they were) when the document is broken or does not match
/// what stands.
SceneRebuild RebuildScene(const nlohmann::json& doc, const std::string& file, Engine& engine,
                          const std::vector<Object*>& previous);

}  // namespace sky

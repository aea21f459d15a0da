#include "data/SceneFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_set>

#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "reflect/TypeInfo.h"

namespace sky {
namespace {

// One file or template instance: its ids and the references waiting for the whole build.
struct Scope {
    std::string file;
    // The transparent comparison lets Lookup search with a string_view without building a string.
    std::map<std::string, Object*, std::less<>> ids;
    // Borrowed pointers; the tree under construction owns the objects. "/Name" references start
    // their search here.
    std::vector<Object*> roots;
};

// A reference read from a field, kept until every object exists. File and pointer are stored as
// finished text because the JsonPtr chain they come from lives on the build's call stack and is
// gone by the time ResolveAll reports an error.
struct PendingRef {
    std::string reference;
    std::function<void(Object*)> assign;
    std::string file;
    std::string pointer;
    Scope* scope;
    bool replaced = false;  ///< its field was set again (an override) before references resolved
};

std::string Escape(const std::string& key) {
    if (key.find_first_of("~/") == std::string::npos) return key;
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Where a value stands in its file, spelled out only for an error or a reference: a scene load
// reads tens of thousands of objects and components and would otherwise write out each one's.
struct JsonPtr {
    // Neither the parent nor the text in part is owned. A JsonPtr must not outlive the caller's
    // frame or string it was made from; call Str() to keep the position longer.
    const JsonPtr* parent = nullptr;
    std::string_view part;             ///< follows the parent's text
    size_t index = std::string::npos;  ///< follows part, when set

    JsonPtr(const char* whole) : part(whole) {}
    JsonPtr(const std::string& whole) : part(whole) {}
    JsonPtr(const JsonPtr* p, std::string_view s, size_t i) : parent(p), part(s), index(i) {}

    // Writes the ancestors first, so the text grows from the root: "/objects/" with index 2, then
    // "/children/" with index 0, gives "/objects/2/children/0".
    std::string Str() const {
        std::string out = parent ? parent->Str() : std::string();
        out.append(part);
        if (index != std::string::npos) out += std::to_string(index);
        return out;
    }
};
std::string operator+(const JsonPtr& p, const char* s) { return p.Str() + s; }

// The members of an object in the file, found in one pass over it.
struct ObjectKeys {
    // Each pointer leads into the JSON given to the constructor, which must outlive this struct.
    // Null means that the key is absent, which is different from a key holding a JSON null.
    const nlohmann::json *name = nullptr, *tag = nullptr, *active = nullptr, *id = nullptr;
    const nlohmann::json *position = nullptr, *rotation = nullptr, *scale = nullptr;
    const nlohmann::json *components = nullptr, *children = nullptr, *templateName = nullptr;
    const nlohmann::json* overrides = nullptr;
    std::string unknown;  ///< the first key that is none of these ("comment" aside)
    bool hasUnknown = false;

    explicit ObjectKeys(const nlohmann::json& j) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string_view k = it.key();
            const nlohmann::json* v = &it.value();
            if (k == "name")
                name = v;
            else if (k == "tag")
                tag = v;
            else if (k == "active")
                active = v;
            else if (k == "id")
                id = v;
            else if (k == "position")
                position = v;
            else if (k == "rotation")
                rotation = v;
            else if (k == "scale")
                scale = v;
            else if (k == "components")
                components = v;
            else if (k == "children")
                children = v;
            else if (k == "template")
                templateName = v;
            else if (k == "overrides")
                overrides = v;
            else if (k != "comment" && !hasUnknown) {
                unknown = it.key();
                hasUnknown = true;
            }
        }
    }
};

class Builder : public FieldReadContext {
public:
    explicit Builder(Engine& engine) : engine_(engine), maxObjects_(engine.MaxObjectsPerLoad()) {}

    /// What BuildObject made at one place: a new tree, or the object of the scene being
    /// rebuilt that it keeps there.
    struct Made {
        std::unique_ptr<Object> fresh;
        Object* kept = nullptr;
        Object* Get() const { return kept ? kept : fresh.get(); }
    };

    /// Builds the object `j` describes. When rebuilding a scene in place, `old` is the object
    /// that stood at this place in the tree the same file built before: it is kept as it is
    /// when it is still (Keepable), and then only the parts below it that are not are built.
    Made BuildObject(const nlohmann::json& j, const JsonPtr& ptr, Scope& scope, int depth,
                     Object* old = nullptr) {
        if (depth > kMaxObjectDepth)
            Fail(scope.file, ptr, "objects are nested deeper than " + std::to_string(kMaxObjectDepth));
        if (!j.is_object()) Fail(scope.file, ptr, "expected an object, found " + reflect::JsonTypeName(j));
        const ObjectKeys keys(j);
        Made made;
        if (keys.templateName) {
            const auto& t = *keys.templateName;
            if (!t.is_string()) Fail(scope.file, ptr + "/template", "expected a template name");
            if (!IsContentName(t.get<std::string>()))
                Fail(scope.file, ptr + "/template",
                     "bad template name \"" + t.get<std::string>() +
                         "\" (letters, digits, '_' and '-', in parts separated by '/')");
            const Template* tpl = nullptr;
            try {
                tpl = &engine_.LoadTemplate(t.get<std::string>());
            } catch (const DataError& e) {
                if (!e.File().empty() && e.Reason().find("cannot open") == std::string::npos) throw;
                Fail(scope.file, ptr + "/template", "unknown template \"" + t.get<std::string>() + "\"");
            }
            templateBytes_ += tpl->Bytes();
            if (templateBytes_ > kMaxTemplateBytesPerLoad)
                Fail(scope.file, ptr,
                     "more than " + std::to_string(kMaxTemplateBytesPerLoad >> 20) +
                         " MiB of templates in one load (templates instancing templates?)");
            // The template's objects get a scope of their own.
            scopes_.push_back(std::make_unique<Scope>());
            Scope& inner = *scopes_.back();
            inner.file = tpl->File();
            made = BuildObject(tpl->Json(), "", inner, depth + 1, old);
            inner.roots.push_back(made.Get());
            if (keys.overrides) ApplyOverrides(*made.Get(), *keys.overrides, ptr + "/overrides", scope);
        } else if (old && Keepable(*old)) {
            made.kept = old;
            kept_.emplace(old, 0);
            if (mixed_.count(old)) {
                ++keptObjects_;
            } else {
                old->ForEachInTree([&](Object&) { ++keptObjects_; });
            }
        } else {
            if (++objects_ > maxObjects_)
                Fail(scope.file, ptr,
                     "more than " + std::to_string(maxObjects_) +
                         " objects in one load (templates instancing templates?)");
            made.fresh = std::make_unique<Object>("Object");
        }
        Object& obj = *made.Get();
        if (keys.hasUnknown)
            Fail(scope.file, ptr + "/" + Escape(keys.unknown), "unknown object key \"" + keys.unknown + "\"");
        // A kept object is as this data made it the last time: only its ids are needed again.
        if (!made.kept) ApplyObjectProps(obj, keys, ptr, scope);
        if (const nlohmann::json* idp = keys.id) {
            if (!idp->is_string()) Fail(scope.file, ptr + "/id", "expected a string");
            std::string id = idp->get<std::string>();
            if (scope.ids.count(id)) Fail(scope.file, ptr + "/id", "duplicate id \"" + id + "\"");
            scope.ids[id] = &obj;
        }
        if (const nlohmann::json* cp = keys.components; cp && !made.kept) {
            const auto& comps = *cp;
            if (!comps.is_array()) Fail(scope.file, ptr + "/components", "expected an array");
            for (size_t i = 0; i < comps.size(); ++i)
                AddComponent(obj, comps[i], JsonPtr(&ptr, "/components/", i), scope);
        }
        if (const nlohmann::json* chp = keys.children) {
            const auto& children = *chp;
            if (!children.is_array()) Fail(scope.file, ptr + "/children", "expected an array");
            for (size_t i = 0; i < children.size(); ++i) {
                const JsonPtr childPtr(&ptr, "/children/", i);
                if (!made.kept) {
                    obj.AddDetachedChild(BuildObject(children[i], childPtr, scope, depth + 1).fresh);
                    continue;
                }
                // Below a kept object its children stand in the order the data gives them (the
                // template's first, then the instance's own): each is kept or built anew. When
                // all of them are kept, the data below needs no second look (no data refers to
                // anything there, so its ids are not needed either).
                size_t& at = kept_[made.kept];
                if (!mixed_.count(made.kept)) {
                    at = made.kept->Children().size();
                    break;
                }
                if (at >= made.kept->Children().size())
                    Fail(scope.file, childPtr, "the kept object has fewer children");
                Made child =
                    BuildObject(children[i], childPtr, scope, depth + 1, made.kept->Children()[at].get());
                if (child.fresh) {
                    replaced_.push_back({made.kept, at, made.kept->ReplaceChild(at, std::move(child.fresh))});
                    fresh_.push_back(made.kept->Children()[at].get());
                }
                ++at;
            }
        }
        return made;
    }

    /// An object of the scene being rebuilt that is kept as it stands: nothing about it changed
    /// since its load, no data refers to it, and it holds only still components.
    static bool Keepable(const Object& o) {
        if (!o.Pristine() || o.Referenced() || o.MarkedForRemoval()) return false;
        for (const auto& c : o.Components())
            if (!c->Type() || !c->Type()->still) return false;
        return true;
    }

    /// Objects of the scene being rebuilt that are Keepable but have a descendant that is not.
    std::unordered_set<const Object*> mixed_;
    /// Finds the mixed objects of a tree; true when all of it can be kept.
    bool FindMixed(const Object& o) {
        bool all = true;
        for (const auto& child : o.Children()) all = FindMixed(*child) && all;
        if (!Keepable(o)) return false;
        if (!all) mixed_.insert(&o);
        return all;
    }

    /// Kept objects (with how many of their children the data has placed so far), and what
    /// the rebuild put in the place of their children that were not kept.
    std::map<Object*, size_t> kept_;
    std::vector<SceneRebuild::Replaced> replaced_;
    std::vector<Object*> fresh_;
    size_t keptObjects_ = 0;

    /// Puts the replaced children back (a rebuild that failed leaves the scene as it was).
    void UndoReplacements() {
        while (!replaced_.empty()) {
            SceneRebuild::Replaced& r = replaced_.back();
            std::unique_ptr<Object> built = r.parent->ReplaceChild(r.index, std::move(r.old));
            (void)built;
            replaced_.pop_back();
        }
    }

    int BuiltObjects() const { return objects_; }

    void ResolveObject(const std::string& reference, std::function<void(Object*)> assign) override {
        std::string file = currentFile_ ? *currentFile_ : std::string();
        std::string pointer = currentBase_ ? currentBase_->Str() + "/" + Escape(*currentKey_) : std::string();
        pending_.push_back(
            {reference, std::move(assign), std::move(file), std::move(pointer), currentScope_});
        if (currentComponent_) fieldRefs_[{currentComponent_, currentField_}].push_back(pending_.size() - 1);
    }

    void ResolveAll() {
        for (auto& p : pending_) {
            if (p.replaced) continue;
            Object* target = Lookup(p.reference, *p.scope);
            if (!target) Fail(p.file, p.pointer, "dangling reference \"" + p.reference + "\"");
            target->MarkReferenced();
            try {
                p.assign(target);
            } catch (const DataError& e) {
                Fail(p.file, p.pointer, e.Reason());
            }
        }
        pending_.clear();
    }

    std::vector<std::unique_ptr<Scope>> scopes_;

private:
    [[noreturn]] static void Fail(const std::string& file, const std::string& ptr,
                                  const std::string& reason) {
        // The root of a template has an empty pointer, which is shown as "/".
        throw DataError(file, ptr.empty() ? "/" : ptr, reason);
    }
    [[noreturn]] static void Fail(const std::string& file, const JsonPtr& ptr, const std::string& reason) {
        Fail(file, ptr.Str(), reason);
    }

    // Understands two forms. "#door/Hinge/Pin" takes the object with id "door" and searches for
    // "Hinge/Pin" below it; "/Base/Arm" takes the root named "Base" and searches for "Arm". Other
    // text, the empty one included, gives null, which ResolveAll reports as dangling.
    Object* Lookup(const std::string& ref, Scope& scope) {
        if (ref.empty()) return nullptr;
        std::string_view rest;
        Object* base = nullptr;
        if (ref[0] == '#') {
            std::string_view body = std::string_view(ref).substr(1);
            size_t slash = body.find('/');
            // Without a slash the position is npos, so the whole body is taken as the id and rest
            // stays empty.
            std::string_view id = body.substr(0, slash);
            auto it = scope.ids.find(id);
            if (it == scope.ids.end()) return nullptr;
            base = it->second;
            rest = slash == std::string_view::npos ? std::string_view{} : body.substr(slash + 1);
        } else if (ref[0] == '/') {
            std::string_view body = std::string_view(ref).substr(1);
            size_t slash = body.find('/');
            std::string_view rootName = body.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : body.substr(slash + 1);
            // Names are compared after the build, so a template root that was renamed by its
            // instance or an override is found under its new name. Among roots of equal name the
            // first one wins.
            for (Object* r : scope.roots)
                if (r->Name() == rootName) {
                    base = r;
                    break;
                }
            if (!base) return nullptr;
        } else {
            return nullptr;
        }
        if (rest.empty()) return base;
        Transform* t = base->GetTransform().Find(rest);
        return t ? &t->GetObject() : nullptr;
    }

    // Applies only the keys that are present, so an instance or override leaves the template's
    // other values alone. Errors thrown inside carry a reason only and get the object's pointer,
    // not the key's, which is why the messages here name the key.
    void ApplyObjectProps(Object& obj, const ObjectKeys& j, const JsonPtr& ptr, Scope& scope) {
        try {
            if (const nlohmann::json* v = j.name) {
                if (!v->is_string()) throw DataError("\"name\": expected a string");
                obj.SetName(v->get<std::string>());
            }
            if (const nlohmann::json* v = j.tag) {
                if (!v->is_string()) throw DataError("\"tag\": expected a string");
                obj.SetTag(v->get<std::string>());
            }
            if (const nlohmann::json* v = j.active) {
                if (!v->is_boolean()) throw DataError("\"active\": expected a boolean");
                obj.SetActive(v->get<bool>());
            }
            Transform& t = obj.GetTransform();
            if (const nlohmann::json* v = j.position) t.SetLocalPosition(ReadVec3(*v, "position"));
            if (const nlohmann::json* v = j.rotation) t.SetLocalEulerAngles(ReadVec3(*v, "rotation"));
            if (const nlohmann::json* v = j.scale) t.SetLocalScale(ReadVec3(*v, "scale"));
        } catch (const DataError& e) {
            Fail(scope.file, ptr, e.Reason());
        }
    }

    static Vec3 ReadVec3(const nlohmann::json& v, const char* what) {
        // Integers pass as well as fractions; they are converted to float below.
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            throw DataError(std::string("\"") + what + "\": expected an array of 3 numbers");
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }

    void AddComponent(Object& obj, const nlohmann::json& c, const JsonPtr& ptr, Scope& scope) {
        if (++components_ > maxObjects_)
            Fail(scope.file, ptr,
                 "more than " + std::to_string(maxObjects_) +
                     " components in one load (templates instancing templates?)");
        if (!c.is_object()) Fail(scope.file, ptr, "expected a component object");
        if (!c.contains("type") || !c["type"].is_string())
            Fail(scope.file, ptr, "a component needs a \"type\"");
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = reflect::FindType(typeName);
        if (!type || !type->create)
            Fail(scope.file, ptr + "/type", "unknown component type \"" + typeName + "\"");
        std::unique_ptr<Component> comp = type->create();
        Component* raw = obj.AddComponent(std::move(comp), type, 0);
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) Fail(scope.file, ptr + "/enabled", "expected a boolean");
            raw->SetEnabled(c["enabled"].get<bool>());
        }
        ReadFields(*raw, *type, c, ptr, scope, true);
    }

    // Reads each key through the reader of the field it names; fields that are not mentioned keep
    // their value. It serves both new components and overrides, so a field can pass through here
    // more than once in a load.
    void ReadFields(Component& comp, const TypeInfo& type, const nlohmann::json& c, const JsonPtr& ptr,
                    Scope& scope, bool skipReserved) {
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            const std::string_view k = key;
            if (skipReserved && (k == "type" || k == "enabled" || k == "comment")) continue;
            // The field's pointer is spelled out only where it is needed: errors, references.
            auto fieldPtr = [&] { return ptr.Str() + "/" + Escape(key); };
            const FieldInfo* f = type.FindField(key);
            if (!f) Fail(scope.file, fieldPtr(), "unknown field \"" + key + "\" of " + type.name);
            // A field read again (an override) drops the references its earlier value was
            // waiting for: they point into storage the new value replaces.
            if (!fieldRefs_.empty())
                if (auto earlier = fieldRefs_.find({&comp, f}); earlier != fieldRefs_.end()) {
                    for (size_t i : earlier->second) pending_[i].replaced = true;
                    fieldRefs_.erase(earlier);
                }
            // The reader calls ResolveObject without saying where it stands, so the position is
            // left in these members. They point at this call's arguments and loop variables and
            // mean nothing once the call is over.
            currentFile_ = &scope.file;
            currentBase_ = &ptr;
            currentKey_ = &key;
            currentScope_ = &scope;
            currentComponent_ = &comp;
            currentField_ = f;
            try {
                f->read(comp, it.value(), *this);
            } catch (const DataError& e) {
                Fail(scope.file, fieldPtr(), e.Reason());
            } catch (const nlohmann::json::exception& e) {
                // Caught here, a failed conversion is reported at its field; further out,
                // WithJsonErrorsAsDataErrors could only name the whole document.
                Fail(scope.file, fieldPtr(), e.what());
            }
            currentComponent_ = nullptr;
            currentField_ = nullptr;
        }
    }

    void ApplyOverrides(Object& root, const nlohmann::json& o, const std::string& ptr, Scope& outer) {
        if (!o.is_object()) Fail(outer.file, ptr, "expected an object of paths");
        for (auto it = o.begin(); it != o.end(); ++it) {
            std::string itemPtr = ptr + "/" + Escape(it.key());
            Object* target = &root;
            if (!it.key().empty()) {
                Transform* t = root.GetTransform().Find(it.key());
                if (!t) Fail(outer.file, itemPtr, "no object \"" + it.key() + "\" in the template");
                target = &t->GetObject();
            }
            // A kept object (one in the scene already, where everything this builds is detached)
            // got its overrides when it was first built.
            if (target->GetScene()) continue;
            const auto& v = it.value();
            if (!v.is_object()) Fail(outer.file, itemPtr, "expected an object");
            for (auto k = v.begin(); k != v.end(); ++k)
                if (k.key() != "name" && k.key() != "tag" && k.key() != "active" && k.key() != "position" &&
                    k.key() != "rotation" && k.key() != "scale" && k.key() != "components")
                    Fail(outer.file, itemPtr + "/" + Escape(k.key()),
                         "unknown override key \"" + k.key() + "\"");
            ApplyObjectProps(*target, ObjectKeys(v), itemPtr, outer);
            if (!v.contains("components")) continue;
            const auto& comps = v["components"];
            if (!comps.is_object())
                Fail(outer.file, itemPtr + "/components", "expected an object of component types");
            for (auto c = comps.begin(); c != comps.end(); ++c) {
                std::string cPtr = itemPtr + "/components/" + Escape(c.key());
                Component* comp = target->GetComponentByTypeName(c.key());
                if (!comp)
                    Fail(outer.file, cPtr, "no component " + c.key() + " on \"" + target->Name() + "\"");
                if (!c.value().is_object()) Fail(outer.file, cPtr, "expected an object of fields");
                if (c.value().contains("enabled")) {
                    if (!c.value()["enabled"].is_boolean())
                        Fail(outer.file, cPtr + "/enabled", "expected a boolean");
                    comp->SetEnabled(c.value()["enabled"].get<bool>());
                }
                // Override values resolve their references in the outer file.
                ReadFields(*comp, *comp->Type(), c.value(), cPtr, outer, true);
            }
        }
    }

    Engine& engine_;
    std::vector<PendingRef> pending_;
    /// Pending references by the field whose value registered them.
    std::map<std::pair<const Component*, const FieldInfo*>, std::vector<size_t>> fieldRefs_;
    // Where the field being read stands: its file, its component's pointer and its key.
    const std::string* currentFile_ = nullptr;
    const JsonPtr* currentBase_ = nullptr;
    const std::string* currentKey_ = nullptr;
    Scope* currentScope_ = nullptr;
    const Component* currentComponent_ = nullptr;
    const FieldInfo* currentField_ = nullptr;
    int objects_ = 0;
    int components_ = 0;
    int maxObjects_;
    size_t templateBytes_ = 0;
};

// Whatever else the JSON library throws while a document is read (a value out of range, say)
// is broken content too.
template <class F>
auto WithJsonErrorsAsDataErrors(const std::string& file, F&& build) {
    // A DataError passes through untouched with its exact position. Only the library's own
    // exceptions are converted, at "/" because they do not know where in the document they arose.
    try {
        return build();
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file, "/", std::string("bad JSON value: ") + e.what());
    }
}

}  // namespace

nlohmann::json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path, "/", "cannot open the file");
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || size_t(size) > kMaxContentFileBytes) throw DataError(path, "/", "file is too large");
    std::string text(size_t(size), '\0');
    in.read(text.data(), size);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(path, "/",
                        std::string("bad JSON at byte ") + std::to_string(e.byte) + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        // Numbers beyond double range, for one.
        throw DataError(path, "/", std::string("bad JSON: ") + e.what());
    }
}

bool IsContentName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    // Parts separated by '/'; each starts and ends with a letter, digit, '_' or '-' and may hold
    // spaces inside ("Waypoint Arrow"); no dots, so ".." and hidden files cannot be named.
    auto plain = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    };
    char last = '/';
    for (char c : name) {
        if (c == '/') {
            if (!plain(last)) return false;  // leading '/', "//", or a part ending in a space
        } else if (!plain(c)) {
            if (c != ' ' || last == '/') return false;
        }
        last = c;
    }
    return plain(last);
}

std::unique_ptr<Object> Template::Build(Engine& engine) const {
    return WithJsonErrorsAsDataErrors(file_, [&] {
        Builder b(engine);
        b.scopes_.push_back(std::make_unique<Scope>());
        Scope& scope = *b.scopes_.back();
        scope.file = file_;
        auto root = b.BuildObject(root_, "", scope, 0).fresh;
        scope.roots.push_back(root.get());
        b.ResolveAll();
        return root;
    });
}

std::unique_ptr<Template> ReadTemplateFile(const std::string& path, const std::string& name, Engine& engine) {
    (void)engine;
    nlohmann::json root = ReadJsonFile(path);
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    return std::make_unique<Template>(name, path, std::move(root), ec ? 0 : size_t(bytes));
}

namespace {

void CheckSceneDocument(const nlohmann::json& doc, const std::string& file) {
    if (!doc.is_object()) throw DataError(file, "/", "a scene file holds an object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment")
            throw DataError(file, "/" + Escape(it.key()), "unknown scene key \"" + it.key() + "\"");
    if (!doc.contains("objects") || !doc["objects"].is_array())
        throw DataError(file, "/objects", "expected an array");
}

}  // namespace

std::vector<std::unique_ptr<Object>> BuildScene(const nlohmann::json& doc, const std::string& file,
                                                Engine& engine) {
    return WithJsonErrorsAsDataErrors(file, [&] {
        CheckSceneDocument(doc, file);
        Builder b(engine);
        b.scopes_.push_back(std::make_unique<Scope>());
        Scope& scope = *b.scopes_.back();
        scope.file = file;
        std::vector<std::unique_ptr<Object>> roots;
        const auto& objects = doc["objects"];
        for (size_t i = 0; i < objects.size(); ++i) {
            roots.push_back(b.BuildObject(objects[i], JsonPtr(nullptr, "/objects/", i), scope, 0).fresh);
            scope.roots.push_back(roots.back().get());
        }
        b.ResolveAll();
        return roots;
    });
}

SceneRebuild RebuildScene(const nlohmann::json& doc, const std::string& file, Engine& engine,
                          const std::vector<Object*>& previous) {
    Builder b(engine);
    try {
        return WithJsonErrorsAsDataErrors(file, [&] {
            CheckSceneDocument(doc, file);
            const auto& objects = doc["objects"];
            if (previous.size() != objects.size())
                throw DataError(file, "/objects", "the scene to rebuild has another number of roots");
            for (const Object* root : previous)
                if (root) b.FindMixed(*root);
            b.scopes_.push_back(std::make_unique<Scope>());
            Scope& scope = *b.scopes_.back();
            scope.file = file;
            SceneRebuild out;
            for (size_t i = 0; i < objects.size(); ++i) {
                auto made =
                    b.BuildObject(objects[i], JsonPtr(nullptr, "/objects/", i), scope, 0, previous[i]);
                out.roots.push_back(made.Get());
                if (made.fresh) b.fresh_.push_back(made.fresh.get());
                out.newRoots.push_back(std::move(made.fresh));
                scope.roots.push_back(out.roots.back());
            }
            // A kept object's children are all placed by the data (nothing was added to it).
            for (const auto& [object, placed] : b.kept_)
                if (placed != object->Children().size())
                    throw DataError(file, "/objects", "a kept object has more children than its data");
            b.ResolveAll();
            out.replaced = std::move(b.replaced_);
            out.fresh = std::move(b.fresh_);
            out.keptObjects = b.keptObjects_;
            out.builtObjects = size_t(b.BuiltObjects());
            return out;
        });
    } catch (...) {
        b.UndoReplacements();
        throw;
    }
}

std::shared_ptr<const nlohmann::json> ReadSceneDocument(const std::string& path) {
    // A scene loaded again (each new level reloads the game scene) is parsed once, for as long
    // as its file keeps its size and modification time.
    struct Parsed {
        std::string path;
        std::filesystem::file_time_type written;
        uintmax_t size = 0;
        std::shared_ptr<const nlohmann::json> doc;
    };
    static std::vector<Parsed> cache;
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    const uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
    // What stands in the way is reported by the read.
    if (ec) return std::make_shared<const nlohmann::json>(ReadJsonFile(path));
    auto it = std::find_if(cache.begin(), cache.end(), [&](const Parsed& p) { return p.path == path; });
    if (it == cache.end() || it->written != written || it->size != size) {
        auto doc = std::make_shared<const nlohmann::json>(ReadJsonFile(path));
        if (it == cache.end()) it = cache.insert(cache.end(), Parsed{path, written, size, nullptr});
        it->written = written;
        it->size = size;
        it->doc = std::move(doc);
    }
    return it->doc;
}

std::vector<std::unique_ptr<Object>> ReadSceneFile(const std::string& path, Engine& engine) {
    std::shared_ptr<const nlohmann::json> doc = ReadSceneDocument(path);  // stays alive while it is built
    return BuildScene(*doc, path, engine);
}

}  // namespace sky

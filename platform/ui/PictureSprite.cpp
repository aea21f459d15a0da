/*
 * Keeps one shared map from generated sprite names to pictures. Make adds an entry, the sprite's
 * destructor removes it, and Find gives out shared ownership in between, each under the same
 * mutex.
 */
#include "ui/PictureSprite.h"

#include <map>
#include <mutex>

namespace sky {
namespace {

constexpr std::string_view kPrefix = "@picture/";

struct Registry {
    std::mutex mutex;
    uint64_t next = 1;
    // std::less<> lets Find look up a string_view without building a string.
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

std::shared_ptr<PictureSprite> PictureSprite::Make(std::shared_ptr<const Picture> picture) {
    // A null picture becomes an empty one, so Pixels has something to dereference.
    if (!picture) picture = std::make_shared<Picture>();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Numbers are not reused, so an old name cannot find a later picture.
    std::string name = std::string(kPrefix) + std::to_string(r.next++);
    r.pictures[name] = picture;
    return std::shared_ptr<PictureSprite>(new PictureSprite(name, std::move(picture)));
}

PictureSprite::~PictureSprite() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.pictures.erase(name_);
}

bool PictureSprite::IsPictureName(std::string_view sprite) {
    return sprite.substr(0, kPrefix.size()) == kPrefix;
}

std::shared_ptr<const Picture> PictureSprite::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.pictures.find(name);
    return it == r.pictures.end() ? nullptr : it->second;
}

size_t PictureSprite::Count() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.pictures.size();
}

}  // namespace sky

/*
 * Fetches the house-ads document at start-up, then turns random entries of it into pictures on
 * slots. There are two ways in: a slot that is enabled asks for its own load through
 * LoadAdImageFunc, and ShowPanel starts loads for the slots of a hidden panel that has no picture
 * yet. Both run LoadAdImage as a routine, which suspends frame by frame during downloads, so a
 * slot can vanish meanwhile and is looked up through its handle afterwards. jsonData, panelLoads_
 * and each slot's keep flag tie these loads together.
 */
#include "ads/CustomAds.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ads/IAMAD.h"
#include "ads/SceneIndex.h"
#include "adsdk/BuildSettings.h"
#include "core/Log.h"
#include "core/Random.h"
#include "loop/Engine.h"
#include "menu/MainMenuUiManager.h"
#include "net/Json.h"
#include "reflect/Reflect.h"
#include "ui/Image.h"

namespace skylift {

CustomAds* CustomAds::instance = nullptr;

SKY_REGISTER(CustomAds) {
    r.Field("_JSONfileLink", &CustomAds::_JSONfileLink);
    r.Method("PickRandomAds", &CustomAds::PickRandomAds);
}

CustomAds::CustomAds() : _JSONfileLink(sky::ads::Build().houseAdsAddress) {
    // 256u << 10 is 262,144 bytes for the document, and 4u << 20 below is 4,194,304 bytes for a
    // picture.
    documentRequest.maxBytes = 256u << 10;
    pictureRequest.maxBytes = 4u << 20;
    pictureRequest.decodePicture = true;
    pictureRequest.maxPictureSide = 2048;
}

void CustomAds::OnCreate() {
    if (instance && instance != this) {
        sky::Destroy(&GetObject());
        return;
    }
    instance = this;
    sky::Engine::Get().KeepAcrossLoads(&GetObject());
    // Replaces whatever address is held by now; a variable that is set but empty changes nothing.
    if (const char* env = std::getenv("SKYLIFT_HOUSE_ADS_URL"); env && *env) _JSONfileLink = env;
}

void CustomAds::OnFirstFrame() {
    if (instance != this) return;
    sky::Handle<CustomAds> self = this;
    sceneChangedToken_ = sky::Engine::Get().SubscribeSceneChanged(
        [self](const std::string& previous, const std::string& next) {
            if (CustomAds* c = self.Get()) c->ChangedActiveScene(previous, next);
        });
    StartRoutine(DownloadJsonFile());
}

void CustomAds::OnRemove() {
    if (sceneChangedToken_ && sky::Engine::Exists())
        sky::Engine::Get().UnsubscribeSceneChanged(sceneChangedToken_);
    sceneChangedToken_ = 0;
    if (instance == this) instance = nullptr;
}

bool CustomAds::HasAddress() {
    if (!_JSONfileLink.empty()) return true;
    if (!noAddressLogged_) {
        noAddressLogged_ = true;
        sky::LogInfo(
            "CustomAds: no house-ads address is set for this build (SKYLIFT_HOUSE_ADS_URL); no house ads are "
            "shown");
    }
    return false;
}

std::shared_ptr<sky::HttpRequest> CustomAds::RequestDocument() {
    if (!HasAddress()) return nullptr;
    return sky::HttpGet(_JSONfileLink, documentRequest);
}

// Each failure returns before jsonData is touched, so it stays empty or keeps the earlier
// document, and while it is empty the next LoadAdImage asks for it again.
void CustomAds::KeepDocument(const sky::HttpRequest& request) {
    if (request.IsNetworkError() || request.IsHttpError()) {
        sky::LogInfo("CustomAds: " + request.Error());
        return;
    }
    std::string error;
    std::optional<nlohmann::json> document = sky::ParseJson(request.Text(), &error);
    if (!document) {
        sky::LogInfo("CustomAds: the house-ads document cannot be read: " + error);
        return;
    }
    if (!document->is_object()) {
        sky::LogInfo("CustomAds: the house-ads document is not a JSON object");
        return;
    }
    // Stored before the call to ShowPanel, because the loads started there read it.
    jsonData = std::move(document);
    if (sky::Engine::Get().ActiveScene().Index() == kMenuSceneIndex) ShowPanel("after the download");
}

sky::Routine CustomAds::DownloadJsonFile() {
    std::shared_ptr<sky::HttpRequest> request = RequestDocument();
    if (!request) co_return;
    while (!request->Done()) co_await sky::NextFrame();
    KeepDocument(*request);
}

int CustomAds::EntryCount() const {
    if (!jsonData) return 0;
    const nlohmann::json* units = sky::JsonArrayMember(*jsonData, "adsUnits");
    return units ? int(std::min<size_t>(units->size(), INT32_MAX)) : 0;
}

// Without a document the previous index stays; an empty list yields no usable entry, which
// LoadAdImage catches by comparing the index with the list's size.
void CustomAds::PickRandomAds() {
    if (!jsonData) return;
    squareAdIndex = sky::Random::Global().Range(0, EntryCount());
}

void CustomAds::LoadAdImageFunc(sky::Handle<sky::Image> image) {
    StartRoutine(LoadAdImage(std::move(image)));
}

// However a load for the hidden panel ends, it is no longer under way, and a slot it did not
// fill makes its own pick when the panel shows.
struct CustomAds::PanelLoad {
    sky::Handle<CustomAds> ads;
    sky::Handle<sky::Image> image;
    bool active;
    bool filled = false;
    ~PanelLoad() {
        if (!active) return;
        // Matches the increment in ShowPanel. Sitting in a destructor, it covers every co_return
        // of LoadAdImage; a missed decrement would keep ShowPanel from starting new loads for the
        // panel.
        if (CustomAds* c = ads.Get()) --c->panelLoads_;
        if (filled) return;
        if (sky::Image* target = image.Get())
            if (IAMAD* slot = target->GetObject().GetComponent<IAMAD>()) slot->KeepNextEnabling(false);
    }
};

// Works in stages, each of which may end the load: get the document if it is missing, pick an
// entry, check its members, download the picture, then write picture and address to the slot. A
// load that ends early leaves the slot's picture and link as they were.
sky::Routine CustomAds::LoadAdImage(sky::Handle<sky::Image> image, bool forHiddenPanel) {
    PanelLoad panelLoad{this, image, forHiddenPanel};
    if (!jsonData) {
        if (std::shared_ptr<sky::HttpRequest> request = RequestDocument()) {
            while (!request->Done()) co_await sky::NextFrame();
            KeepDocument(*request);
        }
    }
    PickRandomAds();
    const int index = squareAdIndex;  // this load's own entry, whatever later picks choose
    if (!jsonData) co_return;

    const nlohmann::json* units = sky::JsonArrayMember(*jsonData, "adsUnits");
    if (!units || index < 0 || size_t(index) >= units->size()) {
        sky::LogInfo(
            "CustomAds: the house-ads document lists no house ad (\"adsUnits\" is missing, empty or not a "
            "list)");
        co_return;
    }
    const nlohmann::json& entry = (*units)[size_t(index)];
    const std::string* imgurl = sky::JsonStringMember(entry, "imgurl");
    const std::string* adurl = sky::JsonStringMember(entry, "adurl");
    if (!imgurl || !adurl) {
        sky::LogInfo("CustomAds: house ad " + std::to_string(index) +
                     " has no \"imgurl\" and \"adurl\" strings");
        co_return;
    }
    const std::string link = *adurl;  // the document stays, but keep this entry's own copy
    // KeepDocument may assign a new document while this routine is suspended, so entry, imgurl and
    // adurl, which point into the old one, are not used after the wait.
    std::shared_ptr<sky::HttpRequest> request = sky::HttpGet(*imgurl, pictureRequest);
    while (!request->Done()) co_await sky::NextFrame();
    if (request->IsNetworkError() || request->IsHttpError()) {
        sky::LogInfo("CustomAds: " + request->Error());
        co_return;
    }
    std::shared_ptr<const sky::Picture> decoded = request->DecodedPicture();
    if (!decoded) {
        sky::LogInfo("CustomAds: house ad " + std::to_string(index) + ": " + request->PictureError());
        co_return;
    }
    // Looked up only after the download, since the slot's scene may have closed during it.
    sky::Image* target = image.Get();
    IAMAD* slot = target ? target->GetObject().GetComponent<IAMAD>() : nullptr;
    if (!target || !slot) {
        sky::LogInfo(target ? "CustomAds: the house-ad image has no slot beside it"
                            : "CustomAds: the house-ad slot is gone");
        co_return;
    }
    slot->picture = sky::PictureSprite::Make(std::move(decoded));
    target->sprite = slot->picture->Name();
    target->color = sky::Color{1, 1, 1, 1};
    // Picture and address change with no suspension between them, so a tap cannot open another
    // entry's address.
    slot->myLink = link;
    target->SetEnabled(true);
    panelLoad.filled = true;
    if (!forHiddenPanel || sky::Engine::Get().ActiveScene().Index() != kMenuSceneIndex) co_return;
    // With two slots, the first picture in shows the panel; the second slot's enabling uses up its
    // keep flag without a new pick, because its own load is still under way, and that load later
    // finds the panel active.
    if (sky::Object* panel = Panel("with its first house ad"); panel && !panel->ActiveSelf())
        panel->SetActive(true);
}

sky::Object* CustomAds::Panel(const char* when) {
    MainMenuUiManager* menu = MainMenuUiManager::instance;
    sky::Object* panel = menu ? menu->AdsObject.Get() : nullptr;
    if (!panel)
        sky::LogInfo(std::string("CustomAds: no house-ads panel to show ") + when +
                     " (the main menu is not open)");
    return panel;
}

void CustomAds::ShowPanel(const char* when) {
    sky::Object* panel = Panel(when);
    if (!panel || panel->ActiveSelf()) return;
    const std::vector<IAMAD*> slots = panel->GetComponentsInChildren<IAMAD>(true);
    // "OUR OTHER GAMES" with nothing under it is no ad: the panel waits for a picture.
    if (std::any_of(slots.begin(), slots.end(), [](const IAMAD* slot) { return slot->picture != nullptr; })) {
        panel->SetActive(true);
        return;
    }
    if (panelLoads_ > 0) return;  // its slots are being filled already
    for (IAMAD* slot : slots) {
        sky::Image* image =
            slot->_adImage ? slot->_adImage.Get() : slot->GetObject().GetComponent<sky::Image>();
        if (!image) continue;
        // Flag and count are set before the routine starts because PanelLoad undoes both when a
        // load fails, however early.
        slot->KeepNextEnabling(true);
        ++panelLoads_;
        StartRoutine(LoadAdImage(image, true));
    }
}

void CustomAds::ChangedActiveScene(const std::string&, const std::string&) {
    // A build without a house-ads address shows no empty panel.
    if (!HasAddress()) return;
    ShowPanel("on the scene change");
}

}  // namespace skylift

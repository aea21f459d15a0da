#pragma once
// House ads: our own pictures with click-through addresses, listed in a JSON document fetched
// over HTTP. Downloads and keeps the document, shows the main menu's house-ads panel when the
// document arrives and whenever the main menu opens, but only once a house ad is ready in it,
// and fills each slot (IAMAD) with a randomly chosen entry's picture and address.
//
//   {"adsUnits": [{"imgurl": "http://.../a.png", "adurl": "https://..."}, ...]}
//
// The document's address is the build's (CMake SKYLIFT_HOUSE_ADS_URL), unless the layout sets
// one or the environment variable SKYLIFT_HOUSE_ADS_URL names another; with none, one line
// says so in the log and the panel stays hidden. Everything here comes from outside, so every
// member's type is checked, and the HTTP client's limits hold (size caps, timeouts, http and
// https only, pictures of at most 2048 x 2048 checked from their header).
//
// A persistent singleton: the first one created survives scene loads; a later copy removes
// its own object. All its routines run on the main loop and never wait on the network.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "loop/Routine.h"
#include "net/Http.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class HttpRequest;
class Image;
}  // namespace sky

namespace skylift {

class CustomAds : public sky::Component {
public:
    static CustomAds* instance;

    /// Address of the house-ads document.
    std::string _JSONfileLink;
    /// The document once downloaded; it stays for the rest of the run.
    std::optional<nlohmann::json> jsonData;
    /// The entry chosen by the last pick.
    int32_t squareAdIndex = 0;

    /// Limits of the document and picture requests.
    sky::HttpOptions documentRequest;
    sky::HttpOptions pictureRequest;

    CustomAds();
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnRemove() override;

    sky::Routine DownloadJsonFile();
    void PickRandomAds();
    /// Fills one slot's image (and the slot beside it) with a random entry. A load for a panel
    /// that is still hidden shows the panel when the picture is in.
    sky::Routine LoadAdImage(sky::Handle<sky::Image> image, bool forHiddenPanel = false);
    /// Starts LoadAdImage as a routine of this (persistent) component.
    void LoadAdImageFunc(sky::Handle<sky::Image> image);
    void ChangedActiveScene(const std::string& previous, const std::string& next);

    /// The number of entries of the document ("adsUnits"; 0 when missing or not a list).
    int EntryCount() const;

private:
    /// A request for the document (null when there is no address).
    std::shared_ptr<sky::HttpRequest> RequestDocument();
    /// Keeps the document a finished request brought, or logs why there is none.
    void KeepDocument(const sky::HttpRequest& request);
    /// Shows the main menu's panel when one of its slots has a picture; otherwise fills its
    /// slots while it stays hidden, and the first picture that arrives shows it.
    void ShowPanel(const char* when);
    /// The main menu's panel, or null with the reason logged.
    sky::Object* Panel(const char* when);
    bool HasAddress();

    struct PanelLoad;

    int sceneChangedToken_ = 0;
    /// Loads under way for a hidden panel.
    int panelLoads_ = 0;
    bool noAddressLogged_ = false;
};

}  // namespace skylift

/*
 * Loads a catalogue of ads, from a folder or a web address, into checked creatives whose pictures
 * stay encoded until they are drawn. LoadCatalogue has a Reader fetch the JSON document, then
 * passes the entries of its three lists to ReadCreative, which checks the members and has the same
 * Reader bring in the pictures. A document that cannot be read fails the whole load, while a
 * faulty entry is logged and left out. Afterwards a CreativePicture decodes itself on demand
 * through Shown, keeps the result for one size, and drops it in Hide.
 */
#include "adsdk/AdsCatalogue.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "net/Http.h"
#include "net/ImageDecode.h"
#include "net/Json.h"

namespace sky::ads {
namespace {

// The caps bound what a catalogue can make the program hold: 256 KiB for the document, 4 MiB for
// one encoded picture.
constexpr size_t kMaxDocumentBytes = 256u << 10;
constexpr size_t kMaxPictureBytes = 4u << 20;
constexpr int kMaxPictureSide = 2048;
constexpr size_t kMaxTextBytes = 200;
constexpr std::chrono::milliseconds kFetchTimeout{20000};

// The test is case-sensitive, and whatever does not match is taken for a folder on disk.
bool IsAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// Keeps picture names below the catalogue's own place: "ads/one.png" passes, while "/one.png",
// "../one.png" and "ads//one.png" are refused. A colon, backslash, percent sign or space is
// refused too, so a name can hold neither a drive, a scheme nor an escape.
bool IsPlainRelativePath(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.front() == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.' || c == '/'))
            return false;
    return name.find("..") == std::string::npos && name.find("//") == std::string::npos;
}

// Reads a whole file, refusing one larger than the cap.
bool ReadFile(const std::string& path, size_t cap, std::string* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string data;
    char buffer[65536];
    // The last read usually comes up short and fails, yet leaves bytes in the buffer. The gcount
    // test lets that final piece in, and the next read, which gets nothing, ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.append(buffer, size_t(in.gcount()));
        // Checked after each piece, so an oversized file is given up at most one 64 KiB buffer
        // past the cap and *out stays untouched.
        if (data.size() > cap) {
            *error = path + " is larger than " + std::to_string(cap) + " bytes";
            return false;
        }
    }
    *out = std::move(data);
    return true;
}

// Blocks the calling thread until the answer is in or the wait runs out. *out is written only on
// success.
bool Fetch(const std::string& address, size_t cap, std::string* out, std::string* error) {
    HttpOptions options;
    options.maxBytes = cap;
    options.timeoutMs = long(kFetchTimeout.count());
    auto request = HttpGet(address, options);
    // Waits five seconds longer than the request's own timeout (25 s against 20 s), so a slow
    // server is normally reported by the request with its own error, and this wait is the last
    // resort.
    if (!request->WaitFor(kFetchTimeout + std::chrono::seconds(5))) {
        request->Abort();
        *error = address + ": no answer";
        return false;
    }
    if (request->IsNetworkError() || request->IsHttpError()) {
        *error = address + ": " + request->Error();
        return false;
    }
    *out = request->Text();
    return true;
}

// Hides whether the catalogue lies on disk or on the web. The source decides once, in the
// constructor, and pictures are then looked up relative to the same base as the document.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)), remote_(IsAddress(source_)) {
        // A web source names the document itself, so its base is everything up to and including
        // the last slash. A disk source names the folder, and Document adds the file name.
        base_ = remote_ ? source_.substr(0, source_.rfind('/') + 1) : source_ + "/";
    }

    bool Document(std::string* text, std::string* error) {
        if (remote_) return Fetch(source_, kMaxDocumentBytes, text, error);
        return ReadFile(base_ + "catalogue.json", kMaxDocumentBytes, text, error);
    }

    std::shared_ptr<CreativePicture> Picture(const std::string& name, std::string* error) {
        // Must come before the name is joined to the base, since nothing later looks at the path.
        if (!IsPlainRelativePath(name)) {
            *error = "picture \"" + name.substr(0, 80) + "\" is not a plain relative name";
            return nullptr;
        }
        std::string bytes;
        bool ok = remote_ ? Fetch(base_ + name, kMaxPictureBytes, &bytes, error)
                          : ReadFile(base_ + name, kMaxPictureBytes, &bytes, error);
        if (!ok) return nullptr;
        // Decoded once to check it, and then kept as it came until it is shown.
        std::string why;
        // The header gives the picture's full width and height, which layout needs before anything
        // is decoded for the screen.
        PictureHeader header;
        if (!CheckPicture(bytes, kMaxPictureSide, &why) || !ReadPictureHeader(bytes, &header, &why)) {
            *error = name + ": " + why;
            return nullptr;
        }
        // The bytes live as long as the catalogue entry does, so spare capacity left from reading
        // is given back first.
        bytes.shrink_to_fit();
        return std::make_shared<CreativePicture>(std::move(bytes), header.width, header.height);
    }

private:
    std::string source_, base_;
    bool remote_;
};

// Takes exactly "#rrggbb" in either letter case and leaves *out alone on failure. "#ff8000"
// becomes 255, 128 and 0, so red 1, green about 0.502 and blue 0, with alpha 1.
bool ReadColor(const std::string& s, Color* out) {
    if (s.size() != 7 || s[0] != '#') return false;
    auto hex = [&](size_t i) -> int {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = s[k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            // Valid pairs give 0 to 255, so -1 cannot be mistaken for a colour value.
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    };
    int r = hex(1), g = hex(3), b = hex(5);
    if (r < 0 || g < 0 || b < 0) return false;
    *out = Color{float(r) / 255, float(g) / 255, float(b) / 255, 1};
    return true;
}

// One creative; null with a reason when a member is missing or of the wrong type.
std::shared_ptr<const Creative> ReadCreative(const nlohmann::json& entry, const char* pictureMember,
                                             Reader& reader, std::string* error) {
    if (!entry.is_object()) {
        *error = "an entry is not an object";
        return nullptr;
    }
    auto creative = std::make_shared<Creative>();
    for (auto [member, field] : {std::pair{"headline", &creative->headline},
                                 {"text", &creative->text},
                                 {"action", &creative->action},
                                 {"address", &creative->address}}) {
        // These four texts are optional: a missing one keeps the creative's default, but one that
        // is present must be valid or the entry is refused.
        if (!entry.contains(member)) continue;
        const std::string* s = JsonStringMember(entry, member);
        // The limit counts bytes, not characters, so text outside ASCII reaches it sooner.
        if (!s || s->size() > kMaxTextBytes) {
            *error = std::string("\"") + member + "\" is not a string of at most " +
                     std::to_string(kMaxTextBytes) + " bytes";
            return nullptr;
        }
        *field = *s;
    }
    if (entry.contains("color")) {
        const std::string* s = JsonStringMember(entry, "color");
        if (!s || !ReadColor(*s, &creative->color)) {
            *error = "\"color\" is not a colour \"#rrggbb\"";
            return nullptr;
        }
    }
    std::vector<std::string> names;
    // Only videos name their pictures in a "frames" list and need a duration. The other kinds have
    // a single picture under the member given by the caller.
    if (std::string(pictureMember) == "frames") {
        const nlohmann::json* frames = JsonArrayMember(entry, "frames");
        if (!frames || frames->empty() || frames->size() > 8) {
            *error = "\"frames\" is not a list of 1 to 8 pictures";
            return nullptr;
        }
        for (const auto& f : *frames) {
            if (!f.is_string()) {
                *error = "a frame is not a string";
                return nullptr;
            }
            names.push_back(f.get<std::string>());
        }
        std::optional<double> seconds = JsonNumberMember(entry, "seconds");
        // Written as a negated range so that a value that compares false with everything, such as
        // NaN, would be refused as well.
        if (!seconds || !(*seconds >= 1 && *seconds <= 60)) {
            *error = "\"seconds\" is not a number from 1 to 60";
            return nullptr;
        }
        creative->seconds = float(*seconds);
    } else {
        const std::string* name = JsonStringMember(entry, pictureMember);
        if (!name) {
            *error = std::string("\"") + pictureMember + "\" is not a string";
            return nullptr;
        }
        names.push_back(*name);
    }
    // One picture that cannot be had drops the creative as a whole, so a finished creative has at
    // least one picture and a video keeps its frames complete and in order.
    for (const std::string& name : names) {
        auto sprite = reader.Picture(name, error);
        if (!sprite) return nullptr;
        creative->pictures.push_back(std::move(sprite));
    }
    return creative;
}

}  // namespace

// Returns the picture decoded for the wanted size, or null when decoding fails. One size is kept
// at a time: asking for another replaces it, so a returned pointer should not be held past the
// next call to Shown or Hide.
const PictureSprite* CreativePicture::Shown(int width, int height) const {
    // Never asks for more than the picture has: a 512-pixel-wide picture wanted at 800 is decoded
    // for 512. The clamped size is also the cache key, so requests for 800 and then 900 share one
    // decode.
    width = std::clamp(width, 1, width_);
    height = std::clamp(height, 1, height_);
    if (shown_ && shownWidth_ == width && shownHeight_ == height) return shown_.get();
    if (failed_) return nullptr;
    std::string why;
    std::shared_ptr<const sky::Picture> pixels =
        DecodePictureToFit(bytes_, kMaxPictureSide, width, height, &why);
    if (!pixels) {
        // Checked when the catalogue was read: this is a decoder that ran out of memory, say.
        LogWarning("ad picture cannot be decoded: " + why);
        // Stays set, even through Hide, so a picture drawn each frame does not try again and log
        // again each frame.
        failed_ = true;
        shown_.reset();
        return nullptr;
    }
    shown_ = PictureSprite::Make(std::move(pixels));
    shownWidth_ = width;
    shownHeight_ = height;
    return shown_.get();
}

// Frees the decoded pixels but keeps the encoded bytes, so a later Shown can decode them again.
void CreativePicture::Hide() const {
    shown_.reset();
    shownWidth_ = shownHeight_ = 0;
}

// Null, with *error set, means the document itself was unusable. A catalogue whose lists are empty
// is still a success, so callers must allow for having nothing to serve. Pictures are fetched one
// after another within this call, which can take long for a web source.
std::shared_ptr<const Catalogue> LoadCatalogue(const std::string& folderOrAddress, std::string* error) {
    Reader reader(folderOrAddress);
    std::string text;
    if (!reader.Document(&text, error)) return nullptr;
    std::string why;
    std::optional<nlohmann::json> doc = ParseJson(text, &why);
    if (!doc || !doc->is_object()) {
        *error = "the ad catalogue is not a JSON object" + (why.empty() ? "" : ": " + why);
        return nullptr;
    }
    auto catalogue = std::make_shared<Catalogue>();
    const std::pair<const char*, const char*> kinds[] = {
        {"banners", "icon"}, {"interstitials", "picture"}, {"videos", "frames"}};
    for (auto [kind, pictureMember] : kinds) {
        // Compares pointers, not text. That works because kind is copied from this same array.
        auto& list = kind == kinds[0].first   ? catalogue->banners
                     : kind == kinds[1].first ? catalogue->interstitials
                                              : catalogue->videos;
        // A list that is absent is simply empty, without a warning, unlike one of the wrong type.
        if (!doc->contains(kind)) continue;
        const nlohmann::json* entries = JsonArrayMember(*doc, kind);
        if (!entries) {
            LogWarning(std::string("ad catalogue: \"") + kind + "\" is not a list; none served");
            continue;
        }
        size_t index = 0;
        for (const auto& entry : *entries) {
            // The index also counts entries left out, so at most the first 32 are looked at, and
            // the logged number is the entry's place in the document.
            if (index >= 32) break;
            std::string problem;
            if (auto creative = ReadCreative(entry, pictureMember, reader, &problem))
                list.push_back(std::move(creative));
            else
                LogWarning("ad catalogue: " + std::string(kind) + "[" + std::to_string(index) +
                           "] left out: " + problem);
            ++index;
        }
    }
    return catalogue;
}

}  // namespace sky::ads

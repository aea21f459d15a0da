// Everything shipped in assets/ loads cleanly and fits together: every scene (run for a
// second), every template and level (built, and every level started in the game scene) and
// every text, with no warning or error in the log; every clip, sprite, sky, template and text
// that a field names exists; every button and toggle does something; every text on screen
// can be drawn with the game's font. The check walks the folder, so new content is covered
// as it arrives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "data/DataError.h"
#include "data/SceneFile.h"
#include "flow/LevelManager.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "reflect/Reflect.h"
#include "render/RenderSettings.h"
#include "render/WorldText.h"
#include "store/SettingsStore.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiPainter.h"
#include "ui/UiSystem.h"

namespace fs = std::filesystem;

namespace {

// The game's font holds printable ASCII and Latin-1; anything else would show as a box.
std::string Undrawable(const std::string& text) {
    // Reads one character per pass and returns at the first problem, so an empty result means that
    // the whole text can be drawn; empty text passes. The positions in the messages count bytes,
    // not characters.
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t length = 1;
        // The lead byte tells the length and gives the top bits. For the bytes C3 A9, C3 leaves 3
        // and a length of 2, and the loop below makes 3 * 64 + 41 = 233, an e with an acute
        // accent, which Latin-1 has. A continuation byte (80 to BF) in this place fits no case and
        // is reported as broken.
        if (c < 0x80)
            cp = c;
        else if ((c & 0xe0) == 0xc0)
            cp = c & 0x1f, length = 2;
        else if ((c & 0xf0) == 0xe0)
            cp = c & 0x0f, length = 3;
        else if ((c & 0xf8) == 0xf0)
            cp = c & 0x07, length = 4;
        else
            return "a broken UTF-8 byte at " + std::to_string(i);
        // Has to come before the loop below, which would otherwise read past the end of a text
        // that stops in the middle of a character.
        if (i + length > text.size()) return "a cut-off UTF-8 character at " + std::to_string(i);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return "a broken UTF-8 character at " + std::to_string(i);
            cp = cp << 6 | (next & 0x3f);
        }
        // Line breaks and tabs count as drawable although they have no glyph. The gap from 127 to
        // 159 holds control characters, and everything above 255, such as the euro sign (8364), is
        // refused.
        const bool drawable =
            cp == '\n' || cp == '\r' || cp == '\t' || (cp >= 32 && cp <= 126) || (cp >= 160 && cp <= 255);
        if (!drawable)
            return "character U+" + std::to_string(cp) + " at " + std::to_string(i) +
                   ", which the font lacks";
        i += length;
    }
    return "";
}

// Climbs from the object to its root and puts each parent's name in front, giving
// "Root/Panel/Label" for a label two levels down. It serves to point out the object in failure
// messages.
std::string PathOf(const sky::Object& o) {
    std::string path = o.Name();
    for (const sky::Transform* t = o.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetObject().Name() + "/" + path;
    return path;
}

class ShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/skylift_content_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(sky::SettingsStore::Get().Open(dataDir));
        sky::ResetSky();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        sky::AddUi(*engine);
        sky::AddAudio(*engine, true);
    }
    void TearDown() override {
        // The engine goes first, so that whatever its objects do while being destroyed still finds
        // the settings store open; the folder is removed once nothing uses it.
        engine.reset();
        sky::SettingsStore::Get().Close();
        fs::remove_all(dataDir);
    }

    // Why a name of a kind resolves to nothing ("" when it resolves).
    std::string Missing(const std::string& kind, const std::string& name) {
        if (kind == "clip") return sky::AudioClip::Exists(name) ? "" : "no such clip";
        if (kind == "sprite") return sky::SpriteExists(name) ? "" : "no such sprite";
        if (kind == "sky") return sky::FindSkyLook(name) ? "" : "no such sky";
        if (kind == "text")
            return fs::is_regular_file(engine->AssetPath("text", name, ".txt")) ? "" : "no such text";
        if (kind == "template") {
            // Levels are templates in a folder of their own and load through the same call, so a
            // name found in either folder will do.
            if (!fs::is_regular_file(engine->AssetPath("templates", name, ".json")) &&
                !fs::is_regular_file(engine->AssetPath("levels", name, ".json")))
                return "no such template";
            // A file that exists may still fail to load. The exception is turned into a reason
            // here, so that the caller can report the field and go on to the next one.
            try {
                engine->LoadTemplate(name);
            } catch (const sky::DataError& e) {
                return std::string("a broken template: ") + e.what();
            }
            return "";
        }
        // A field marked with a kind that this function does not know fails the test, so a new
        // kind has to be added above before its names count as checked.
        return "a name of an unknown kind \"" + kind + "\"";
    }

    // Every component of one object: the names its fields hold, its controls, its texts. A
    // template built alone may leave its controls to the instance to bind (the game scene's
    // HUD binds the helicopter's buttons), so controls are checked where the template is used.
    void CheckObject(const sky::Object& o, const std::string& where, bool controls = true) {
        for (const auto& c : o.Components()) {
            const std::string at = where + ": " + PathOf(o) + " " + (c->Type() ? c->Type()->name : "?");
            for (const sky::TypeInfo* t = c->Type(); t; t = t->base)
                for (const sky::FieldInfo& f : t->fields) {
                    if (f.names.empty() || !f.texts) continue;
                    for (const std::string& name : f.texts(*c)) {
                        if (name.empty()) continue;  // unset
                        const std::string why = Missing(f.names, name);
                        if (!why.empty())
                            ADD_FAILURE() << at << "." << f.name << " names \"" << name << "\": " << why;
                    }
                }
            if (auto* b = dynamic_cast<const sky::Button*>(c.get()); b && controls)
                if (b->onClick.Size() + b->onPress.Size() + b->onRelease.Size() == 0)
                    ADD_FAILURE() << at << ": a button that does nothing";
            if (auto* t = dynamic_cast<const sky::Toggle*>(c.get());
                t && controls && t->onValueChanged.Size() == 0)
                ADD_FAILURE() << at << ": a toggle that does nothing";
            std::string text;
            if (auto* t = dynamic_cast<const sky::Text*>(c.get())) text = t->text;
            if (auto* t = dynamic_cast<const sky::WorldText*>(c.get())) text = t->text;
            if (const std::string why = Undrawable(text); !why.empty())
                ADD_FAILURE() << at << " shows \"" << text << "\" with " << why;
        }
    }
    void CheckTree(const sky::Object& o, const std::string& where, bool controls = true) {
        CheckObject(o, where, controls);
        for (const auto& child : o.Children()) CheckTree(*child, where, controls);
    }
    // The running scene, inactive objects and the objects kept across loads included.
    void CheckScene(const std::string& where) {
        engine->ActiveScene().ForEachObject([&](sky::Object& o) { CheckObject(o, where); }, true);
        for (const auto& root : engine->KeptRoots()) CheckTree(*root, where);
    }
    void Run(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) engine->RunFrame(1.0 / 60);
    }

    std::string dataDir;
    std::unique_ptr<sky::Engine> engine;
};

TEST_F(ShippedContent, EveryFileLoadsCleanlyAndEveryNameResolves) {
    sky::LogCapture log;
    std::vector<std::string> scenes, levels;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SKY_ASSET_DIR)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& path = entry.path();
        // The content folder (scenes, templates, ...) and the name inside it, sub-folders
        // included ("helicopters/Bell407").
        const fs::path relative = fs::relative(path, SKY_ASSET_DIR);
        const std::string folder = relative.begin()->string();
        const std::string name =
            fs::relative(path, fs::path(SKY_ASSET_DIR) / folder).replace_extension().generic_string();
        const std::string ext = path.extension().string();
        SCOPED_TRACE(path.string());
        ++files;
        if (ext == ".json") {
            std::ifstream in(path);
            nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
            EXPECT_FALSE(doc.is_discarded()) << "not JSON";
            if (folder == "scenes") {
                scenes.push_back(name);
            } else if (folder == "templates" || folder == "levels") {
                if (folder == "levels") levels.push_back(name);
                try {
                    CheckTree(*engine->LoadTemplate(name).Build(*engine), folder + "/" + name,
                              folder == "levels");
                } catch (const sky::DataError& e) {
                    ADD_FAILURE() << "does not build: " << e.what();
                }
            }
        } else if (ext == ".txt" && folder == "text") {
            const std::string text = engine->LoadText(name);
            EXPECT_FALSE(text.empty()) << "an empty text";
            EXPECT_EQ(Undrawable(text), "");
        } else if (ext == ".wav") {
            EXPECT_NE(sky::AudioClip::FromWavFile(path.string(), name), nullptr);
        }
    }
    EXPECT_GT(files, 5u);
    ASSERT_TRUE(std::find(scenes.begin(), scenes.end(), "Game") != scenes.end());

    // The menu first, as the app opens it; each scene runs for a second.
    std::stable_partition(scenes.begin(), scenes.end(), [](const std::string& s) { return s == "MainMenu"; });
    for (const std::string& scene : scenes) {
        SCOPED_TRACE("scene " + scene);
        engine->LoadSceneNow(scene);
        Run(1);
        CheckScene(scene);
    }

    // Every level, started in the game scene and run past its objective dialog.
    engine->LoadSceneNow("Game");
    const std::vector<std::string> list = engine->FindComponent<skylift::LevelManager>()->_levelPrefabs;
    for (const std::string& level : levels) {
        SCOPED_TRACE("level " + level);
        const auto at = std::find(list.begin(), list.end(), level);
        if (at == list.end()) {
            ADD_FAILURE() << "a level file that the level list does not name";
            continue;
        }
        engine->LoadSceneNow("Game");
        Run(0.1f);
        engine->FindComponent<skylift::LevelManager>()->StartLevel(int(at - list.begin()));
        Run(0.1f);
        sky::SetTimeScale(1);
        Run(1);
        CheckScene("Game with " + level);
    }

    for (const sky::LogEntry& e : log.Entries())
        if (e.level == sky::LogLevel::Warning || e.level == sky::LogLevel::Error)
            ADD_FAILURE() << sky::LogLevelName(e.level) << " in the log: " << e.text;
}

}  // namespace

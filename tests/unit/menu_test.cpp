// The main menu: what its start takes from the settings store, its toggles, the hangar return
// flag, the play button, the Back key, the stage's display models (the flown one when the menu
// opens), the more-games link, coins won in the game and the published instance; first on a
// small fixture menu, then on the shipped one.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/SceneFile.h"
#include "flow/GameData.h"
#include "menu_fixture.h"
#include "physics/Rigidbody.h"
#include "system/OpenAddress.h"

using namespace sky;
using namespace skylift;
using skylift::test::kShippedAssets;

namespace {

// Every test gets a fresh store and engine, but the cases looped over inside a test share them.
// That is why such loops set or delete each key they depend on before opening the menu again.
class Menu : public skylift::test::MenuFixture {
protected:
    Menu() : MenuFixture(SKY_TEST_SCENES "/menu_assets") {}
};

// One engine opens the menu four times with a different total, so each opening must read the store
// again and not keep the number of the case before.
TEST_F(Menu, StartClearsTheLevelToResumeAndShowsTheStoredCoins) {
    struct Case {
        std::optional<int> coins;  // nullopt: a fresh store
        const char* shown;
    };
    for (Case c : {Case{std::nullopt, "0"}, Case{42, "42"}, Case{-7, "-7"}, Case{1234567, "1234567"}}) {
        SCOPED_TRACE(c.shown);
        if (c.coins)
            store().SetInt("Coins", *c.coins);
        else
            store().DeleteKey("Coins");
        // A level other than 0 is planted, so that the 0 read afterwards shows that the start
        // wrote it.
        store().SetInt("lastPlayedLevel", 5);
        // Puts the state before the start on disk. In the first case "Coins" is then missing
        // there, and the 0 found later can only come from the menu's own flush.
        store().Flush();
        Open();
        EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0);
        ASSERT_NE(GameData::instance, nullptr);
        EXPECT_EQ(GameData::instance->totalCoins, c.coins.value_or(0));
        EXPECT_EQ(TextOf("CoinsA"), c.shown);
        EXPECT_EQ(TextOf("CoinsB"), c.shown);
        EXPECT_EQ(OnDisk("Coins"), c.coins.value_or(0)) << "the total is written with a flush, 0 included";
    }
}

// A stored 1 switches a toggle on and the other values tried, 0 and 2, switch it off. A missing
// key leaves the layout's state, so the same absent value gives sound on and controls off.
TEST_F(Menu, TogglesFollowTheirKeysOnlyWhenPresent) {
    // The layout has the sound toggle on and the controls toggle off.
    struct Case {
        std::optional<int> value;
        bool soundOn, controlsOn;
    };
    for (Case c : {Case{std::nullopt, true, false}, Case{1, true, true}, Case{0, false, false},
                   Case{2, false, false}}) {
        SCOPED_TRACE(c.value ? std::to_string(*c.value) : "absent");
        for (const char* key : {"Sounds", "LeftHandMode"}) {
            if (c.value)
                store().SetInt(key, *c.value);
            else
                store().DeleteKey(key);
        }
        Open();
        EXPECT_EQ(IsOn("SoundToggle"), c.soundOn);
        EXPECT_EQ(IsOn("ControlsToggle"), c.controlsOn);
        for (const char* key : {"Sounds", "LeftHandMode"}) {
            // Setting a toggle from its key must not count as a tap: a write here would turn
            // "never chosen" into a stored choice.
            EXPECT_EQ(store().HasKey(key), c.value.has_value()) << key << ": starting writes no setting";
            if (c.value) {
                EXPECT_EQ(store().GetInt(key), *c.value) << key;
            }
        }
    }
}

TEST_F(Menu, TappingTheTogglesWritesTheirKeysWithAFlush) {
    Open();
    struct Step {
        const char* toggle;
        const char* key;
        // The value expected after the tap. The steps run on one open menu, so each tap flips what
        // the one before left: sound goes from on to 0, then back to 1.
        int written;
    };
    // The sound toggle starts on (muted), the controls toggle off.
    for (Step s : {Step{"SoundToggle", "Sounds", 0}, Step{"SoundToggle", "Sounds", 1},
                   Step{"ControlsToggle", "LeftHandMode", 1}, Step{"ControlsToggle", "LeftHandMode", 0}}) {
        SCOPED_TRACE(std::string(s.toggle) + " -> " + std::to_string(s.written));
        Tap(s.toggle);
        EXPECT_EQ(IsOn(s.toggle), s.written == 1);
        EXPECT_EQ(store().GetInt(s.key), s.written);
        // Read through a second store, so a value that was only set in memory would not pass.
        EXPECT_EQ(OnDisk(s.key), s.written);
    }
}

TEST_F(Menu, TheHangarFlagOpensTheStoreViewOnce) {
    store().SetInt("Store", 1);
    // The flag has to be on disk first; otherwise its absence there after the start would prove
    // nothing about the deletion.
    store().Flush();
    Open();
    // The store view replaces the main view and its camera, so all three have to switch together,
    // and back again below.
    EXPECT_TRUE(Shown("StoreView"));
    EXPECT_FALSE(Shown("General"));
    EXPECT_FALSE(Shown("StageCamera"));
    EXPECT_FALSE(store().HasKey("Store"));
    EXPECT_EQ(OnDisk("Store"), std::nullopt) << "the deletion is flushed";

    menu().OnClickStoreSelectButton();
    EXPECT_FALSE(Shown("StoreView"));
    EXPECT_TRUE(Shown("General"));
    EXPECT_TRUE(Shown("StageCamera"));

    // Opens in the same engine with the same store: only the deleted key makes the difference.
    Open();
    EXPECT_FALSE(Shown("StoreView")) << "the next opening shows the main view";
    EXPECT_TRUE(Shown("General"));
}

TEST_F(Menu, PlayLoadsTheGameSceneAndTheCoinTotalGoesAlong) {
    store().SetInt("Coins", 9);
    Open();
    // Kept to compare the object itself, since a new GameData with the same total would pass a
    // check on coins alone.
    GameData* data = GameData::instance;
    // Tap runs two frames and the click comes in the second, by the end of which the game scene
    // has to be active.
    Tap("PlayButton");
    EXPECT_EQ(engine->ActiveScene().Name(), "Game");
    EXPECT_NE(Obj("FixtureGameRoot"), nullptr);
    EXPECT_EQ(GameData::instance, data) << "the menu's GameData survives; the game scene's copy goes";
    EXPECT_EQ(GameData::instance->totalCoins, 9);
    EXPECT_EQ(MainMenuUiManager::instance, nullptr) << "the menu left with its scene";
}

TEST_F(Menu, BackKeyAsksToCloseTheApp) {
    Open();
    LogCapture log;
    // Idle frames first, to show that the request comes from the key and not from opening the
    // menu.
    Frames(3);
    EXPECT_FALSE(store().HasKey("AppClose"));
    EXPECT_FALSE(menu().quitRequested);
    engine->GetInput().QueueKey(Key::Escape, true);
    Frames(1);
    EXPECT_TRUE(menu().quitRequested);
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_FALSE(store().HasKey("AppClose")) << "the request does not outlive the run";
    // The release and the frames after it must not ask again, which the count of log lines below
    // checks.
    engine->GetInput().QueueKey(Key::Escape, false);
    Frames(2);
    size_t requests = 0;
    for (const auto& e : log.Entries()) requests += e.text == "MainMenuUiManager: quit requested";
    EXPECT_EQ(requests, 1u) << "one request per press";
}

// The cases follow one another on one open menu, so each starts from what the last one showed.
// "Nowhere" hides everything, and "Atlas" then has to come back from hidden.
TEST_F(Menu, StageShowsOnlyTheNamedModel) {
    Open();
    struct Case {
        const char* name;
        bool bell, kestrel, atlas;
    };
    // The layout shows Bell 407 and Atlas; the model already shown stays, every other one goes.
    for (Case c : {Case{"Bell 407", true, false, false}, Case{"Kestrel", false, true, false},
                   Case{"Nowhere", false, false, false}, Case{"Atlas", false, false, true}}) {
        SCOPED_TRACE(c.name);
        menu().UpdateMainMenuHelicopters(c.name);
        EXPECT_EQ(Shown("Bell 407"), c.bell);
        EXPECT_EQ(Shown("Kestrel"), c.kestrel);
        EXPECT_EQ(Shown("Atlas"), c.atlas);
    }
}

// Each case opens the menu anew and so starts from the layout. Unlike a direct call with an
// unknown name, which hides every model, a stored "Sea King" leaves Bell 407 and Atlas as they
// are.
TEST_F(Menu, StageShowsTheFlownHelicopterWhenTheMenuOpens) {
    struct Case {
        std::optional<std::string> selected;  // nullopt: nothing chosen yet
        bool bell, kestrel, atlas;
    };
    // The layout shows Bell 407 and Atlas; a selection that names no model leaves the layout.
    for (Case c : {Case{std::nullopt, true, false, true}, Case{"Kestrel", false, true, false},
                   Case{"Atlas", false, false, true}, Case{"Sea King", true, false, true}}) {
        SCOPED_TRACE(c.selected.value_or("nothing"));
        if (c.selected)
            store().SetString("SelectedHelicopter", *c.selected);
        else
            store().DeleteKey("SelectedHelicopter");
        Open();
        EXPECT_EQ(Shown("Bell 407"), c.bell);
        EXPECT_EQ(Shown("Kestrel"), c.kestrel);
        EXPECT_EQ(Shown("Atlas"), c.atlas);
        EXPECT_EQ(store().HasKey("SelectedHelicopter"), c.selected.has_value())
            << "the menu writes no selection";
    }
}

TEST_F(Menu, MoreGamesOpensThePublisherPageThroughTheSafeOpener) {
    std::vector<std::string> opened;
    bool handlerWorks = true;
    // The handler stands in for the system's opener and holds references to this test's locals, so
    // it has to be taken off again before the test ends.
    SetAddressHandler([&](const std::string& address) {
        opened.push_back(address);
        return handlerWorks;
    });
    struct Case {
        const char* account;
        const char* marketPage;  // what market: opens on this build ("" nowhere)
        bool handlerWorks;
        const char* opened;  // nullptr: nothing reaches the handler
        const char* logged;
    };
    // The three cases are an opening that works, one the handler turns down, and one refused
    // before it reaches the handler. In the last, the space becomes %20, & becomes %26, = becomes
    // %3D and the quotes %22, so the account stays a single value in the query.
    for (Case c : {Case{"Skylift", "https://example.org/publisher", true, "https://example.org/publisher",
                        "opened \"https://example.org/publisher\""},
                   Case{"Skylift", "https://example.org/publisher", false, "https://example.org/publisher",
                        "nothing on this system can open \"https://example.org/publisher\""},
                   // With no page for market:, the refusal names the address, its account encoded.
                   Case{"Sky lift&x=\"1\"", "", true, nullptr,
                        "refused to open the address \"market://search?q=pub:Sky%20lift%26x%3D%221%22\""}}) {
        SCOPED_TRACE(c.account);
        SetMarketAddress(c.marketPage);
        // The first two cases open the same page in quick succession, and the second must still
        // reach the handler.
        ResetAddressRateLimit();
        handlerWorks = c.handlerWorks;
        opened.clear();
        Open();
        // Set after Open, because every opening makes a new menu with the layout's values.
        menu().developerAccountUserName = c.account;
        LogCapture log;
        menu().OnClickTopGames();
        EXPECT_TRUE(log.Has("OPEN STORE ACCOUNT"));
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.opened && !opened.empty()) {
            EXPECT_EQ(opened[0], c.opened);
        }
        // Only an opening that the handler accepted is logged as information. The third case has a
        // working handler but expects nothing to reach it, so its line is a warning.
        EXPECT_TRUE(
            log.HasContaining(c.handlerWorks && c.opened ? LogLevel::Info : LogLevel::Warning, c.logged));
    }
    SetAddressHandler({});
    SetMarketAddress("");
}

TEST_F(Menu, ALayoutWithoutAnAccountNameTakesTheBuildsOne) {
    // A static shared by all menus: it has to be set before the menu starts and is cleared at the
    // end, so that later tests do not inherit it.
    MainMenuUiManager::buildAccountName = "BuildPublisher";
    Open();
    EXPECT_EQ(menu().developerAccountUserName, "BuildPublisher");
    MainMenuUiManager::buildAccountName.clear();
}

TEST_F(Menu, CoinsWonInTheGameShowWhenTheMenuLoadsBack) {
    store().SetInt("Coins", 4);
    Open();
    Tap("PlayButton");
    ASSERT_EQ(engine->ActiveScene().Name(), "Game");
    // Called while the game scene is active, with no menu to refresh: 4 stored and 3 won must make
    // 7 in the labels and on disk.
    GameData::AddCoins(3);  // a level's stars and a collectable star pay like this
    engine->LoadScene("MainMenu");
    Frames(2);
    EXPECT_EQ(TextOf("CoinsA"), "7");
    EXPECT_EQ(TextOf("CoinsB"), "7");
    EXPECT_EQ(OnDisk("Coins"), 7);
}

TEST_F(Menu, ASecondMenuLeavesTheInstanceAlone) {
    Open();
    MainMenuUiManager* first = MainMenuUiManager::instance;
    ASSERT_NE(first, nullptr);
    // The second one's start refreshes the coins through the published menu, whose labels
    // then show the new total.
    store().SetInt("Coins", 77);
    // Added from code, this menu has no labels bound to it, so the 77 in "CoinsA" must have come
    // through the first one.
    engine->CreateObject("SecondMenu")->AddComponent<MainMenuUiManager>();
    Frames(2);
    EXPECT_EQ(MainMenuUiManager::instance, first);
    EXPECT_NE(Obj("SecondMenu"), nullptr) << "the second one is not removed";
    EXPECT_EQ(TextOf("CoinsA"), "77");

    // A new opening of the menu publishes the new scene's menu.
    Open();
    EXPECT_NE(MainMenuUiManager::instance, nullptr);
    // Checked by the object it sits on, as the earlier menu is gone with its scene and its pointer
    // is no longer of use.
    EXPECT_EQ(&MainMenuUiManager::instance->GetObject(), Obj("Menu"));
}

// The shipped menu: its layout binds the controls to the menu and names the stage's models
// after the helicopters the game flies.
class ShippedMenu : public Menu {
protected:
    // The base opens the store and starts an engine on the fixture assets; StartEngine then
    // replaces that engine with one on the shipped assets and leaves the store open.
    void SetUp() override {
        Menu::SetUp();
        StartEngine(kShippedAssets);
    }
};

TEST_F(ShippedMenu, TheHangarFlagOpensTheStoreWithTheCoins) {
    store().SetInt("Coins", 315);
    store().SetInt("Store", 1);
    // Starts before the menu opens, so that warnings and errors from loading the shipped layout
    // count as well.
    LogCapture log;
    Open();
    Frames(2);
    ASSERT_NE(MainMenuUiManager::instance, nullptr);
    // Labels and views are reached through the menu's own references and not by name, which also
    // shows that the layout has bound them.
    const MainMenuUiManager& m = menu();
    ASSERT_GE(m.totalCoinsTexts.size(), 2u) << "the main view and the store both show the total";
    for (const auto& label : m.totalCoinsTexts) EXPECT_EQ(label->text, "315");
    EXPECT_FALSE(store().HasKey("Store"));
    EXPECT_TRUE(m.storeObject->ActiveInHierarchy());
    EXPECT_FALSE(m.generalCanvas->ActiveInHierarchy());
    EXPECT_FALSE(m.generalCanvasCamera->ActiveInHierarchy());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(ShippedMenu, StageModelsAreTheFlownHelicoptersWithTheDefaultShown) {
    Open();
    // The flown helicopter's models: the children of the built template that carry a hull.
    std::unique_ptr<Object> heli = engine->LoadTemplate("Helicopter").Build(*engine);
    std::vector<std::string> flown;
    // The search includes inactive children, so a model that the template keeps hidden is still
    // counted.
    for (const auto& child : heli->Children())
        if (child->GetComponentInChildren<Rigidbody>(true)) flown.push_back(child->Name());
    std::vector<std::string> staged, shown;
    for (const auto& model : menu().mainMenuHelicopters) {
        ASSERT_NE(model.Get(), nullptr);
        staged.push_back(model->Name());
        if (model->ActiveInHierarchy()) shown.push_back(model->Name());
    }
    // Keeps the comparison below from passing on two empty lists. That comparison covers the order
    // of the names too.
    EXPECT_GE(staged.size(), 4u);
    EXPECT_EQ(staged, flown);
    // The fresh store holds no selection, so this is the layout's own choice.
    EXPECT_EQ(shown, std::vector<std::string>{"Bell 407"});
}

TEST_F(ShippedMenu, ControlsAreBoundToTheMenu) {
    Open();
    MainMenuUiManager& m = menu();
    // The states are read first, so the test holds whichever way the layout sets the toggles: one
    // that was on must write 0, one that was off 1.
    const bool soundWasOn = m.soundToggle->IsOn();
    const bool controlsWereOn = m.controlsToggle->IsOn();
    // Tap needs a widget name, which is taken from the bound toggle, so a renamed widget does not
    // break the test.
    Tap(m.soundToggle->GetObject().Name());
    EXPECT_EQ(OnDisk("Sounds"), soundWasOn ? 0 : 1);
    Tap(m.controlsToggle->GetObject().Name());
    EXPECT_EQ(OnDisk("LeftHandMode"), controlsWereOn ? 0 : 1);

    Tap("PlayButton");
    EXPECT_EQ(engine->ActiveScene().Name(), "Game");
    EXPECT_NE(engine->Find("GameController"), nullptr);
}

}  // namespace

// Model selection by the stored helicopter name and the model's collider shapes on the root.

#include <string>

#include "heli_fixture.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"

using namespace skylift;
using namespace skylift::test;

namespace {

// Stores a helicopter name in the settings, loads the scene and checks which child model of the
// root ends up active and what the controller took from it. The name goes into the store before
// Load(), since the choice is read back from the loaded scene. One test compares the choice, the
// rotors, the stored name and the log; the other compares the collider shapes on the root with
// those expected for one model.
class ModelSelection : public HeliFixture {};

struct SelectionCase {
    const char* stored;
    const char* shown;
    const char* storedAfter;
    bool warns;
    bool tailRotor;
};

TEST_F(ModelSelection, StoredNamePicksTheModel) {
    // An empty name becomes "Bell 407" in the store without a warning. An unknown one, "Sea King",
    // also flies the Bell 407 but stays stored, and a warning tells of the swap.
    const SelectionCase cases[] = {
        {"", "Bell 407", "Bell 407", false, true},
        {"Hornet", "Hornet", "Hornet", false, false},
        {"Sea King", "Bell 407", "Sea King", true, true},
    };
    for (const SelectionCase& c : cases) {
        sky::SettingsStore::Get().SetString("SelectedHelicopter", c.stored);
        sky::LogCapture log;
        Load();
        Frame();
        EXPECT_EQ(sky::SettingsStore::Get().GetString("SelectedHelicopter"), c.storedAfter) << c.stored;
        // The model not shown has to be inactive, or two hulls would be active at once.
        const std::string other = std::string(c.shown) == "Bell 407" ? "Hornet" : "Bell 407";
        sky::Object* root = Find("Helicopter");
        EXPECT_TRUE(root->GetTransform().Find(c.shown)->GetObject().ActiveSelf()) << c.stored;
        EXPECT_FALSE(root->GetTransform().Find(other)->GetObject().ActiveSelf()) << c.stored;
        HelicopterController* h = Heli();
        // Asserted because the next line dereferences it.
        ASSERT_TRUE(h->_RotRb) << c.stored;
        EXPECT_EQ(h->_RotRb->GetObject().Parent()->Name(), c.shown);
        EXPECT_TRUE(h->MainRotorController) << c.stored;
        EXPECT_EQ(bool(h->SubRotorController), c.tailRotor) << c.stored;
        EXPECT_EQ(log.HasContaining(sky::LogLevel::Warning, "flying \"Bell 407\" instead"), c.warns)
            << c.stored;
    }
}

TEST_F(ModelSelection, TheModelsColliderShapesMoveToTheRoot) {
    sky::SettingsStore::Get().SetString("SelectedHelicopter", "Hornet");
    Load();
    sky::Object* root = Find("Helicopter");
    sky::Object* model = &root->GetTransform().Find("Hornet")->GetObject();
    auto* hull = root->GetComponent<sky::CapsuleCollider>();
    auto* gear = root->GetComponent<sky::BoxCollider>();
    EXPECT_EQ(hull->center, sky::Vec3(0, 1.0f, 0));
    EXPECT_FLOAT_EQ(hull->radius, 0.7f);
    EXPECT_FLOAT_EQ(hull->height, 3.5f);
    EXPECT_EQ(hull->direction, sky::Axis::Z);
    EXPECT_EQ(gear->center, sky::Vec3(0, 0.1f, 0));
    EXPECT_EQ(gear->size, sky::Vec3(1.4f, 0.2f, 2));
    // The model's own colliders stay on it but disabled, so each shape counts once, on the root.
    EXPECT_FALSE(model->GetComponent<sky::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(model->GetComponent<sky::BoxCollider>()->Enabled());
}

}  // namespace

// The shipped levels' mission buttons show exactly where their actions work, and what tells the
// player that the helicopter is placed right needs no judging of depth: the ladder button where
// lowering the ladder picks the person up, the water button where the stream from the hanging
// bucket reaches the fire; the mark straight below the helicopter, the pick-up ring and the pads
// that light up. The helicopter is put at points on lines that cross each volume's edge.

#include <algorithm>
#include <string>
#include <vector>

#include "helicopter/HelicopterController.h"
#include "hud/DropMarker.h"
#include "hud/WaterReach.h"
#include "hud/ZoneGlow.h"
#include "missions/FireEndScript.h"
#include "missions/PickPointHandler.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "shipped_levels_fixture.h"

namespace {

using sky::Vec3;

class ShippedZones : public worldtest::ShippedLevelsFixture {
protected:
    /// Those whose handler has the flag.
    std::vector<int> LevelsWith(bool skylift::LevelHandler::*flag) {
        std::vector<int> out;
        for (int n : Levels()) {
            std::unique_ptr<sky::Object> tree = Build(n);
            if (tree->GetComponent<skylift::LevelHandler>()->*flag) out.push_back(n);
        }
        return out;
    }
    void Start(int n) {
        Load("Game");
        engine->FindComponent<skylift::LevelManager>()->StartLevel(n);
        hud().GoBtn();
        Frames(2);
    }
    /// Puts the helicopter there, still, and lets the physics report what it now touches.
    void Place(Vec3 p) {
        heli().SetPositionAndRotation(p, sky::Quat(1, 0, 0, 0));
        if (auto* body = heli().GetObject().GetComponent<sky::Rigidbody>()) body->SetVelocity(Vec3(0));
        Frames(2);
    }
    skylift::HelicopterController& copter() const { return *gm().Helicopter(); }
    const skylift::DropMarker& marker() const {
        return *heli().GetObject().GetComponentInChildren<skylift::DropMarker>();
    }
    /// Points on lines through a box (in its own space, about `centre`) along x, along z and
    /// upwards, out to `beyond` past its faces; 1 m apart and off the box's edges by 0.3 m.
    static std::vector<Vec3> Crossing(Vec3 centre, Vec3 half, float beyond, float height) {
        std::vector<Vec3> out;
        for (float d = 0.3f; d < half.x + beyond; d += 1) out.push_back(centre + Vec3(d, height, 0));
        for (float d = 0.3f; d < half.z + beyond; d += 1) out.push_back(centre + Vec3(0, height, -d));
        for (float d = 0.3f; d < half.y + beyond; d += 1) out.push_back(centre + Vec3(0, d, 0));
        return out;
    }
};

TEST_F(ShippedZones, TheLadderButtonShowsExactlyWhereLoweringTheLadderPicksUp) {
    const std::vector<int> levels = LevelsWith(&skylift::LevelHandler::rescueMission);
    ASSERT_GE(levels.size(), 3u);
    size_t picks = 0;
    for (int n : levels) {
        SCOPED_TRACE("level " + std::to_string(n));
        Start(n);
        sky::Object* button = hud().ladderBtn.Get();
        ASSERT_NE(button, nullptr);
        for (skylift::PickPointHandler* pick :
             level()->GetObject().GetComponentsInChildren<skylift::PickPointHandler>()) {
            SCOPED_TRACE(pick->GetObject().Name());
            const auto* volume = pick->GetObject().GetComponent<sky::BoxCollider>();
            ASSERT_NE(volume, nullptr);
            ASSERT_TRUE(volume->isTrigger);
            const sky::Transform& t = pick->GetTransform();
            const auto* glow = pick->GetObject().GetComponent<skylift::ZoneGlow>();
            ASSERT_NE(glow, nullptr) << "the pick-up ring lights when the helicopter is placed right";
            int in = 0, out = 0;
            for (Vec3 local : Crossing(volume->center, volume->size * 0.5f, 8, 0)) {
                const Vec3 p = t.TransformPoint(local);
                Place(p);
                const bool shown = button->ActiveSelf();
                EXPECT_EQ(shown, pick->PlayerInside()) << "at " << p.x << ", " << p.y << ", " << p.z;
                EXPECT_EQ(glow->Lit(), shown);
                EXPECT_EQ(marker().Lit(), shown);
                EXPECT_TRUE(marker().Shown());
                (shown ? in : out)++;
                if (shown) continue;
                // Outside, a ladder lowered anyway does nothing: no dead button, no dead ladder.
                copter().isladderon = true;
                Frames(2);
                EXPECT_FALSE(pick->Started()) << "at " << p.x << ", " << p.y << ", " << p.z;
                copter().isladderon = false;
            }
            EXPECT_GT(in, 3);
            EXPECT_GT(out, 3);

            // In the column, the button lowers the ladder and the person comes aboard; the button
            // goes with the volume.
            Place(t.TransformPoint(volume->center));
            ASSERT_TRUE(button->ActiveSelf());
            // The mark lies on the roof straight below, not on the street.
            EXPECT_NEAR(marker().MarkPoint().y, t.Position().y, 0.5f);
            copter().LadderBtn();
            Frames(2);
            EXPECT_TRUE(pick->Started());
            EXPECT_FALSE(button->ActiveSelf());
            Frames(400);
            EXPECT_TRUE(pick->Done());
            EXPECT_FALSE(button->ActiveSelf()) << "the helicopter is back where the volume was";
            EXPECT_FALSE(glow->Lit());
            ++picks;
        }
    }
    EXPECT_GE(picks, 6u);
}

TEST_F(ShippedZones, TheWaterButtonShowsExactlyWhereTheStreamFromTheBucketHitsTheFire) {
    const std::vector<int> levels = LevelsWith(&skylift::LevelHandler::waterTank);
    ASSERT_GE(levels.size(), 3u);
    for (int n : levels) {
        SCOPED_TRACE("level " + std::to_string(n));
        Start(n);
        sky::Object* button = hud().waterreleaseBtn.Get();
        ASSERT_NE(button, nullptr);
        auto* fire = level()->GetObject().GetComponentInChildren<skylift::FireEndScript>();
        ASSERT_NE(fire, nullptr);
        const auto* volume = fire->GetObject().GetComponent<sky::BoxCollider>();
        ASSERT_NE(volume, nullptr);
        const sky::Transform& t = fire->GetTransform();

        // The water leaves from the bucket's foot, and the stream's box hangs from there.
        sky::Object* water = copter().water.Get();
        ASSERT_NE(water, nullptr);
        const sky::Object& bucket =
            copter().GetObject().GetComponentInChildren<skylift::WaterReach>()->GetObject();
        EXPECT_NEAR(glm::length(water->GetTransform().Position() -
                                (bucket.GetTransform().Position() - Vec3(0, 0.4f, 0))),
                    0, 0.05f);
        const sky::Transform& stream = water->GetTransform().Child(0)->GetObject().GetTransform();
        EXPECT_NEAR(stream.Position().y + stream.LossyScale().y / 2, water->GetTransform().Position().y,
                    0.05f);

        // Where the shut water's button shows...
        const float top = volume->center.y + volume->size.y / 2;
        std::vector<Vec3> points = Crossing(volume->center, volume->size * 0.5f, 6, 0);
        for (Vec3& p : points)
            if (p.x != volume->center.x || p.z != volume->center.z)
                p.y = top + 9;  // a hover over the flames
            else
                p.y += top - volume->center.y + 6.3f;  // up from just over them
        std::vector<bool> shown;
        int in = 0, out = 0;
        for (Vec3 local : points) {
            Place(t.TransformPoint(local));
            shown.push_back(button->ActiveSelf());
            EXPECT_EQ(marker().Lit(), shown.back());
            if (shown.back()) {
                // The mark is where the water falls: straight below the bucket.
                const Vec3 below = marker().MarkPoint(), from = bucket.GetTransform().Position();
                EXPECT_NEAR(below.x, from.x, 0.01f);
                EXPECT_NEAR(below.z, from.z, 0.01f);
            }
            (shown.back() ? in : out)++;
        }
        EXPECT_GT(in, 3);
        EXPECT_GT(out, 3);

        // ...is where the open water puts the fire out.
        hud().waterfillCount = 100;
        Place(t.TransformPoint(volume->center) + Vec3(200, 30, 0));
        copter().WaterTankBtn();
        Frames(110);
        for (size_t i = 0; i < points.size(); ++i) {
            const Vec3 p = t.TransformPoint(points[i]);
            fire->FireHealth = 100;
            hud().waterfillCount = 100;
            Place(p);
            Frames(1);
            EXPECT_EQ(fire->FireHealth < 100, shown[i]) << "at " << p.x << ", " << p.y << ", " << p.z;
            EXPECT_TRUE(button->ActiveSelf()) << "running water can be shut off anywhere";
        }
    }
}

TEST_F(ShippedZones, PadsLightUpWithTheMarkWhileTheHelicopterIsStraightAboveThem) {
    size_t pads = 0;
    for (int n : Levels()) {
        // Only levels with glows are started.
        if (Build(n)->GetComponentsInChildren<skylift::ZoneGlow>(true).empty()) continue;
        Start(n);
        for (skylift::ZoneGlow* glow : engine->ActiveScene().FindComponents<skylift::ZoneGlow>()) {
            if (!glow->overhead) continue;
            SCOPED_TRACE("level " + std::to_string(n) + ", " + glow->GetObject().Name());
            const auto* pad = glow->GetObject().GetComponent<sky::BoxCollider>();
            ASSERT_NE(pad, nullptr);
            const sky::Transform& t = glow->GetTransform();
            const Vec3 top = pad->center + Vec3(0, pad->size.y / 2, 0);
            Place(t.TransformPoint(top + Vec3(0, 12, 0)));
            EXPECT_TRUE(glow->Lit());
            EXPECT_TRUE(marker().Lit());
            EXPECT_NEAR(marker().MarkPoint().y, t.TransformPoint(top).y, 0.3f) << "the mark lies on the pad";
            Place(t.TransformPoint(top + Vec3(pad->size.x / 2 + 1, 12, 0)));
            EXPECT_FALSE(glow->Lit());
            // Unlit, the pad pulses: its glow rises and falls in its own colour, over a second.
            const sky::MeshRenderer* look = glow->renderers.empty() ? nullptr : glow->renderers.front().Get();
            ASSERT_NE(look, nullptr);
            float dimmest = 9, brightest = 0;
            for (int i = 0; i < 50; ++i) {
                Frames(1);
                const float glowing = look->emissive.r + look->emissive.g + look->emissive.b;
                dimmest = std::min(dimmest, glowing);
                brightest = std::max(brightest, glowing);
            }
            EXPECT_GT(brightest - dimmest, 0.2f) << "the pulse";
            EXPECT_NE(look->color, glow->litColor) << "not the lit colour";
            ++pads;
        }
    }
    EXPECT_GE(pads, 12u);
}

}  // namespace

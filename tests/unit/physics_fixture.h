/*
 * Gives each test a fresh engine with a physics world, along with short helpers to fill it. A test
 * makes objects, adds colliders before or after bodies, and then calls Steps, which drives the
 * engine frame by frame. Listeners attached with Listen copy the notices they receive and append a
 * text line to the log shared by the fixture, so the order of notices across objects can be
 * checked.
 */
#pragma once
// Shared by the physics tests: an engine with a physics world, helpers that build bodies and
// colliders in code, and a behaviour that records every notice it gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace sky::test {

/// Writes "label:Kind:other" for each notice into a shared log.
class NoticeLog : public Component {
public:
    // Borrowed, and may be null: the notices are then still stored and onNotice still runs.
    std::vector<std::string>* out = nullptr;
    std::string label;
    std::vector<TriggerNotice> triggers;
    std::vector<ContactNotice> contacts;
    // Runs after the notice and its text line are stored, so a callback can already look at both.
    std::function<void(const std::string& kind)> onNotice;

    void Say(const std::string& kind, const std::string& other) {
        if (out) out->push_back(label + ":" + kind + ":" + other);
        if (onNotice) onNotice(kind);
    }
    void OnTriggerEnter(const TriggerNotice& n) override {
        triggers.push_back(n), Say("TriggerEnter", n.otherName);
    }
    void OnTriggerStay(const TriggerNotice& n) override {
        triggers.push_back(n), Say("TriggerStay", n.otherName);
    }
    void OnTriggerExit(const TriggerNotice& n) override {
        triggers.push_back(n), Say("TriggerExit", n.otherName);
    }
    void OnContactEnter(const ContactNotice& n) override {
        contacts.push_back(n), Say("ContactEnter", n.otherName);
    }
    void OnContactStay(const ContactNotice& n) override {
        contacts.push_back(n), Say("ContactStay", n.otherName);
    }
    void OnContactExit(const ContactNotice& n) override {
        contacts.push_back(n), Say("ContactExit", n.otherName);
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        world = AddPhysics(*engine);
    }
    // The engine goes first, while the log that listeners point to still exists. Left to the
    // members' own order, the log would be destroyed before the engine.
    void TearDown() override { engine.reset(); }

    Object* Make(const std::string& name, Vec3 pos, Object* parent = nullptr) {
        Object* o = engine->CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        // Set after parenting, so pos is a world position for child objects too.
        o->GetTransform().SetPosition(pos);
        return o;
    }
    BoxCollider* Box(Object* o, Vec3 size, bool trigger = false, Vec3 center = Vec3(0)) {
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        c->center = center;
        return c;
    }
    Rigidbody* Body(Object* o, bool kinematic = false, bool gravity = true) {
        auto* b = o->AddComponent<Rigidbody>();
        b->isKinematic = kinematic;
        b->useGravity = gravity;
        return b;
    }
    NoticeLog* Listen(Object* o, const std::string& label) {
        auto* l = o->AddComponent<NoticeLog>();
        l->out = &log;
        l->label = label;
        return l;
    }
    /// Runs frames of exactly one physics step each; returns the log lines of those steps.
    std::vector<std::string> Steps(int n = 1) {
        // Remembering the old length lets a test look at just the new lines while the full log
        // keeps growing.
        size_t from = log.size();
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
        return std::vector<std::string>(log.begin() + long(from), log.end());
    }

    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    std::vector<std::string> log;
};

}  // namespace sky::test

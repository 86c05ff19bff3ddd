// Element events from engine input, their delivery order and the UI event queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"
#include "uiengine/input.hpp"
#include "zarnikui/core/menu_keys.hpp"

namespace zarnikui {
namespace {

using test::Probe;
using namespace uiengine::Input;

TEST(MenuKeys, KeysActionsAndGameInputs) {
    EXPECT_EQ(get_menu_action_for_key(KI_RETURN), MenuAction::Accept);
    EXPECT_EQ(get_menu_action_for_key(KI_F), MenuAction::Apply);
    EXPECT_EQ(get_menu_action_for_key(KI_F15), MenuAction::Back);
    EXPECT_EQ(get_menu_action_for_key(KI_ESCAPE), MenuAction::Toggle);
    EXPECT_EQ(get_menu_action_for_key(KI_F17), MenuAction::TabRight);
    EXPECT_EQ(get_menu_action_for_key(KI_DOWN), MenuAction::None);
    EXPECT_EQ(get_menu_action_input(MenuAction::TabLeft), zarnikinput::GameInput::TAB_LEFT_MENU);
    EXPECT_EQ(get_menu_action_input(MenuAction::None), zarnikinput::GameInput::COUNT);
    EXPECT_EQ(menu_key_table().size(), 6u);
    EXPECT_EQ(menu_key_table()[0].sdl_keycode, 13);
    EXPECT_FALSE(is_internal_menu_scancode(105));
    EXPECT_TRUE(is_internal_menu_scancode(106));
    EXPECT_TRUE(is_internal_menu_scancode(108));
    EXPECT_FALSE(is_internal_menu_scancode(109));
}

class Events : public test::ContextTest {
protected:
    // An absolutely placed box.
    Probe* box(Element* parent, float x, float y, float w, float h, uint32_t events = test::all_events) {
        auto* p = context.create_element<Probe>(parent, events);
        p->set_position(Position::Absolute);
        p->set_left(x, Unit::Px);
        p->set_top(y, Unit::Px);
        p->set_width(w, Unit::Px);
        p->set_height(h, Unit::Px);
        return p;
    }
};

TEST_F(Events, ClicksBubbleAndHoverStaysWithTheTarget) {
    Probe* parent = box(root, 0, 0, 200, 200);
    Probe* child = box(parent, 50, 50, 50, 50);
    child->set_nav_auto_all();
    std::vector<std::string> order;
    auto log = [&](const char* who) {
        return [&order, who](const Event& e) {
            if (e.type == EventType::Click || e.type == EventType::MouseButton)
                order.push_back(std::string(who) + " " + std::to_string(int(e.type)));
        };
    };
    parent->on_event = log("parent");
    child->on_event = log("child");
    frame();
    input([](uiengine::Context& c) { c.ProcessMouseMove(60, 70, 0); });
    EXPECT_EQ(child->count(EventType::Hover), 1);
    EXPECT_EQ(parent->count(EventType::Hover), 0);  // the bubbled mouseover is not its own
    EXPECT_EQ(root->get_hovered_element(), child);  // a tab stop: remembered
    order.clear();
    input([](uiengine::Context& c) {
        c.ProcessMouseButtonDown(0, 0);
        c.ProcessMouseButtonUp(0, 0);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"child 9", "parent 9", "child 9", "parent 9", "child 1", "parent 1"}));
    auto click = std::get<EventClick>(parent->heard.back().payload);
    EXPECT_EQ(click.x, 60);
    EXPECT_EQ(click.y, 70);
    EXPECT_EQ(std::get<EventClick>(child->heard.back().payload).x, 60);

    // Middle button; a fourth button gives nothing.
    child->heard.clear();
    input([](uiengine::Context& c) {
        c.ProcessMouseButtonDown(2, 0);
        c.ProcessMouseButtonDown(3, 0);
    });
    ASSERT_EQ(child->count(EventType::MouseButton), 1);
    auto button = std::get<EventMouseButton>(child->heard.front().payload);
    EXPECT_EQ(button.button, MouseButton::Middle);
    EXPECT_TRUE(button.pressed);
    EXPECT_EQ(button.x, 60);
}

TEST_F(Events, KeysGiveNavigateThenMenuActionUnlessConsumed) {
    Probe* p = box(root, 0, 0, 50, 50, event_mask(EventType::Navigate) | event_mask(EventType::MenuAction));
    frame();
    ASSERT_TRUE(p->focus());
    p->heard.clear();  // its first Update
    key(KI_DOWN);
    ASSERT_EQ(p->heard.size(), 1u);
    EXPECT_EQ(p->heard[0].type, EventType::Navigate);
    EXPECT_EQ(std::get<EventNavigate>(p->heard[0].payload).direction, NavDirection::Down);
    key(KI_RETURN);
    ASSERT_EQ(p->heard.size(), 2u);
    EXPECT_EQ(std::get<EventMenuAction>(p->heard[1].payload).action, MenuAction::Accept);
    p->consume_keys = true;
    key(KI_RETURN);
    key(KI_LEFT);
    EXPECT_EQ(p->heard.size(), 2u);
}

TEST_F(Events, ModRecordsComeBeforeProcessEventAndTheOpenContextComesBack) {
    Probe* p = box(root, 0, 0, 50, 50);
    p->add_mod_callback(context, 0x80001000, 7);
    p->add_mod_callback(context, 0x80002000, 8);
    std::size_t queued_at_process = 0;
    p->on_event = [&](const Event& e) {
        if (e.type == EventType::Click) queued_at_process = ui_event_queue_size();
    };
    frame();  // the stored element's first Update
    std::vector<UiEventRecord> updates = take_records();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].event.type, EventType::Update);
    EXPECT_EQ(updates[0].event.payload.index(), 9u);
    EXPECT_EQ(updates[0].element, p->get_resource_id());

    // Input arrives while this thread has another context open.
    context.close();
    ContextId other = create_context();
    other.open();
    {
        std::lock_guard lock(g_ui_mutex);
        engine().ProcessMouseMove(10, 10, 0);
        engine().ProcessMouseButtonDown(0, 0);
        engine().ProcessMouseButtonUp(0, 0);
    }
    EXPECT_EQ(get_current_context(), other);
    std::vector<UiEventRecord> records = take_records();
    // Two records per event, in registration order; the click's are the last, and both were
    // queued before its process_event ran.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.size() % 2, 0u);
    EXPECT_EQ(queued_at_process, records.size());
    const UiEventRecord& first = records[records.size() - 2];
    const UiEventRecord& second = records.back();
    EXPECT_EQ(first.event.type, EventType::Click);
    EXPECT_EQ(second.event.type, EventType::Click);
    EXPECT_EQ(first.callback.callback, 0x80001000u);
    EXPECT_EQ(second.callback.callback, 0x80002000u);
    EXPECT_EQ(second.callback.userdata, 8u);
    EXPECT_EQ(second.callback.context, context);
}

TEST_F(Events, ChangeGivesTheValueTextWhenThereIsOne) {
    Probe* p = box(root, 0, 0, 50, 50, event_mask(EventType::Text));
    p->add_mod_callback(context, 1, 2);
    frame();
    take_records();
    uiengine::Element* base = p->get_base();
    base->DispatchEvent("change", {});
    EXPECT_EQ(p->count(EventType::Text), 0);
    base->SetAttribute("value", 5);
    base->DispatchEvent("change", {});
    ASSERT_EQ(p->count(EventType::Text), 1);
    EXPECT_EQ(std::get<EventText>(p->heard.back().payload).text, "5");
    base->SetAttribute("value", "changed");
    std::vector<UiEventRecord> records = take_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::get<EventText>(records[0].event.payload).text, "5");  // its own copy
}

TEST(UiEventQueue, IsBoundedAndSaysSoOnce) {
    test::drain_ui_events();
    testing::internal::CaptureStdout();
    for (std::size_t i = 0; i < ui_event_queue_limit + 10; ++i)
        queue_ui_event(ResourceId{uint32_t(i)}, {EventType::Click, EventClick{1, 2}}, {});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ui_event_queue_size(), ui_event_queue_limit);
    EXPECT_EQ(out.find("[zarnikui] The UI event queue"), 0u);
    EXPECT_EQ(out.find("[zarnikui]", 1), std::string::npos);
    UiEventRecord oldest;
    ASSERT_TRUE(take_ui_event(oldest));
    EXPECT_EQ(oldest.element.id, 10u);  // the first ten made room
    test::drain_ui_events();
}

} // namespace
} // namespace zarnikui

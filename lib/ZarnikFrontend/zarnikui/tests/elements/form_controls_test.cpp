// Radio groups, selects, sliders, text inputs, toggles and tab sets driven through a real
// engine context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine/input.hpp"
#include "widget_fixture.hpp"
#include "zarnikui/elements/clickable.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/radio.hpp"
#include "zarnikui/elements/select.hpp"
#include "zarnikui/elements/slider.hpp"
#include "zarnikui/elements/tab_set.hpp"
#include "zarnikui/elements/text_input.hpp"

namespace zarnikui {
namespace {

using P = uiengine::PropertyId;
using namespace uiengine::Input;

class Controls : public test::WidgetTest {
protected:
    Controls() : WidgetTest(600, 400) {}
    Radio* three_choices() {
        auto* radio = context.create_element<Radio>(root);
        for (const char* text : {"Low", "Mid", "High"}) radio->add_option(text);
        return radio;
    }
};

TEST_F(Controls, RadioClickNotifiesOnceAndSettersNever) {
    Radio* radio = three_choices();
    std::vector<uint32_t> heard;
    radio->add_index_changed_callback([&](uint32_t i) { heard.push_back(i); });
    radio->add_index_changed_callback([&](uint32_t i) { heard.push_back(100 + i); });
    EXPECT_EQ(radio->get_index(), 0u);
    EXPECT_TRUE(radio->get_options()[0]->is_style_enabled("checked"));
    EXPECT_TRUE(heard.empty());
    frame();
    click(*radio->get_options()[2]);
    EXPECT_EQ(heard, (std::vector<uint32_t>{2, 102}));
    click(*radio->get_options()[2]);
    EXPECT_EQ(heard.size(), 2u) << "a second click on the checked option calls nothing";
    EXPECT_TRUE(radio->get_options()[2]->is_nav_preferred());
    EXPECT_FALSE(radio->get_options()[0]->is_style_enabled("checked"));

    radio->set_index(5);
    for (RadioOption* option : radio->get_options()) EXPECT_FALSE(option->is_style_enabled("checked"));
    EXPECT_EQ(std::get<uint32_t>(radio->get_input_value()), 5u);
    radio->set_input_value(1.9f);
    EXPECT_EQ(radio->get_index(), 1u);
    radio->set_input_value(std::monostate{});
    EXPECT_EQ(radio->get_index(), 1u);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Controls, RadioNavigationGoesToTheEndOptions) {
    Radio* radio = three_choices();
    auto* target = context.create_element<test::Probe>(root);
    const auto& o = radio->get_options();
    std::string inner_right = prop(*o[0], P::NavRight);
    radio->set_nav(NavDirection::Left, *target);
    radio->set_nav(NavDirection::Right, *target);
    radio->set_nav(NavDirection::Down, *target);
    std::string to_target = "#" + target->get_id();
    EXPECT_EQ(prop(*o[0], P::NavLeft), to_target);
    EXPECT_EQ(prop(*o[1], P::NavLeft), "#" + o[0]->get_id());
    EXPECT_EQ(prop(*o[2], P::NavRight), to_target);
    EXPECT_EQ(prop(*o[0], P::NavRight), inner_right);
    for (RadioOption* option : o) EXPECT_EQ(prop(*option, P::NavDown), to_target);
}

TEST_F(Controls, RadioFocusPulsesUntilFocusLeaves) {
    Radio* radio = three_choices();
    frame();
    radio->get_options()[1]->focus();
    set_time_ms(start_ms + 375);
    frame();
    EXPECT_EQ(prop(*radio->get_options()[1], P::Color), rgba(theme::Secondary));
    set_time_ms(start_ms + 750);
    frame();
    EXPECT_EQ(prop(*radio->get_options()[1], P::Color), rgba(theme::SecondaryL));
    radio->get_options()[1]->blur();
    frame();
    EXPECT_EQ(prop(*radio->get_options()[1], P::Color), rgba(theme::TextInactive));
}

TEST_F(Controls, SelectMarksTheChosenEntryAndReportsKnownValues) {
    std::vector<SelectOption> entries{{"Off", "off"}, {"On", "on"}, {"Auto", "auto"}};
    auto* quiet = context.create_element<Select>(root, entries, "");
    EXPECT_EQ(quiet->get_index(), -1);
    auto* select = context.create_element<Select>(root, entries, "on");
    EXPECT_EQ(select->get_index(), 1);
    EXPECT_TRUE(select->get_option_elements()[1]->is_active());
    std::vector<std::string> heard;
    select->add_change_callback([&](const SelectOption& o, uint32_t i) { heard.push_back(o.value + std::to_string(i)); });
    frame();
    EXPECT_FALSE(select->is_open());
    click(*select);
    frame();
    EXPECT_TRUE(select->is_open());
    EXPECT_EQ(prop(*select->get_caret(), P::Transform), "translate(0%, -50%) rotate(180deg)");
    click(*select->get_option_elements()[2]);
    frame();
    EXPECT_FALSE(select->is_open());
    EXPECT_EQ(heard, (std::vector<std::string>{"auto2"}));
    EXPECT_TRUE(select->get_option_elements()[2]->is_active());
    EXPECT_FALSE(select->get_option_elements()[1]->is_active());

    // A value that no entry has: every mark goes, the index and the callbacks stay.
    select->handle_event({EventType::Text, EventText{"turbo"}});
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(select->get_index(), 2);
    for (Option* option : select->get_option_elements()) EXPECT_FALSE(option->is_active());

    select->set_option_enabled(-1, false);
    select->set_option_enabled(3, false);
    for (Option* option : select->get_option_elements()) EXPECT_TRUE(option->is_enabled());
    select->set_option_enabled(0, false);
    EXPECT_FALSE(select->get_option_elements()[0]->is_enabled());
}

struct SliderCase {
    const char* name;
    SliderType type;
    double min, max, step;
    int32_t precision;
    double value;
    double stored;
    const char* text;
};

TEST_F(Controls, SliderValueRule) {
    const SliderCase cases[] = {
        {"step rounds up", SliderType::Double, 0, 10, 0.5, 2, 1.26, 1.5, "1.50"},
        {"half away from zero", SliderType::Double, 0, 10, 0.5, 2, 1.25, 1.5, "1.50"},
        {"not clamped", SliderType::Integer, 0, 100, 0, 0, 150, 150, "150"},
        {"percent truncates", SliderType::Percent, 0, 100, 0, 0, 99.9, 99.9, "99%"},
        {"percent toward zero", SliderType::Percent, 0, 100, 0, 0, -0.5, -0.5, "0%"},
        {"other types are integers", SliderType(7), 0, 100, 0, 0, -3.7, -3.7, "-3"},
        {"a step past 32 bits", SliderType::Double, 0, 1e12, 1e-3, 0, 5e9, 5e9, "5000000000"},
        {"huge saturates the text", SliderType::Integer, 0, 1, 0, 0, 1e20, 1e20, "2147483647"},
    };
    for (const SliderCase& c : cases) {
        auto* slider = context.create_element<Slider>(root, c.type);
        slider->set_min_value(c.min);
        slider->set_max_value(c.max);
        slider->set_step_value(c.step);
        slider->set_precision(c.precision);
        int calls = 0;
        slider->add_value_changed_callback([&](double) { ++calls; });
        slider->set_value(c.value);
        frame();
        EXPECT_DOUBLE_EQ(slider->get_value(), c.stored) << c.name;
        EXPECT_EQ(slider->get_value_label()->get_base()->GetInnerText(), c.text) << c.name;
        EXPECT_EQ(calls, 0) << c.name;
    }
    auto* fresh = context.create_element<Slider>(root, SliderType::Percent);
    frame();
    EXPECT_EQ(fresh->get_value_label()->get_base()->GetInnerText(), "50%");
    EXPECT_EQ(prop(*fresh->get_handle(), P::Left), "50%");

    // Without a range the handle stays at the start rather than dividing by zero.
    auto* flat = context.create_element<Slider>(root, SliderType::Double);
    flat->set_min_value(3);
    flat->set_max_value(3);
    flat->set_value(3);
    EXPECT_EQ(prop(*flat->get_handle(), P::Left), "0%");
    flat->set_value(9);
    EXPECT_EQ(prop(*flat->get_handle(), P::Left), "0%");

    // Precision shows at the next change.
    auto* precise = context.create_element<Slider>(root, SliderType::Double);
    precise->set_precision(2);
    frame();
    EXPECT_EQ(precise->get_value_label()->get_base()->GetInnerText(), "50");
    precise->set_value(7);
    frame();
    EXPECT_EQ(precise->get_value_label()->get_base()->GetInnerText(), "7.00");
}

TEST_F(Controls, SliderDragSnapsInsideItsRangeAndKeysStopAtTheEnds) {
    root->set_padding(20, Unit::Px);
    auto* slider = context.create_element<Slider>(root, SliderType::Double);
    slider->set_width(400, Unit::Px);
    slider->set_min_value(0.3);
    slider->set_max_value(10);
    slider->set_step_value(0.5);
    std::vector<double> heard;
    slider->add_value_changed_callback([&](double v) { heard.push_back(v); });
    frame();
    auto [hx, hy] = centre(*slider->get_track_area());
    move_to(hx, hy);
    press();
    move_to(-50, hy);
    EXPECT_DOUBLE_EQ(slider->get_value(), 0.5) << "snapped after clamping: never the minimum 0.3";
    move_to(5000, hy);
    release();
    EXPECT_DOUBLE_EQ(slider->get_value(), 10);
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << "one call per changed value";
    EXPECT_EQ(heard.back(), 10);
    EXPECT_EQ(context.get_focused_element(), slider);

    // Right at the maximum: nothing changes, no callback, the key is still used up.
    heard.clear();
    frame();
    key(KI_RIGHT);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(context.get_focused_element(), slider);
    key(KI_LEFT);
    EXPECT_EQ(heard, (std::vector<double>{9.5}));
    slider->set_enabled(false);
    key(KI_LEFT);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(context.get_focused_element(), slider);
}

TEST_F(Controls, TextInputReportsTypingButNotItsSetter) {
    auto* plain = context.create_element<TextInput>(root, true);
    auto* secret = context.create_element<TextInput>(root, false);
    std::vector<std::string> heard;
    for (TextInput* input : {plain, secret}) {
        input->set_width(200, Unit::Px);
        input->add_text_changed_callback([&](const std::string& t) { heard.push_back(t); });
    }
    plain->set_text("abc");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(plain->get_input_text(), "abc");
    frame();
    secret->focus();
    input([](uiengine::Context& c) { c.ProcessTextInput("pw"); });
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "pw");  // as the control reports it: masking is the control's
    EXPECT_EQ(secret->get_text(), "pw");
    EXPECT_TRUE(secret->is_style_enabled("focus"));
}

TEST_F(Controls, LargeToggleSlidesAtItsSpeedAndNotifiesAtTheClick) {
    auto* toggle = context.create_element<Toggle>(root, true);
    std::vector<bool> heard;
    toggle->add_checked_callback([&](bool c) { heard.push_back(c); });
    frame();
    EXPECT_EQ(toggle->get_knob_position(), 8);
    click(*toggle);
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    EXPECT_EQ(toggle->get_knob_position(), 8) << "the callback comes before the knob moves";
    uint64_t start = start_ms;
    set_time_ms(start + 50);
    frame();
    EXPECT_NEAR(toggle->get_knob_position(), 8 + 740 * 0.05, 0.01);
    set_time_ms(start + 96);
    frame();
    EXPECT_LT(toggle->get_knob_position(), 80);
    set_time_ms(start + 98);
    frame();
    EXPECT_EQ(toggle->get_knob_position(), 80) << "72 dp at 740 dp/s take about 0.097 s";
    EXPECT_EQ(prop(*toggle->get_knob(), P::Left), "80dp");
    EXPECT_EQ(heard.size(), 1u);

    // A second-long frame gap moves at most 740 dp: the knob arrives in one step.
    click(*toggle);
    set_time_ms(start + 1098);
    frame();
    EXPECT_EQ(toggle->get_knob_position(), 8);

    // The setter jumps without callbacks; disabled toggles ignore clicks and hover.
    toggle->set_checked(true);
    EXPECT_EQ(toggle->get_knob_position(), 80);
    toggle->set_checked(true);
    toggle->set_enabled(false);
    move_to(1000, 1000);
    click(*toggle);
    EXPECT_TRUE(toggle->is_checked());
    EXPECT_FALSE(toggle->is_style_enabled("hover"));
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Controls, TabSetActivatesNotifiesAndSkipsHiddenTabs) {
    auto* set = context.create_element<TabSet>(root);
    std::vector<int32_t> changes;
    set->set_change_callback([&](int32_t i) { changes.push_back(i); });
    for (const char* title : {"One", "Two", "Three"}) set->add_tab(title);
    EXPECT_EQ(set->get_active_index(), 0);
    EXPECT_TRUE(changes.empty());
    set->set_active_tab(0, true);
    set->set_active_tab(3, true);
    EXPECT_TRUE(changes.empty());
    frame();
    click(*set->get_tabs()[1]);
    EXPECT_EQ(changes, (std::vector<int32_t>{1}));
    EXPECT_EQ(prop(*set->get_tabs()[1]->get_indicator(), P::BackgroundColor), rgba(theme::BorderSolid));
    set->set_tab_enabled(1, false);
    EXPECT_EQ(changes, (std::vector<int32_t>{1, 2}));

    struct Case {
        int32_t start, step, expected;
    };
    // Shown: [yes, no, yes].
    for (Case c : {Case{0, -1, 2}, Case{2, 1, 0}, Case{0, 1, 2}}) {
        EXPECT_EQ(set->find_enabled_tab(c.start, c.step), c.expected) << c.start << " " << c.step;
    }
    set->set_tab_enabled(2, false);  // [yes, no, no]
    EXPECT_EQ(changes.back(), 0);
    EXPECT_EQ(set->find_enabled_tab(0, -1), 0);
    set->set_tab_enabled(0, false);
    EXPECT_EQ(changes.back(), -1);
    EXPECT_EQ(set->find_enabled_tab(-1, 1), -1);
    EXPECT_EQ(set->find_enabled_tab(-1, -1), -1);
    EXPECT_EQ(set->find_enabled_tab(0, 1), -1);
    set->set_tab_enabled(1, true);
    EXPECT_EQ(prop(*set->get_tabs()[1], P::Display), prop(*set->get_tabs()[1], P::Display));
    EXPECT_EQ(prop(*set->get_tabs()[1]->get_indicator(), P::BackgroundColor), rgba(theme::Transparent));
}

class ControlsGolden : public test::WidgetTest {
protected:
    ControlsGolden() : WidgetTest(720, 480) {}
};

TEST_F(ControlsGolden, FormControls) {
    root->set_background_color_theme(theme::Background1, -1);
    root->set_padding(16, Unit::Dp);
    root->set_display(Display::Flex);
    root->set_flex_direction(FlexDirection::Row);
    root->set_gap(24, Unit::Dp);
    auto column = [&] {
        auto* c = context.create_element<Container>(root, FlexDirection::Column, JustifyContent::FlexStart, 0u);
        c->set_gap(16, Unit::Dp);
        c->set_width(320, Unit::Dp);
        return c;
    };
    Container* left = column();
    auto* radio = context.create_element<Radio>(left);
    for (const char* text : {"Low", "Mid", "High"}) radio->add_option(text);
    radio->set_index(1);
    std::vector<SelectOption> entries{{"Windowed", "w"}, {"Fullscreen", "f"}, {"Borderless", "b"}};
    context.create_element<Select>(left, entries, "f");
    auto* slider = context.create_element<Slider>(left, SliderType::Percent);
    slider->set_value(70);
    auto* text = context.create_element<TextInput>(left, true);
    text->set_text("Player One");
    auto* password = context.create_element<TextInput>(left, false);
    password->set_text("secret");
    Container* right = column();
    auto* tabs = context.create_element<TabSet>(right);
    tabs->add_tab("Video");
    tabs->add_tab("Sound");
    auto* toggles = context.create_element<Container>(right, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    toggles->set_gap(16, Unit::Dp);
    toggles->set_flex_wrap(FlexWrap::Wrap);
    toggles->set_align_items(AlignItems::Center);
    context.create_element<Toggle>(toggles, true);
    context.create_element<Toggle>(toggles, true)->set_checked(true);
    context.create_element<Toggle>(toggles, false);
    context.create_element<Toggle>(toggles, false)->set_checked(true);
    auto* off = context.create_element<Toggle>(toggles, false);
    off->set_enabled(false);
    auto* on = context.create_element<Toggle>(toggles, false);
    on->set_checked(true);
    on->set_enabled(false);
    auto* open = context.create_element<Select>(right, entries, "w");
    frame();
    click(*open);
    context.close();
    compare("form_controls");
}

} // namespace
} // namespace zarnikui

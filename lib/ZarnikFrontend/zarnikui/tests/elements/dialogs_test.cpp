// Modals and their prompts, tabbed modals, configuration pages and rows, game options, player
// cards, binding displays and the shared prompt.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "uiengine/input.hpp"
#include "widget_fixture.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikinput/players.hpp"
#include "zarnikinput/profiles.hpp"
#include "zarnikui/elements/binding_display.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/config_option.hpp"
#include "zarnikui/elements/config_page.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/game_option.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/modal.hpp"
#include "zarnikui/elements/player_card.hpp"
#include "zarnikui/elements/radio.hpp"
#include "zarnikui/elements/select.hpp"
#include "zarnikui/elements/slider.hpp"
#include "zarnikui/elements/tab_set.hpp"
#include "zarnikui/elements/text_input.hpp"
#include "zarnikui/mod_ui/prompt.hpp"

namespace zarnikui {
namespace {

using P = uiengine::PropertyId;
using namespace uiengine::Input;
namespace zi = zarnik::input;

// Single-player mode with the default keyboard and controller profiles.
class Dialogs : public test::WidgetTest {
protected:
    Dialogs() : WidgetTest(960, 540) {}
    void SetUp() override {
        WidgetTest::SetUp();
        context.close();  // modals live in contexts of their own
        zi::reset_input_profiles_for_tests();
        reset_player_assignment_for_tests();
        int32_t keyboard = zi::add_input_profile("keyboard", "Keyboard", zi::InputDevice::Keyboard, false);
        int32_t pad = zi::add_input_profile("controller", "Controller", zi::InputDevice::Controller, false);
        zi::reset_input_profile_to_defaults(keyboard, zi::InputDevice::Keyboard);
        zi::reset_input_profile_to_defaults(pad, zi::InputDevice::Controller);
        zi::set_sp_profile_indices(keyboard, pad);
        zi::set_single_player_mode(true);
    }
    void TearDown() override {
        zi::set_single_player_mode(false);
        set_modals_transparent(false);
        zi::reset_input_profiles_for_tests();
        reset_player_assignment_for_tests();
        WidgetTest::TearDown();
    }

    // The texts of each prompt in the bar: "Close:" and its glyphs.
    static std::vector<std::vector<std::string>> prompts(const Modal& modal) {
        std::vector<std::vector<std::string>> out;
        for (Element* prompt : modal.get_prompt_bar()->get_children()) {
            std::vector<std::string> texts;
            for (Element* label : prompt->get_children()) texts.push_back(label->get_base()->GetInnerText());
            out.push_back(texts);
        }
        return out;
    }
    static std::string glyph(zi::InputField field) { return field.to_string(); }
    // The update pass of a context that is not shown (the frame runs only the shown ones).
    static void settle(ContextId c) {
        c.open();
        c.process_updates();
        c.close();
    }
    // Menu keys reach a modal through the element that has the focus inside it.
    static Button* focus_target(Modal& modal) {
        modal.context.open();
        auto* button = modal.context.create_element<Button>(modal.body, "OK", ButtonStyle::Primary);
        modal.context.close();
        return button;
    }
};

using Prompts = std::vector<std::vector<std::string>>;

TEST_F(Dialogs, PromptBarShowsTheBindingsOfEachLabelledAction) {
    Modal* modal = Modal::create(ModalType::Default);
    modal->context.open();
    std::string escape = glyph({zi::InputType::Keyboard, 41});
    modal->context.close();
    settle(modal->context);
    EXPECT_EQ(prompts(*modal), (Prompts{{"Close:", escape}}));
    modal->context.open();

    int calls = 0;
    modal->set_menu_action(MenuAction::Accept, [&] { ++calls; }, "Pick");
    modal->set_menu_action(MenuAction::Accept, [&] { calls += 10; }, "Choose");
    modal->set_menu_action(MenuAction::Apply, [] {}, "");  // works, shows nothing
    // Back's only keyboard binding is F15, a key the menus keep for controller buttons.
    modal->set_menu_action(MenuAction::Back, [] {}, "Back");
    std::string enter = glyph({zi::InputType::Keyboard, 40});
    modal->context.close();
    settle(modal->context);
    EXPECT_EQ(prompts(*modal), (Prompts{{"Choose:", enter}, {"Close:", escape}}));

    // Switching to controller navigation rebuilds only while the modal is open.
    set_controller_navigation_active(true);
    settle(modal->context);
    EXPECT_EQ(prompts(*modal)[1][1], escape);
    Button* target = focus_target(*modal);
    modal->open();
    frame();
    target->focus();
    frame();
    std::string x_button = glyph({zi::InputType::ControllerDigital, 2});
    std::string back_button = glyph({zi::InputType::ControllerDigital, 4});
    EXPECT_EQ(prompts(*modal), (Prompts{{"Choose:", glyph({zi::InputType::ControllerDigital, 0})},
                                        {"Back:", x_button},
                                        {"Close:", back_button}}));
    key(KI_RETURN);
    EXPECT_EQ(calls, 10);
    set_controller_navigation_active(false);

    // Outside single-player mode with nobody assigned to player 1: no prompts.
    zi::set_single_player_mode(false);
    frame();
    EXPECT_TRUE(modal->get_prompt_bar()->get_children().empty());
}

TEST_F(Dialogs, BackClosesAnOpenSelectBeforeTheModalHearsIt) {
    Modal* modal = Modal::create(ModalType::Default);
    modal->context.open();
    std::vector<SelectOption> entries{{"One", "1"}, {"Two", "2"}};
    auto* select = modal->context.create_element<Select>(modal->body, entries, "1");
    int backs = 0;
    modal->set_menu_action(MenuAction::Back, [&] { ++backs; }, "Back");
    modal->context.close();
    modal->open();
    frame();
    click(*select);
    frame();
    ASSERT_TRUE(select->is_open());
    key(KI_F15);
    EXPECT_FALSE(select->is_open());
    EXPECT_EQ(backs, 0);
    key(KI_F15);
    EXPECT_EQ(backs, 1);
}

TEST_F(Dialogs, ClosingHidesTheContextBeforeTheCallbackAndTransparencyReachesEveryModal) {
    Modal* first = Modal::create(ModalType::Default);
    std::vector<bool> shown_at_callback;
    first->set_close_callback([&] { shown_at_callback.push_back(is_context_shown(first->context)); });
    first->open();
    EXPECT_TRUE(is_context_shown(first->context));
    EXPECT_TRUE(first->close());
    EXPECT_EQ(shown_at_callback, (std::vector<bool>{false}));
    EXPECT_TRUE(first->close());  // nothing to hide, but the callback runs again
    EXPECT_EQ(shown_at_callback.size(), 2u);

    Button* target = focus_target(*first);
    first->open();
    frame();
    target->focus();
    key(KI_ESCAPE);  // the Toggle action closes
    EXPECT_FALSE(first->is_open());

    set_modals_transparent(true);
    Modal* second = Modal::create(ModalType::Default);
    for (Modal* m : {first, second}) {
        EXPECT_EQ(prop(*m->overlay, P::BackgroundColor), rgba(theme::Transparent));
        EXPECT_EQ(prop(*m->panel, P::BackgroundColor), rgba(theme::Transparent));
    }
    set_modals_transparent(false);
    EXPECT_EQ(prop(*second->panel, P::BackgroundColor), rgba(theme::ModalOverlay));
}

TEST_F(Dialogs, TabbedModalBuildsLazilyAndTabsMayRefuseToClose) {
    TabbedModal* modal = TabbedModal::create(ModalType::Default);
    std::vector<std::string> log;
    bool refuse = false;
    modal->context.open();
    for (std::string id : {"video", "sound", "controls"}) {
        modal->add_tab(
            id, id,
            [&log, id](ContextId c, Element* body) {
                log.push_back("build " + id);
                c.create_element<Label>(body, id, LabelStyle::Normal);
            },
            [&log, &refuse, id](TabCloseContext why) {
                log.push_back("can_close " + id + " " + std::to_string(int(why)));
                return !refuse;
            },
            [&log, id](TabCloseContext why) { log.push_back("on_close " + id + " " + std::to_string(int(why))); });
    }
    modal->context.close();
    EXPECT_EQ(modal->get_tab_set()->get_active_index(), 0);
    EXPECT_EQ(modal->get_current_tab(), -1);
    frame();
    EXPECT_TRUE(modal->body->get_children().empty()) << "no current tab: nothing built";

    modal->open();
    EXPECT_TRUE(log.empty()) << "no tab was current before";
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"build video"}));

    log.clear();
    refuse = true;
    click(*modal->get_tab_set()->get_tabs()[1]);
    EXPECT_EQ(log, (std::vector<std::string>{"can_close video 0"}));
    EXPECT_EQ(modal->get_tab_set()->get_active_index(), 0);
    EXPECT_FALSE(modal->close()) << "the current tab keeps the modal open";
    EXPECT_TRUE(modal->is_open());

    log.clear();
    refuse = false;
    key(KI_F16);  // Previous Tab from the first wraps to the last shown tab
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"can_close video 0", "on_close video 0", "build controls"}));
    EXPECT_EQ(modal->get_current_tab(), 2);

    log.clear();
    modal->open_tab("controls");
    modal->open_tab("nothing");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(modal->close());
    modal->open();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"can_close controls 1", "on_close controls 1", "can_close controls 0",
                                             "on_close controls 0"}))
        << "reopening asks the tab again but does not rebuild it";
}

TEST_F(Dialogs, TypeNamesAndIds) {
    TabbedModal* tabbed = TabbedModal::create(ModalType::Default);
    tabbed->context.open();
    tabbed->add_tab("One", "one", [](ContextId, Element*) {}, nullptr, nullptr);
    ContextId c = tabbed->context;
    auto* radio = c.create_element<Radio>(tabbed->body);
    radio->add_option("x");
    auto* select = c.create_element<Select>(tabbed->body, std::vector<SelectOption>{{"a", "a"}}, "");
    auto* page = c.create_element<ConfigPage>(tabbed->body, 0u);
    struct Case {
        Element* element;
        const char* name;
    };
    const Case cases[] = {
        {tabbed, "TabbedModal"},
        {tabbed->overlay, "ModalOverlay"},
        {tabbed->header, "ConfigHeaderFooter"},
        {tabbed->get_tab_set(), "TabSet"},
        {tabbed->get_tab_set()->get_tabs()[0], "Tab"},
        {radio, "LabelRadio"},
        {radio->get_options()[0], "LabelRadioOption"},
        {select, "Select"},
        {select->get_option_elements()[0], "Option"},
        {c.create_element<Slider>(tabbed->body, SliderType::Double), "Slider"},
        {c.create_element<TextInput>(tabbed->body, false), "TextInput"},
        {c.create_element<Toggle>(tabbed->body, false), "Toggle"},
        {page, "ConfigPage"},
        {page->body, "ConfigBody"},
        {c.create_element<GameOption>(tabbed->body, "Go", [] {}, 0), "GameOption"},
        {c.create_element<PlayerCard>(tabbed->body, 0), "PlayerCard"},
        {c.create_element<BindingDisplay>(tabbed->body), "BindingDisplay"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.element->get_type_name(), k.name);
        EXPECT_EQ(k.element->get_id().rfind(std::string(k.name) + "-", 0), 0u) << k.element->get_id();
    }
    tabbed->context.close();
    Modal* plain = Modal::create(ModalType::Default);
    EXPECT_EQ(plain->get_type_name(), "Modal");
}

TEST_F(Dialogs, PagesShowTheirBarsOnRequest) {
    context.open();
    auto* page = context.create_element<ConfigPage>(root, 0u);
    EXPECT_EQ(prop(*page->header, P::Display), prop(*page->footer, P::Display));
    EXPECT_EQ(prop(*page, P::BorderBottomLeftRadius), "16dp");
    ConfigHeaderFooter* footer = page->add_footer();
    EXPECT_EQ(page->add_footer(), footer);
    EXPECT_EQ(prop(*page, P::BorderBottomLeftRadius), "0dp");
    EXPECT_EQ(prop(*footer, P::BorderBottomRightRadius), "16dp");
    EXPECT_EQ(prop(*footer, P::BorderTopWidth), "1.1dp");
    EXPECT_EQ(prop(*page->header, P::BorderBottomWidth), "1.1dp");
    EXPECT_EQ(prop(*page->header, P::BorderBottomLeftRadius), "");
    EXPECT_NE(prop(*page->add_header(), P::Display), prop(*page->body, P::Display) + "x");
    context.close();
}

// A configuration with one option of each type.
struct RowsConfig {
    zarnik::config::Config config{"Settings", "settings", false};
    RowsConfig(bool confirm = false) : config("Settings", "settings", confirm) {
        config.add_enum_option("quality", "Quality", "", {{1, "low", "Low"}, {5, "high", "High"}, {9, "ultra", "Ultra"}}, 5,
                               false);
        config.add_number_option("volume", "Volume", "", 0, 100, 1, 0, true, 80, false);
        config.add_string_option("name", "Name", "", "Player", false);
        config.add_bool_option("vsync", "", "", true, false);
    }
};

TEST_F(Dialogs, OptionRowsShowTheConfigurationAndReportEdits) {
    context.open();
    RowsConfig rows(true);
    auto& config = rows.config;
    std::vector<std::string> changes, hovers;
    auto on_change = [&](const std::string& id, zarnik::config::ConfigValue v) {
        std::string text = id + "=";
        if (auto* u = std::get_if<uint32_t>(&v)) text += std::to_string(*u);
        if (auto* b = std::get_if<bool>(&v)) text += *b ? "true" : "false";
        changes.push_back(text);
    };
    auto on_hover = [&](const std::string& id) { hovers.push_back(id); };
    auto* list = context.create_element<Container>(root, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    auto* e = context.create_element<ConfigOptionEnum>(list, "quality", 0, config, on_change, on_hover);
    auto* n = context.create_element<ConfigOptionNumber>(list, "volume", 1, config, on_change, on_hover);
    auto* s = context.create_element<ConfigOptionString>(list, "name", 2, config, on_change, on_hover);
    auto* b = context.create_element<ConfigOptionBool>(list, "vsync", 3, config, on_change, on_hover);
    struct Named {
        Element* row;
        const char* type;
    };
    for (Named r : {Named{e, "ConfigOptionEnum"}, Named{n, "ConfigOptionNumber"}, Named{s, "ConfigOptionString"},
                    Named{b, "ConfigOptionBool"}}) {
        EXPECT_EQ(r.row->get_type_name(), r.type);
    }
    EXPECT_EQ(e->get_radio()->get_index(), 1u);
    EXPECT_EQ(n->get_slider()->get_value(), 80);
    EXPECT_EQ(s->get_text_input()->get_text(), "Player");
    EXPECT_TRUE(b->get_toggle()->is_checked());
    EXPECT_EQ(prop(*b, P::PaddingTop), "0dp") << "no name: no top padding";

    // An enum value outside the choices checks none; picking reports the value, not the position.
    config.store_option_value("quality", uint32_t(7));
    e->refresh_value();
    EXPECT_EQ(e->get_radio()->get_index(), 3u);
    frame();
    click(*e->get_radio()->get_options()[2]);
    EXPECT_EQ(changes, (std::vector<std::string>{"quality=9"}));
    EXPECT_EQ(hovers.back(), "quality");
    EXPECT_EQ(std::get<uint32_t>(config.get_option_value("quality")), 5u) << "rows never write the configuration";

    // Pending values are what the rows show while the configuration waits for an apply.
    config.store_option_value("vsync", false);
    b->refresh_value();
    EXPECT_FALSE(b->get_toggle()->is_checked());

    // Disabled: a number disables its whole row, a bool only its control; an enum each choice.
    config.set_option_disabled("volume", true);
    config.set_option_disabled("vsync", true);
    config.set_enum_value_disabled("quality", 1, true);
    for (ConfigOptionElement* row : std::initializer_list<ConfigOptionElement*>{e, n, s, b}) row->refresh_disabled();
    EXPECT_FALSE(n->is_enabled());
    EXPECT_FALSE(n->get_slider()->is_enabled());
    EXPECT_TRUE(b->is_enabled());
    EXPECT_FALSE(b->get_toggle()->is_enabled());
    EXPECT_TRUE(e->get_radio()->get_options()[0]->is_enabled());
    EXPECT_FALSE(e->get_radio()->get_options()[1]->is_enabled());
    config.set_option_disabled("quality", true);
    e->refresh_disabled();
    for (RadioOption* o : e->get_radio()->get_options()) EXPECT_FALSE(o->is_enabled());
    config.set_option_disabled("quality", false);
    e->refresh_disabled();
    EXPECT_TRUE(e->get_radio()->get_options()[2]->is_enabled());
    EXPECT_FALSE(e->get_radio()->get_options()[1]->is_enabled());

    // Hidden rows take no space and no focus; descriptions show beside the radio group.
    config.set_option_hidden("name", true);
    s->update_hidden();
    EXPECT_EQ(prop(*s, P::Display), "none");
    EXPECT_FALSE(s->is_enabled());
    config.set_option_hidden("name", false);
    s->update_hidden();
    EXPECT_EQ(prop(*s, P::Display), "flex");
    config.set_option_description("quality", "Needs a restart");
    e->update_description();
    frame();
    EXPECT_EQ(e->get_description_label()->get_base()->GetInnerText(), "Needs a restart");
    EXPECT_EQ(prop(*e->get_description_label(), P::Color), rgba(theme::Primary));
    context.close();
}

TEST_F(Dialogs, GameOptionRunsItsCallbackWhileEnabled) {
    context.open();
    int presses = 0;
    auto* option = context.create_element<GameOption>(root, "Start Game", [&] { ++presses; }, 0);
    auto* odd = context.create_element<GameOption>(root, "Odd", [] {}, 7);
    EXPECT_EQ(prop(*odd, P::JustifyContent), "");
    frame();
    click(*option);
    EXPECT_EQ(presses, 1);
    option->set_enabled(false);
    move_to(1000, 1000);
    click(*option);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(option->is_style_enabled("hover"));
    EXPECT_EQ(prop(*option, P::Opacity), "0.5");
    EXPECT_EQ(prop(*option, P::Focus), "none");
    option->set_title("Continue");
    frame();
    EXPECT_EQ(option->get_title_label()->get_base()->GetInnerText(), "Continue");
    context.close();
}

TEST_F(Dialogs, BindingDisplayShowsTheFallbackForAnEmptyBinding) {
    context.open();
    auto* binding = context.create_element<BindingDisplay>(root);
    binding->set_binding_text("UNKNOWN");
    frame();
    EXPECT_EQ(binding->get_label()->get_base()->GetInnerText(), "");
    EXPECT_EQ(prop(*binding->get_label(), P::Display), "none");
    EXPECT_EQ(prop(*binding->get_fallback(), P::Display), "block");
    binding->set_binding_text("unknown");
    frame();
    EXPECT_EQ(binding->get_label()->get_base()->GetInnerText(), "unknown");
    binding->set_capturing(true);
    EXPECT_EQ(prop(*binding->get_indicator(), P::Opacity), "1");
    EXPECT_EQ(prop(*binding->get_label(), P::Opacity), "0");
    binding->set_capturing(false);
    EXPECT_EQ(prop(*binding->get_fallback(), P::Opacity), "1");
    EXPECT_EQ(prop(*binding->get_fallback(), P::Display), "none");
    context.close();
}

TEST_F(Dialogs, SharedPromptRunsOneActionAndReplacesAShownPrompt) {
    init_prompt_context();
    ContextId prompt = get_prompt_context();
    std::vector<std::string> log;
    open_confirm_prompt("Quit?", "Progress is lost.", "Quit", "Stay", [&] { log.push_back("quit"); },
                        [&] { log.push_back("stay"); }, ButtonStyle::Danger, ButtonStyle::Tertiary, true);
    EXPECT_TRUE(is_context_shown(prompt));
    PromptElements e = get_prompt_elements();
    EXPECT_EQ(prompt.get_autofocus_element(), e.cancel);
    frame();
    EXPECT_EQ(e.header->get_base()->GetInnerText(), "Quit?");
    click(*e.confirm);
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
    EXPECT_FALSE(is_context_shown(prompt));

    open_confirm_prompt("A", "", "Yes", "No", [&] { log.push_back("yes A"); }, [&] { log.push_back("no A"); },
                        ButtonStyle::Primary, ButtonStyle::Tertiary, false);
    EXPECT_EQ(prompt.get_autofocus_element(), e.confirm);
    open_message_prompt("B", "Done.", "OK", [&] { log.push_back("ok B"); }, ButtonStyle::Primary);
    EXPECT_EQ(log.back(), "no A") << "the replaced prompt counts as dismissed";
    EXPECT_EQ(prop(*e.confirm, P::Display), "none");
    close_prompt();
    EXPECT_EQ(log.back(), "ok B");
    EXPECT_FALSE(is_context_shown(prompt));
    close_prompt();
    EXPECT_EQ(log.size(), 3u);

    open_wait_prompt("Installing", "Please wait.");
    EXPECT_EQ(prop(*e.cancel, P::Display), "none");
    close_prompt();
    EXPECT_FALSE(is_context_shown(prompt));
    EXPECT_EQ(log.size(), 3u);
}

// Player cards read the input layer's assignment, fed here with a keyboard press and a virtual
// controller's button.
class PlayerCards : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Card Pad";
        pad = SDL_GameControllerOpen(SDL_JoystickAttachVirtualEx(&desc));
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        zi::register_controller(pad);
        zi::set_single_player_mode(false);
    }
    void TearDown() override {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        zi::unregister_controller(id);
        SDL_GameControllerClose(pad);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        Dialogs::TearDown();
    }
    void press_keyboard() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_A;
        process_player_assignment_event(event);
    }
    void press_pad() {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.which = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        event.cbutton.button = SDL_CONTROLLER_BUTTON_A;
        process_player_assignment_event(event);
    }
    std::vector<PlayerCard*> make_cards(int count) {
        auto* row = context.create_element<Container>(root, FlexDirection::Row, JustifyContent::FlexStart, 0u);
        row->set_gap(16, Unit::Dp);
        row->set_padding(16, Unit::Dp);
        std::vector<PlayerCard*> cards;
        for (int i = 0; i < count; ++i) cards.push_back(context.create_element<PlayerCard>(row, i));
        return cards;
    }
    static void update(const std::vector<PlayerCard*>& cards) {
        for (PlayerCard* card : cards) card->update();
    }
    SDL_GameController* pad = nullptr;
};

TEST_F(PlayerCards, FollowTheAssignment) {
    context.open();
    auto cards = make_cards(4);
    auto big = context.create_element<PlayerCard>(root, 200);
    EXPECT_EQ(cards[0]->get_status(), PlayerCardStatus::None);
    update(cards);
    for (PlayerCard* card : cards) EXPECT_EQ(card->get_status(), PlayerCardStatus::Waiting);

    start_player_assignment();
    update(cards);
    EXPECT_EQ(cards[0]->get_status(), PlayerCardStatus::Listening);
    EXPECT_EQ(prop(*cards[0]->get_box(), P::BackgroundColor), rgba(theme::PrimaryL, 51));
    EXPECT_EQ(cards[0]->get_add_player_pill(), nullptr);

    press_keyboard();
    update(cards);
    EXPECT_EQ(cards[0]->get_status(), PlayerCardStatus::Keyboard);
    ASSERT_NE(cards[1]->get_add_player_pill(), nullptr) << "a second keyboard player is offered";
    EXPECT_EQ(cards[1]->get_add_player_pill()->get_debug_name(), "AddMultiplayerPill");

    press_pad();
    set_time_ms(start_ms + 100);
    update(cards);
    EXPECT_EQ(cards[1]->get_status(), PlayerCardStatus::Controller);
    EXPECT_EQ(cards[1]->get_add_player_pill(), nullptr);
    // 0.1 s after the press: scale 1 + 0.15 (1 - 0.4), alpha 200 + 55 x 0.6.
    EXPECT_EQ(prop(*cards[1]->get_status_icon(), P::Color), rgba(theme::Text, 233));
    EXPECT_EQ(prop(*cards[1]->get_status_icon(), P::Transform), "rotate(0deg) scale(1.09, 1.09)");
    set_time_ms(start_ms + 300);
    update(cards);
    EXPECT_EQ(prop(*cards[1]->get_status_icon(), P::Color), rgba(theme::Text, 200));

    // The pill gives the keyboard to the next player; it goes at the next update.
    update(cards);
    frame();
    ASSERT_NE(cards[2]->get_add_player_pill(), nullptr);
    click(*cards[2]->get_add_player_pill());
    update(cards);
    EXPECT_EQ(cards[2]->get_status(), PlayerCardStatus::Keyboard);
    EXPECT_EQ(cards[2]->get_add_player_pill(), nullptr);
    EXPECT_EQ(cards[3]->get_status(), PlayerCardStatus::Listening);

    big->update();
    EXPECT_EQ(big->get_status(), PlayerCardStatus::Waiting);
    stop_player_assignment();
    context.close();
}

class DialogGolden : public Dialogs {
protected:
    DialogGolden() = default;
};

TEST_F(DialogGolden, TabbedModalWithOptionRows) {
    RowsConfig rows;
    rows.config.add_bool_option("hidden", "Hidden", "", false, true);
    rows.config.add_string_option("locked", "Locked", "", "Read only", false);
    rows.config.set_option_disabled("locked", true);
    TabbedModal* modal = TabbedModal::create(ModalType::Default);
    modal->context.open();
    auto noop_change = [](const std::string&, zarnik::config::ConfigValue) {};
    auto noop_hover = [](const std::string&) {};
    modal->add_tab("General", "general", [&](ContextId c, Element* body) {
        auto* page = c.create_element<ConfigPage>(body, 0u);
        Element* left = page->body->left;
        c.create_element<ConfigOptionEnum>(left, "quality", 0, rows.config, noop_change, noop_hover);
        c.create_element<ConfigOptionNumber>(left, "volume", 1, rows.config, noop_change, noop_hover);
        c.create_element<ConfigOptionString>(left, "name", 2, rows.config, noop_change, noop_hover);
        Element* right = page->body->right;
        c.create_element<ConfigOptionBool>(right, "vsync", 3, rows.config, noop_change, noop_hover);
        c.create_element<ConfigOptionBool>(right, "hidden", 4, rows.config, noop_change, noop_hover);
        auto* locked = c.create_element<ConfigOptionString>(right, "locked", 5, rows.config, noop_change, noop_hover);
        locked->refresh_disabled();
    }, nullptr, nullptr);
    modal->add_tab("Controls", "controls", [](ContextId, Element*) {}, nullptr, nullptr);
    modal->context.close();
    modal->open();
    frame();
    compare("tabbed_modal");
    modal->close();
}

TEST_F(PlayerCards, GoldenWithAFocusedGameOption) {
    context.open();
    root->set_background_color_theme(theme::Background1, -1);
    // Keyboard, controller, listening (with the add-player pill), waiting, and one never
    // updated (only its number).
    auto cards = make_cards(5);
    start_player_assignment();
    press_keyboard();
    press_pad();
    set_time_ms(start_ms + 1000);
    for (int i = 0; i < 4; ++i) cards[std::size_t(i)]->update();
    auto* menu = context.create_element<Container>(root, FlexDirection::Column, JustifyContent::FlexStart, 0u);
    menu->set_width(420, Unit::Dp);
    menu->set_padding(16, Unit::Dp);
    auto* start = context.create_element<GameOption>(menu, "Start Game", [] {}, 0);
    context.create_element<GameOption>(menu, "Settings", [] {}, 0);
    context.create_element<GameOption>(menu, "Exit", [] {}, 2)->set_enabled(false);
    frame();
    start->focus();
    set_time_ms(start_ms + 375);
    frame();
    context.close();
    compare("cards_and_menu");
    stop_player_assignment();
}

} // namespace
} // namespace zarnikui

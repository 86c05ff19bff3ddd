#include "zarnikui/core/element.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "ui_fixture.hpp"
#include "uiengine/controls.hpp"

namespace zarnikui {
namespace {

using test::Probe;

class Elements : public test::ContextTest {
protected:
    Probe* make(Element* parent, bool can_set_text = false) {
        return context.create_element<Probe>(parent, test::all_events, "div", can_set_text);
    }
};

TEST_F(Elements, TextIsEscapedAndAppliedAtTheNextPass) {
    Probe* label = make(root, true);
    Probe* box = make(root, false);
    label->set_text("<&\">\n");
    box->set_text("ignored");
    EXPECT_EQ(label->get_base()->GetNumChildren(), 0);
    frame();
    // The markup the engine got: one text run "<&\">" and a line break.
    ASSERT_EQ(label->get_base()->GetNumChildren(), 2);
    EXPECT_EQ(label->get_base()->GetInnerText(), "<&\">");
    EXPECT_EQ(label->get_base()->GetChild(1)->GetTagName(), "br");
    EXPECT_EQ(Element::escape_text("<&\">\n\r\t"), "&lt;&amp;&quot;&gt;<br/>\r\t");
    EXPECT_EQ(box->get_base()->GetNumChildren(), 0);
    label->set_text_unescaped("<b>bold</b>");
    frame();
    EXPECT_EQ(label->get_base()->GetChild(0)->GetTagName(), "b");
}

TEST_F(Elements, DisabledStatePassesDownAndReportsEachChange) {
    Probe* parent = make(root);
    Probe* child = make(parent);
    Probe* grandchild = make(child);
    Probe* own = make(parent);
    own->set_enabled(false);
    EXPECT_TRUE(own->get_base()->HasAttribute("disabled"));
    own->heard.clear();

    parent->set_enabled(false);
    for (Probe* p : {parent, child, grandchild}) {
        EXPECT_TRUE(p->get_base()->HasAttribute("disabled"));
        ASSERT_EQ(p->count(EventType::Enable), 1);
        EXPECT_FALSE(std::get<EventEnable>(p->heard.back().payload).active);
    }
    EXPECT_EQ(own->count(EventType::Enable), 0);  // already disabled on its own
    EXPECT_FALSE(child->is_enabled());
    // A child made under a disabled parent follows it only at the parent's next change.
    Probe* late = make(parent);
    EXPECT_FALSE(late->get_base()->HasAttribute("disabled"));

    parent->set_enabled(true);
    for (Probe* p : {parent, child, grandchild}) {
        EXPECT_FALSE(p->get_base()->HasAttribute("disabled"));
        EXPECT_TRUE(std::get<EventEnable>(p->heard.back().payload).active);
    }
    EXPECT_TRUE(own->get_base()->HasAttribute("disabled"));
    EXPECT_FALSE(own->is_enabled());
    EXPECT_TRUE(child->is_enabled());
}

TEST_F(Elements, ChildrenAreRemovedMovedAndDestroyedFirst) {
    Probe* a = make(root);
    Probe* b = make(root);
    Probe* child = make(a);
    Probe* other = make(a);
    EXPECT_FALSE(a->remove_child(b->get_resource_id(), true));
    EXPECT_EQ(a->get_children().size(), 2u);
    EXPECT_TRUE(a->remove_child(child->get_resource_id(), false));
    EXPECT_EQ(child->get_base()->GetParentNode(), a->get_base());  // still attached
    EXPECT_EQ(child->get_parent(), a);

    child->set_parent(b);
    EXPECT_EQ(child->get_base()->GetParentNode(), b->get_base());
    EXPECT_EQ(b->get_children(), std::vector<Element*>{child});
    Probe* loose = context.create_element<Probe>(nullptr);
    loose->set_parent(b);  // unattached: stays so
    EXPECT_EQ(loose->get_base()->GetParentNode(), nullptr);

    // Destroying a parent destroys its tracked children first; both handles go stale.
    ResourceId other_handle = other->get_resource_id();
    uiengine::Element* a_base = a->get_base();
    int before = root->get_base()->GetNumChildren();
    context.destroy_element(a);
    EXPECT_EQ(root->get_base()->GetNumChildren(), before - 1);
    EXPECT_NE(a_base, root->get_base()->GetChild(0));
    EXPECT_FALSE(root->remove_child(other_handle, true));
}

// Markup set on a text parent replaces its engine children, those of elements included: such
// an element is later destroyed without touching the engine element that went.
TEST_F(Elements, ElementsUnderTextParentsSurviveTheirEngineElements) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Probe* label = make(root, true);
    Probe* inner = make(label);
    Probe* inner_child = make(inner);
    EXPECT_TRUE(label->get_children().empty());  // a text parent tracks no children
    label->set_text("replaced");
    frame();
    EXPECT_EQ(inner->get_base(), nullptr);
    inner->set_width(10, Unit::Px);  // kept in the style, no engine element to reach
    EXPECT_EQ(inner->get_properties().count(uiengine::PropertyId::Width), 1u);
    context.destroy_element(label);
    ResourceId child_handle = inner_child->get_resource_id();
    context.destroy_element(inner);  // takes its tracked child with it
    EXPECT_EXIT(context.destroy_resource(child_handle), ::testing::ExitedWithCode(1), "doesn't exist");
}

TEST_F(Elements, FocusStates) {
    Probe* plain = make(root);
    Probe* stop = make(root);
    stop->set_tab_index_auto();
    Probe* hidden = make(root);
    hidden->set_tab_index_auto();
    hidden->hide();
    Probe* off = make(root);
    off->set_enabled(false);
    Probe* no_focus = make(root);
    no_focus->set_focus(Focus::None);
    Probe* parent_off = make(root);
    Probe* under_disabled = make(parent_off);
    under_disabled->set_tab_index_auto();
    parent_off->set_enabled(false);
    frame();
    EXPECT_EQ(plain->get_focus_state(), FocusState::Focusable);
    EXPECT_EQ(stop->get_focus_state(), FocusState::TabStop);
    EXPECT_EQ(hidden->get_focus_state(), FocusState::Unfocusable);
    EXPECT_EQ(off->get_focus_state(), FocusState::Unfocusable);
    EXPECT_EQ(no_focus->get_focus_state(), FocusState::Unfocusable);
    EXPECT_EQ(under_disabled->get_focus_state(), FocusState::TabStop);  // only its own flag counts
}

TEST_F(Elements, InputValuesConvert) {
    Probe* p = make(root);
    struct Case {
        InputValue value;
        uint32_t as_u32;
        float as_float;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {std::monostate{}, 0, 0.0f},
        {uint32_t(4294967295u), 4294967295u, 4294967296.0f},
        {2.9f, 2, 2.9f},
        {-1.5f, 4294967295u, -1.5f},
        {5e9, 705032704u, 5e9f},  // the low 32 bits of 5000000000
        {nan, 0, nan},
        {std::numeric_limits<double>::infinity(), 4294967295u, std::numeric_limits<float>::infinity()},
        {-1e30, 0, -1e30f},
    };
    for (const Case& c : cases) {
        p->value = c.value;
        EXPECT_EQ(p->get_input_value_u32(), c.as_u32) << c.value.index();
        float f = p->get_input_value_float();
        if (std::isnan(c.as_float)) {
            EXPECT_TRUE(std::isnan(f));
        } else {
            EXPECT_EQ(f, c.as_float);
        }
    }
    p->set_input_value(uint32_t(3));  // the base ignores it
    p->value = std::monostate{};
    EXPECT_EQ(p->get_input_value_u32(), 0u);
}

TEST_F(Elements, AttributesAndSelectParts) {
    Probe* div = make(root);
    EXPECT_EQ(div->get_input_text(), "");
    div->set_input_text("abc");
    EXPECT_EQ(div->get_input_text(), "abc");
    div->set_select_value("x");  // not a select: nothing
    EXPECT_EQ(div->get_input_text(), "abc");
    div->set_src("icons/Caret.svg");
    EXPECT_EQ(div->get_base()->GetAttribute("src")->to_string(), "icons/Caret.svg");
    EXPECT_THROW(div->get_select_child("selectbox"), std::runtime_error);

    auto* select = context.create_element<Probe>(root, 0, "select", true);
    select->set_text_unescaped("<option value='a'>A</option><option value='b'>B</option>");
    frame();
    select->set_select_value("b");
    EXPECT_EQ(static_cast<uiengine::ElementFormControlSelect*>(select->get_base())->GetSelection(), 1);
    {
        Element box = select->get_select_child("selectbox");
        EXPECT_TRUE(box.is_shim());
        box.set_background_color_theme(theme::Primary, -1);
    }
    EXPECT_EQ(static_cast<uiengine::ElementFormControlSelect*>(select->get_base())->GetNumOptions(), 2);
    EXPECT_FALSE(select->is_rml_pseudo_class_set("hover"));
}

// ---- Pseudo-class styles ----

TEST_F(Elements, PseudoClassStylesApplyWhileAllTheirNamesAreOn) {
    Probe* p = make(root);
    const Color a{1, 1, 1, 255}, b{2, 2, 2, 255}, c{3, 3, 3, 255};
    auto colour = [&] {
        auto* prop = p->get_base()->GetLocalProperty(uiengine::PropertyId::Color);
        auto col = prop ? std::get<uiengine::Colourb>(prop->value) : uiengine::Colourb{0, 0, 0, 0};
        return Color{col.red, col.green, col.blue, col.alpha};
    };
    Style hover(ResourceId{0}), both(ResourceId{0}), later(ResourceId{0});
    hover.set_color(b);
    both.set_color(c);
    p->add_style(&hover, "hover");
    p->add_style_for_pseudo_classes(&both, {"hover", "disabled"});
    p->set_color(a);

    EXPECT_FALSE(p->is_style_enabled("hover"));
    p->set_style_enabled("hover", true);
    EXPECT_EQ(colour(), b);  // "both" still waits for "disabled"
    p->set_style_enabled("disabled", true);
    EXPECT_EQ(colour(), c);
    p->set_style_enabled("disabled", false);
    EXPECT_EQ(colour(), b);
    p->set_style_enabled("hover", true);  // already on: nothing changes
    p->set_style_enabled("hover", false);
    EXPECT_FALSE(p->is_style_enabled("hover"));
    EXPECT_EQ(colour(), a);  // the resting colour comes back

    // A style registered while its name is on applies only at the next application, and the
    // later of two applying styles wins.
    p->set_style_enabled("hover", true);
    later.set_color(a);
    p->add_style(&later, "hover");
    EXPECT_EQ(colour(), b);
    p->apply_styles();
    EXPECT_EQ(colour(), a);

    // With no resting colour, what a style set stays when it stops applying.
    Probe* bare = make(root);
    bare->add_style(&hover, "focus");
    bare->set_style_enabled("focus", true);
    bare->set_style_enabled("focus", false);
    EXPECT_NE(bare->get_base()->GetLocalProperty(uiengine::PropertyId::Color), nullptr);
}

} // namespace
} // namespace zarnikui

// Arrow-key navigation through navigation groups, driven by keys into a real engine context.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"
#include "uiengine/input.hpp"

namespace zarnikui {
namespace {

using test::Probe;
using uiengine::Input::KI_DOWN;
using uiengine::Input::KI_LEFT;
using uiengine::Input::KI_RIGHT;
using uiengine::Input::KI_UP;

class Navigation : public test::ContextTest {
protected:
    // A 40x20 tab stop.
    Probe* item(Element* parent) {
        auto* p = context.create_element<Probe>(parent);
        p->set_width(40, Unit::Px);
        p->set_height(20, Unit::Px);
        p->set_nav_auto_all();
        return p;
    }
    Probe* group(Element* parent, NavLayout layout, bool row = false) {
        auto* g = context.create_element<Probe>(parent);
        g->register_in_ancestor_group(layout);
        if (row) g->set_display(Display::Flex);
        return g;
    }
    bool focused(const Element* e) { return engine().GetFocusElement() == e->get_base(); }
    // Focuses the element, presses the key; true when the engine saw the key consumed.
    bool press_from(Element* from, uiengine::Input::KeyIdentifier k) {
        frame();
        EXPECT_TRUE(from->focus());
        bool consumed = false;
        input([&](uiengine::Context& c) { consumed = !c.ProcessKeyDown(k, 0); });
        return consumed;
    }
};

TEST_F(Navigation, ListsStepWrapAndGoOnInTheEnclosingGroup) {
    Probe* list = group(root, NavLayout::Vertical);
    Probe* a = item(list);
    Probe* b = item(list);
    Probe* c = item(list);
    Probe* after = item(root);
    EXPECT_TRUE(press_from(b, KI_DOWN));
    EXPECT_TRUE(focused(c));
    press_from(c, KI_DOWN);  // past the end: the next member of the Document
    EXPECT_TRUE(focused(after));
    press_from(after, KI_UP);  // into the list from below: its last member
    EXPECT_TRUE(focused(c));
    list->set_nav_wrap(true);
    press_from(c, KI_DOWN);
    EXPECT_TRUE(focused(a));
    press_from(a, KI_UP);
    EXPECT_TRUE(focused(c));
    // The Document remembers the focus at its next update.
    frame();
    EXPECT_EQ(context.get_last_focused_element(), c);
}

TEST_F(Navigation, OnlyAPlainListOfTheKeysAxisWraps) {
    Probe* grid = group(root, NavLayout::GridRows);
    grid->set_nav_wrap(true);
    Probe* first = item(grid);
    Probe* last = item(grid);
    Probe* after = item(root);
    press_from(last, KI_DOWN);
    EXPECT_TRUE(focused(after));
    press_from(first, KI_DOWN);
    EXPECT_TRUE(focused(last));
}

TEST_F(Navigation, GridsKeepTheColumnOrTakeTheLastOfAShorterRow) {
    Probe* grid = group(root, NavLayout::GridRows);
    Probe* row1 = group(grid, NavLayout::GridColumns, true);
    Probe* row2 = group(grid, NavLayout::GridColumns, true);
    Probe* row3 = group(grid, NavLayout::GridColumns, true);
    Probe* r1[3] = {item(row1), item(row1), item(row1)};
    Probe* r2[2] = {item(row2), item(row2)};
    Probe* r3[3] = {item(row3), item(row3), item(row3)};
    press_from(r1[1], KI_DOWN);
    EXPECT_TRUE(focused(r2[1]));
    press_from(r1[2], KI_DOWN);
    EXPECT_TRUE(focused(r2[1]));  // the shorter row's last
    press_from(r2[0], KI_DOWN);
    EXPECT_TRUE(focused(r3[0]));
    press_from(r3[2], KI_UP);
    EXPECT_TRUE(focused(r2[1]));
    press_from(r1[0], KI_RIGHT);
    EXPECT_TRUE(focused(r1[1]));
}

TEST_F(Navigation, FreeGroupsPickTheNearestMemberInTheKeysDirection) {
    Probe* free = group(root, NavLayout::Free);
    free->set_position(Position::Relative);
    free->set_height(300, Unit::Px);
    auto place = [&](float x, float y) {
        Probe* p = item(free);
        p->set_position(Position::Absolute);
        p->set_left(x, Unit::Px);
        p->set_top(y, Unit::Px);
        return p;
    };
    Probe* origin = place(10, 100);
    Probe* level = place(70, 100);   // 20 to the right, level with it
    Probe* lower = place(70, 160);   // 20 to the right, lower
    Probe* nearer = place(60, 140);  // 10 to the right
    press_from(origin, KI_RIGHT);
    EXPECT_TRUE(focused(nearer));
    nearer->set_enabled(false);
    press_from(origin, KI_RIGHT);
    EXPECT_TRUE(focused(level));  // equal gaps across the key: the smaller gap along it wins
    press_from(level, KI_DOWN);
    EXPECT_TRUE(focused(lower));
}

TEST_F(Navigation, AKeyNoGroupCanUseIsConsumedAtTheDocument) {
    Probe* only = item(root);
    // Not a tab stop, so not in any list; the engine's own navigation would go there.
    Probe* elsewhere = context.create_element<Probe>(root);
    elsewhere->set_height(20, Unit::Px);
    only->set_nav(NavDirection::Down, *elsewhere);
    EXPECT_TRUE(press_from(only, KI_DOWN));
    EXPECT_TRUE(focused(only));
    // Keys other than arrows are left to the rest of the handling.
    bool consumed = false;
    input([&](uiengine::Context& c) { consumed = !c.ProcessKeyDown(uiengine::Input::KI_A, 0); });
    EXPECT_FALSE(consumed);
}

TEST_F(Navigation, EnteringAGroupAcrossItsAxisTakesThePreferredOrNearestMember) {
    // Above the row, over its third member: the nearest by the smaller of its two gaps.
    Probe* top = item(root);
    top->set_margin_left(130, Unit::Px);
    top->set_margin_bottom(50, Unit::Px);
    Probe* row = group(root, NavLayout::Horizontal, true);
    Probe* members[3] = {item(row), item(row), item(row)};
    press_from(top, KI_DOWN);
    EXPECT_TRUE(focused(members[2]));
    members[0]->set_nav_preferred(true);
    press_from(top, KI_DOWN);
    EXPECT_TRUE(focused(members[0]));
    // An element left out of its group's list (its ancestor hidden) cannot navigate; nor does
    // the engine's own navigation here.
    members[0]->set_nav_none(NavDirection::Up);
    row->hide();
    frame();
    bool consumed = false;
    input([&](uiengine::Context& c) { consumed = !c.ProcessKeyDown(KI_UP, 0); });
    EXPECT_FALSE(consumed);
    EXPECT_TRUE(focused(members[0]));
}

TEST_F(Navigation, MemberListsLeaveOutEmptyGroupsAndListTheCurrentElement) {
    Probe* empty = group(root, NavLayout::Vertical);
    context.create_element<Probe>(empty);  // no tab stop anywhere below
    Probe* outer = item(root);
    Probe* inner = item(outer);  // a tab stop inside a tab stop that is no group
    Probe* current = context.create_element<Probe>(root);  // focusable, no tab stop
    current->set_height(20, Unit::Px);
    press_from(current, KI_UP);
    EXPECT_EQ(root->get_nav_members(), (std::vector<Element*>{outer, inner, current}));
    EXPECT_TRUE(focused(inner));
    EXPECT_EQ(inner->find_nav_group_ancestor(), root);
    EXPECT_EQ(root->find_nav_group_ancestor(), nullptr);
    EXPECT_EQ(context.create_element<Probe>(nullptr)->find_nav_group_ancestor(), nullptr);
}

} // namespace
} // namespace zarnikui

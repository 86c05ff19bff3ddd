#include "zarnikui/core/ui_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ui_fixture.hpp"
#include "zarnikui/core/ui_state.hpp"

namespace zarnikui {
namespace {

using test::Probe;

class Contexts : public test::UiTest {};

TEST_F(Contexts, HandlesOfRootElementsAndStyles) {
    ContextId context = test::UiTest::open_shown_context();
    EXPECT_EQ(context.get_root_element()->get_resource_id(), root_resource_id);
    EXPECT_EQ(root_resource_id.id, 0x00100000u);
    EXPECT_EQ(get_resource_from_current_context(root_resource_id)->is_element(), true);

    auto* first = context.create_element<Probe>(context.get_root_element());
    EXPECT_EQ(first->get_resource_id().id, 0x40100001u);  // index 1, generation 1, element bit
    EXPECT_EQ(first->get_id(), "Probe-1074790401");
    EXPECT_EQ(first->get_base()->GetId(), "Probe-1074790401");
    Style* style = context.create_style();
    EXPECT_EQ(style->get_resource_id().id, 0x00100002u);
    EXPECT_FALSE(style->is_element());

    // A style reserved first in another context takes index 1 without the element bit.
    context.close();
    ContextId other = create_context();
    other.open();
    EXPECT_EQ(other.reserve_resource(false).id, 0x00100001u);
    // Reserved but not stored: resolves to nothing, without an error.
    EXPECT_EQ(get_resource_from_current_context(ResourceId{0x00100001u}), nullptr);
    EXPECT_TRUE(other.open_if_not_open() == false);
    other.close();
    EXPECT_TRUE(other.open_if_not_open());
    EXPECT_EQ(try_close_current_context(), other);
    EXPECT_TRUE(try_close_current_context().is_none());
}

TEST_F(Contexts, CaptureFlagsAndDocumentLookup) {
    ContextId context = create_context();
    EXPECT_TRUE(context.captures_input());
    EXPECT_TRUE(context.captures_mouse());
    set_context_captures_input(context, false);
    EXPECT_FALSE(context.captures_input());
    EXPECT_EQ(find_context_for_document(context.get_document()), context);
    // A handle that never existed reads as false and takes no change.
    ContextId never{0x3FF00FFF};
    EXPECT_FALSE(never.captures_input());
    set_context_captures_mouse(never, true);
    EXPECT_FALSE(never.captures_mouse());
    EXPECT_TRUE(find_context_for_document(nullptr).is_none());
}

TEST_F(Contexts, DocumentsCountTheirDebugNames) {
    ContextId a = create_context();
    ContextId b = create_context();
    std::string first = a.get_root_element()->get_debug_name();
    std::string second = b.get_root_element()->get_debug_name();
    ASSERT_EQ(first.rfind("Document #", 0), 0u);
    EXPECT_EQ(std::stoi(second.substr(10)), std::stoi(first.substr(10)) + 1);
}

TEST(ContextsWithoutUi, CreatingBeforeSetUpGivesNone) {
    EXPECT_EQ(create_empty_document(), nullptr);
    EXPECT_FALSE(is_any_context_shown());
    EXPECT_TRUE(create_context().is_none());
    hide_all_contexts();  // nothing to do, no harm
}

TEST_F(Contexts, HideAllHidesEveryShownDocumentInOrder) {
    ContextId a = create_context();
    ContextId b = create_context();
    show_context(a);
    show_context(b);
    show_context(a);  // already shown: reported, and listed again on top
    ASSERT_EQ(get_ui_state()->shown.size(), 3u);
    EXPECT_EQ(get_ui_state()->shown.back().id, a);
    EXPECT_TRUE(a.get_document()->IsShown());
    EXPECT_TRUE(is_context_shown(b));
    hide_all_contexts();
    EXPECT_FALSE(is_any_context_shown());
    EXPECT_FALSE(a.get_document()->IsShown());
    EXPECT_FALSE(b.get_document()->IsShown());
}

// ---- The update pass ----

TEST_F(Contexts, UpdatePassDeliversOneUpdatePerElementAndAppliesTexts) {
    ContextId context = open_shown_context();
    Document* root = context.get_root_element();
    auto* a = context.create_element<Probe>(root, test::all_events, "div", true);
    auto* gone = context.create_element<Probe>(root);
    Style* style = context.create_style();
    a->queue_update();
    a->queue_update();
    context.queue_update(style->get_resource_id());  // a bare style: skipped
    a->set_text("first");
    a->set_text("second");
    gone->set_text("never");
    gone->queue_update();
    context.destroy_element(gone);
    // An Update handler: its text applies in this pass, its update waits for the next.
    int passes = 0;
    a->on_event = [&](const Event& e) {
        if (e.type == EventType::Update && passes++ == 0) {
            a->queue_update();
            a->set_text("from the handler");
        }
    };
    EXPECT_EQ(a->get_base()->GetInnerText(), "");
    frame();
    EXPECT_EQ(a->count(EventType::Update), 1);  // two requests and the store: one event
    EXPECT_EQ(a->get_base()->GetInnerText(), "from the handler");
    frame();
    EXPECT_EQ(a->count(EventType::Update), 2);
    frame();
    EXPECT_EQ(a->count(EventType::Update), 2);

    // Two texts before one pass: both applied in order, the later stays.
    a->set_text("x");
    a->set_text("y");
    frame();
    EXPECT_EQ(a->get_base()->GetInnerText(), "y");
}

TEST_F(Contexts, RootHandleUpdatesReachTheDocument) {
    ContextId context = open_shown_context();
    Document* root = context.get_root_element();
    auto* probe = context.create_element<Probe>(root);
    frame();
    probe->focus();  // the focus event asks the Document to read the focus again
    EXPECT_EQ(context.get_last_focused_element(), nullptr);
    frame();
    EXPECT_EQ(context.get_last_focused_element(), probe);
    // Destroying the remembered element clears the record first.
    context.destroy_element(probe);
    EXPECT_EQ(context.get_last_focused_element(), nullptr);
}

TEST_F(Contexts, WorkQueuedInAHiddenContextWaitsUntilItIsShown) {
    ContextId context = create_context();
    context.open();
    auto* probe = context.create_element<Probe>(context.get_root_element(), test::all_events, "div", true);
    probe->set_text("later");
    frame();
    EXPECT_EQ(probe->count(EventType::Update), 0);
    show_context(context);
    frame();
    EXPECT_EQ(probe->count(EventType::Update), 1);
    EXPECT_EQ(probe->get_base()->GetInnerText(), "later");
}

TEST_F(Contexts, DestroyedResourcesGoStaleAndTheirSlotWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ContextId context = open_shown_context();
    auto* probe = context.create_element<Probe>(context.get_root_element());
    ResourceId handle = probe->get_resource_id();
    context.destroy_resource(handle);
    ResourceId next = context.reserve_resource(true);
    EXPECT_NE(next.id & 0xFFFFF, handle.id & 0xFFFFF);
    EXPECT_EXIT(get_resource_from_current_context(handle), ::testing::ExitedWithCode(1),
                "Failed to get a UI resource from the current open UI context");
}

// Elements of the root wrapper are destroyed at shut-down, those destroyed before are skipped,
// and everything else a context holds goes with it.
TEST_F(Contexts, ShutDownSkipsTopLevelElementsDestroyedBefore) {
    ContextId context = open_shown_context();
    Element* wrapper = get_element_from_current_context(root_resource_id);
    auto* kept = context.create_element<Probe>(wrapper);
    auto* destroyed = context.create_element<Probe>(wrapper);
    auto* loose = context.create_element<Probe>(nullptr);
    context.create_element<Probe>(loose);  // a child of an unattached element
    auto* text_parent = context.create_element<Probe>(context.get_root_element(), 0, "div", true);
    context.create_element<Probe>(text_parent);
    context.destroy_element(destroyed);
    EXPECT_EQ(wrapper->get_children(), std::vector<Element*>{kept});
    context.close();
    destroy_all_contexts();
    EXPECT_FALSE(is_any_context_shown());
    EXPECT_EQ(engine().GetNumDocuments(), 0);
}

// The engine has one focus for every document; element ids repeat from context to context.
TEST_F(Contexts, FocusInAnotherDocumentIsNoElementOfThisContext) {
    ContextId a = open_shown_context();
    auto* in_a = a.create_element<Probe>(a.get_root_element());
    a.close();
    ContextId b = open_shown_context();
    auto* in_b = b.create_element<Probe>(b.get_root_element());
    ASSERT_EQ(in_a->get_id(), in_b->get_id());
    frame();
    ASSERT_TRUE(in_b->focus());
    EXPECT_EQ(b.get_focused_element(), in_b);
    b.close();
    a.open();
    EXPECT_EQ(a.get_focused_element(), nullptr);
}

// ---- Misuse is fatal, with the one message of each code ----

struct Misuse {
    ContextError code;
    void (*act)(ContextId open, ContextId other, ResourceId element, ResourceId style);
};

const Misuse misuses[] = {
    {ContextError::OpenWhileOpen, [](ContextId open, ContextId, ResourceId, ResourceId) { open.open(); }},
    {ContextError::OpenInvalid,
     [](ContextId open, ContextId, ResourceId, ResourceId) {
         open.close();
         ContextId{0x3FF00FFF}.open();
     }},
    {ContextError::CloseNoneOpen,
     [](ContextId open, ContextId, ResourceId, ResourceId) {
         open.close();
         open.close();
     }},
    {ContextError::CloseOther, [](ContextId, ContextId other, ResourceId, ResourceId) { other.close(); }},
    {ContextError::CurrentNoneOpen,
     [](ContextId open, ContextId, ResourceId, ResourceId) {
         open.close();
         get_current_context();
     }},
    {ContextError::CreateNoneOpen,
     [](ContextId open, ContextId, ResourceId, ResourceId) {
         open.close();
         open.create_style();
     }},
    {ContextError::CreateOther, [](ContextId, ContextId other, ResourceId, ResourceId) { other.reserve_resource(true); }},
    {ContextError::UpdateNoneOpen,
     [](ContextId open, ContextId, ResourceId element, ResourceId) {
         open.close();
         open.queue_update(element);
     }},
    {ContextError::UpdateOther,
     [](ContextId open, ContextId, ResourceId element, ResourceId) {
         open.destroy_resource(element);
         open.queue_update(element);  // destroyed: neither live nor the root
     }},
    {ContextError::SetTextNoneOpen,
     [](ContextId open, ContextId, ResourceId element, ResourceId) {
         Element* e = get_element_from_current_context(element);
         open.close();
         open.queue_set_text(e, "text");
     }},
    {ContextError::SetTextOther,
     [](ContextId open, ContextId other, ResourceId element, ResourceId) {
         other.queue_set_text(get_element_from_current_context(element), "text");
     }},
    {ContextError::GetNoneOpen,
     [](ContextId open, ContextId, ResourceId element, ResourceId) {
         open.close();
         get_element_from_current_context(element);
     }},
    {ContextError::GetMissing,
     [](ContextId, ContextId, ResourceId, ResourceId style) { get_element_from_current_context(style); }},
    {ContextError::DestroyNoneOpen,
     [](ContextId open, ContextId, ResourceId element, ResourceId) {
         open.close();
         open.destroy_resource(element);
     }},
    {ContextError::DestroyOther,
     [](ContextId, ContextId other, ResourceId element, ResourceId) { other.destroy_resource(element); }},
    {ContextError::DestroyMissing,
     [](ContextId open, ContextId, ResourceId, ResourceId style) {
         open.destroy_resource(style);
         open.destroy_resource(style);
     }},
    {ContextError::DocumentInvalid,
     [](ContextId, ContextId, ResourceId, ResourceId) { ContextId{0x3FF00FFF}.get_document(); }},
    {ContextError::GetAutofocusInvalid,
     [](ContextId, ContextId, ResourceId, ResourceId) { ContextId{0x3FF00FFF}.get_autofocus_element(); }},
    {ContextError::SetAutofocusInvalid,
     [](ContextId, ContextId, ResourceId, ResourceId) { ContextId{0x3FF00FFF}.set_autofocus_element(nullptr); }},
    {ContextError::Internal, [](ContextId, ContextId other, ResourceId, ResourceId) { other.process_updates(); }},
};

// Code 4 is raised by no operation.
TEST_F(Contexts, EveryMisuseEndsTheProgramWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Misuse& misuse : misuses) {
        std::string message = std::string("Fatal error in mod - ") + context_error_message(uint32_t(misuse.code)) + ".";
        std::string pattern;
        for (char c : message) {
            if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) pattern += '\\';
            pattern += c;
        }
        EXPECT_EXIT(
            {
                ContextId other = create_context();
                ContextId open = open_shown_context();
                ResourceId element = open.create_element<Probe>(open.get_root_element())->get_resource_id();
                ResourceId style = open.create_style()->get_resource_id();
                misuse.act(open, other, element, style);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(1),
            pattern + "\n(.|\n)*Exiting with exit status '1'\\. Function context_error, at file "
                      "lib/ZarnikFrontend/zarnikui/src/core/ui_context:")
            << int(misuse.code);
    }
    EXPECT_STREQ(context_error_message(21), "Unknown UI context error");
}

} // namespace
} // namespace zarnikui

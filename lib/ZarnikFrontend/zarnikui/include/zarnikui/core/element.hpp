#pragma once
// The base of every visible piece of the UI: a Style that drives exactly one engine element.
// It creates that element, attaches it under its parent's, writes properties and attributes to
// it at once, listens to its events, and keeps what makes it interactive: its event mask and
// mod callbacks, the styles it switches under pseudo-class names, its enabled state (which
// descendants inherit), its text and its place in keyboard and controller navigation.
//
// Elements are made only through ContextId::create_element, with their context open on the
// calling thread; the context's resource table owns them. Every operation runs on a thread
// that has the element's context open. Text and update requests are queued in the context and
// applied by its update pass; everything else reaches the engine element at once.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "uiengine/element.hpp"
#include "uiengine/event.hpp"
#include "zarnikui/core/events.hpp"
#include "zarnikui/core/handles.hpp"
#include "zarnikui/core/style.hpp"

namespace zarnikui {

// The value of an element that has one (slider, radio group): unsigned, float, double, none.
using InputValue = std::variant<uint32_t, float, double, std::monostate>;

// How an element can take the focus.
enum class FocusState : uint32_t {
    Focusable = 0,  // can take focus, but is no tab stop
    TabStop = 1,    // can take focus and its "tab-index" is auto
    Unfocusable = 2,  // hidden, its own enabled flag clear, or "focus" none
};

// Navigation group layouts: how the arrow keys move inside a group.
enum class NavLayout : uint32_t {
    Free = 1,        // the member nearest on screen in the key's direction
    Vertical = 2,    // up and down step through the members
    Horizontal = 3,  // left and right step through the members
    GridRows = 4,    // a vertical list of horizontal groups: up and down keep the column
    GridColumns = 5, // a horizontal list of vertical groups: left and right keep the row
};

class Element : public Style, public uiengine::EventListener {
public:
    // Creates the engine element with `tag` in the open context's document and attaches it
    // under `parent` (null: the element owns it, unattached). `events` is the event mask.
    Element(ResourceId resource_id, Element* parent, uint32_t events, std::string_view tag, bool can_set_text);
    // Wraps an engine element that it neither created nor owns (a shim): no listener, no
    // property, and its destruction leaves the engine tree and its children alone.
    Element(ResourceId resource_id, uiengine::Element* wrapped);
    ~Element() override;

    // ---- Style overrides: every value also reaches the engine element ----
    void set_property(uiengine::PropertyId id, const uiengine::Property& property) override;
    void clear_property(uiengine::PropertyId id) override;
    bool is_element() const override { return true; }

    // ---- Class hooks ----
    // Asked for every keydown before it becomes a navigation event; true consumes the key.
    virtual bool pre_process_event(uiengine::Event& event) { return false; }
    // The element's own reaction to its events.
    virtual void process_event(const Event& event) {}
    virtual InputValue get_input_value() const { return std::monostate{}; }
    virtual void set_input_value(const InputValue& value) {}
    // The class name; also the first part of the element id ("<type>-<handle>").
    virtual std::string_view get_type_name() const { return "Element"; }
    // Escapes the text and queues it as the engine element's inner markup for the next update
    // pass; ignored by elements that take no text.
    virtual void set_text(std::string_view text);

    // ---- Tree ----
    void clear_children();
    // False when no child has the id. Without `destroy` the child stays attached.
    bool remove_child(ResourceId child, bool destroy);
    // Moves an attached element under another parent; does nothing for an unattached one.
    void set_parent(Element* new_parent);
    Element* get_parent() const { return parent_; }
    const std::vector<Element*>& get_children() const { return children_; }

    // ---- State ----
    void set_enabled(bool enabled);
    // The own flag and not disabled through the parent.
    bool is_enabled() const { return enabled_ && !disabled_from_parent_; }
    // Markup as it stands, applied at the next update pass.
    void set_text_unescaped(std::string_view text);
    void set_id(std::string id);
    const std::string& get_id() const { return id_; }
    const std::string& get_debug_name() const { return debug_name_; }
    void set_debug_name(std::string name) { debug_name_ = std::move(name); }
    void queue_update();
    void add_mod_callback(ContextId context, uint32_t callback, uint32_t userdata);
    FocusState get_focus_state() const;
    bool is_shim() const { return shim_; }
    bool can_set_text() const { return can_set_text_; }
    // The engine element, or null once the engine tree destroyed it under this element.
    uiengine::Element* get_base() const;

    // ---- Events ----
    void register_event_listeners(uint32_t events);
    // Delivers one element event: its queue records, then process_event.
    void handle_event(const Event& event);
    void ProcessEvent(uiengine::Event& event) override;

    // ---- Pseudo-class styles ----
    // A registered style applies while all of its names are enabled. Neither the style nor the
    // names are owned: both must outlive the element (the names in use are literals).
    void add_style_for_pseudo_classes(Style* style, std::initializer_list<std::string_view> names);
    void add_style(Style* style, std::string_view name);
    void set_style_enabled(std::string_view name, bool enable);
    bool is_style_enabled(std::string_view name) const { return style_active_set_.contains(name); }
    // Applies the element's own style, then every applying style in registration order.
    void apply_styles();
    // Writes the style's values that differ from the engine element's local ones.
    void apply_style(const Style& style);

    // ---- Values, attributes and geometry ----
    uint32_t get_input_value_u32() const;
    float get_input_value_float() const;
    std::string get_input_text() const;
    void set_input_text(std::string_view text);
    void set_attribute(const std::string& name, const std::string& value);
    void set_src(std::string_view src);
    void set_select_value(std::string_view value);
    // A shim of the first child (non-DOM parts included) with the tag; throws
    // std::runtime_error when there is none.
    Element get_select_child(std::string_view tag) const;
    bool is_rml_pseudo_class_set(const std::string& name) const;
    float get_absolute_left() const;
    float get_absolute_top() const;
    float get_offset_top() const;
    float get_client_width() const;
    float get_client_height() const;
    float get_scroll_left() const;
    float get_scroll_top() const;
    void set_scroll_left(float x, bool smooth);

    // ---- Focus and navigation ----
    bool focus();
    void blur();
    // Nearest alignment both ways.
    void scroll_into_view(bool smooth);
    void register_in_ancestor_group(NavLayout layout);
    Element* find_nav_group_ancestor() const;
    void set_nav_wrap(bool wrap) { nav_wrap_ = wrap; }
    void set_nav_preferred(bool preferred) { nav_preferred_ = preferred; }
    bool is_nav_group() const { return is_nav_group_; }
    NavLayout get_nav_layout() const { return nav_group_layout_; }
    bool get_nav_wrap() const { return nav_wrap_; }
    bool is_nav_preferred() const { return nav_preferred_; }
    const std::vector<Element*>& get_nav_members() const { return nav_members_; }
    void clear_nav_members() { nav_members_.clear(); }
    void collect_tab_stops(Element& group);
    void collect_nav_members(Element& group, const Element* current);

    static std::string escape_text(std::string_view text);

protected:
    // The engine element, whether attached or still owned here.
    uiengine::Element* base_ = nullptr;
    uiengine::ElementPtr base_owning_;
    uint32_t events_enabled_ = 0;
    std::vector<Style*> styles_;
    std::vector<uint32_t> styles_counter_;
    std::unordered_set<std::string_view> style_active_set_;
    std::unordered_multimap<std::string_view, uint32_t> style_name_index_map_;
    std::vector<ModCallback> callbacks_;
    Element* parent_ = nullptr;
    std::vector<Element*> children_;
    std::string id_;
    std::string debug_name_;
    bool shim_ = false;
    bool enabled_ = true;
    bool disabled_ = false;
    bool disabled_from_parent_ = false;
    bool can_set_text_ = false;
    bool is_nav_group_ = false;
    bool nav_wrap_ = false;
    NavLayout nav_group_layout_ = NavLayout::Free;
    bool nav_preferred_ = false;
    std::vector<Element*> nav_members_;

private:
    void propagate_disabled(bool parent_disabled);
    bool counts_for_navigation(bool& tab_stop) const;
    void detach_from_parent_list();

    // The engine destroys an element's subtree with it (markup set on a text parent replaces
    // its children): the token expires with the engine element, so this element never
    // touches it afterwards.
    std::weak_ptr<const char> base_alive_;
    // Expires with this element, so a child destroyed after its parent does not reach back.
    std::shared_ptr<const char> life_ = std::make_shared<const char>(0);
    std::weak_ptr<const char> parent_alive_;
};

} // namespace zarnikui

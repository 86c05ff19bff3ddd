#pragma once
// The two handle types by which the program, the element classes and mod code name UI objects
// from any thread without holding pointers: a UI context (one engine document with every
// style and element built for it) and a style or element inside a context.
//
// Both are keys of a generational slot table (slot bits 0-11, page bits 12-19, generation bits
// 20-29); a resource handle also sets bit 30 when the resource is an element. All bits set
// (-1) stands for none. A handle of a destroyed object never resolves again.
//
// The operations of ContextId are specified with the context table in ui_context.hpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace uiengine {
class ElementDocument;
}

namespace zarnikui {

class Style;
class Element;
class Document;

struct ResourceId {
    static constexpr uint32_t element_bit = 1u << 30;
    uint32_t id = 0xFFFFFFFF;

    bool is_none() const { return id == 0xFFFFFFFF; }
    bool is_element_handle() const { return (id & element_bit) != 0 && (id & 0x80000000u) == 0; }
    bool operator==(const ResourceId&) const = default;
};

// The root element's handle in every context: index 0, generation 1, no element bit.
inline constexpr ResourceId root_resource_id{0x00100000};

class ContextId {
public:
    uint32_t id = 0xFFFFFFFF;

    static constexpr ContextId none() { return {}; }
    bool is_none() const { return id == 0xFFFFFFFF; }
    bool operator==(const ContextId&) const = default;

    // Opening and closing: a thread holds at most one context open, from open to close, and
    // holds the context's own mutex for that time (another thread's open waits).
    void open();
    void close();
    // True when it opened the context, false when it already was the open one.
    bool open_if_not_open();

    // Resources of this context, which must be the open one.
    ResourceId reserve_resource(bool is_element);
    Style* store_resource(ResourceId resource, std::unique_ptr<Style> object);
    // Constructs T(handle, args...) under a new element handle, stores it (which gives it its
    // id and queues its first update) and returns it. The constructor attaches it under its
    // parent; if it throws, the handle stays reserved and holds nothing.
    template <typename T, typename... Args>
    T* create_element(Args&&... args);
    Style* create_style();
    void add_top_level_element(Element* element);
    void queue_update(ResourceId resource);
    void queue_set_text(Element* element, std::string text);
    void destroy_resource(ResourceId resource);
    void destroy_element(Element* element);
    // Applies the queued updates and texts (the frame runs it for each shown context).
    void process_updates();

    // Queries that resolve the context under the table mutex.
    Document* get_root_element() const;
    uiengine::ElementDocument* get_document() const;
    Element* get_autofocus_element() const;
    void set_autofocus_element(Element* element) const;
    Element* get_last_focused_element() const;
    // The element of this (open) context that has the engine's focus, or null.
    Element* get_focused_element() const;
    // False for a handle that does not resolve.
    bool captures_input() const;
    bool captures_mouse() const;
};

} // namespace zarnikui

template <>
struct std::hash<zarnikui::ResourceId> {
    std::size_t operator()(const zarnikui::ResourceId& r) const noexcept { return std::hash<uint32_t>{}(r.id); }
};
template <>
struct std::hash<zarnikui::ContextId> {
    std::size_t operator()(const zarnikui::ContextId& c) const noexcept { return std::hash<uint32_t>{}(c.id); }
};

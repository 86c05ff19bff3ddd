#pragma once
// The program's event-listener instancer: the engine asks it for a listener whenever a document
// carries an inline event attribute. A value "name:parameter" names a handler of the table and
// hands it the parameter with its colon ("" without one); one listener serves every element
// whose attribute has the same whole value. The table starts empty and nothing in the program
// adds to it, so inline attributes get no listener; mods and tests may add handlers. The
// instancer lives in the UI state; the engine runs it on the presentation thread.
#include <string>
#include <unordered_map>

#include "uiengine/event.hpp"
#include "uiengine/factory.hpp"

namespace zarnikui {

using UiEventHandler = void (*)(const std::string& parameter, uiengine::Event& event);

class UiEventListener : public uiengine::EventListener {
public:
    UiEventListener(UiEventHandler handler, std::string parameter)
        : handler_(handler), parameter_(std::move(parameter)) {}
    void ProcessEvent(uiengine::Event& event) override { handler_(parameter_, event); }
    const std::string& parameter() const { return parameter_; }

private:
    UiEventHandler handler_;
    std::string parameter_;
};

class UiEventListenerInstancer : public uiengine::EventListenerInstancer {
public:
    // Null when the value names no handler.
    uiengine::EventListener* InstanceEventListener(const std::string& value, uiengine::Element* element) override;
    void add_handler(const std::string& name, UiEventHandler handler) { handlers_[name] = handler; }

private:
    std::unordered_map<std::string, UiEventHandler> handlers_;
    // Owns every listener it made; only grows.
    std::unordered_map<std::string, UiEventListener> listeners_;
};

} // namespace zarnikui

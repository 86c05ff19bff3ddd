#include "zarnikui/frame/event_listeners.hpp"

namespace zarnikui {

uiengine::EventListener* UiEventListenerInstancer::InstanceEventListener(const std::string& value, uiengine::Element*) {
    if (auto it = listeners_.find(value); it != listeners_.end()) return &it->second;
    size_t colon = value.find(':');
    std::string name = value.substr(0, colon);
    std::string parameter = colon == std::string::npos ? std::string() : value.substr(colon);
    auto handler = handlers_.find(name);
    if (handler == handlers_.end()) return nullptr;
    return &listeners_.try_emplace(value, handler->second, std::move(parameter)).first->second;
}

} // namespace zarnikui

#pragma once
// Events and listeners. An event travels from the document down to its target (capture), is
// delivered at the target, then travels back up (bubble) unless stopped.
#include <string>

#include "uiengine/variant.hpp"

namespace uiengine {

class Element;

enum class EventPhase : uint8_t { None = 0, Capture = 1, Target = 2, Bubble = 4 };

class Event {
 public:
  Event(Element* target, std::string type, Dictionary parameters, bool interruptible = true)
      : target_(target), type_(std::move(type)), parameters_(std::move(parameters)), interruptible_(interruptible) {}

  const std::string& GetType() const { return type_; }
  Element* GetTargetElement() const { return target_; }
  Element* GetCurrentElement() const { return current_; }
  EventPhase GetPhase() const { return phase_; }
  const Dictionary& GetParameters() const { return parameters_; }
  template <typename T> T GetParameter(const std::string& name, T fallback) const;
  bool IsPropagating() const { return propagating_; }
  void StopPropagation() { if (interruptible_) propagating_ = false; }
  void StopImmediatePropagation() { if (interruptible_) { propagating_ = false; immediate_stopped_ = true; } }
  bool IsImmediatePropagating() const { return !immediate_stopped_; }

  // Used by dispatch.
  void set_phase(EventPhase p) { phase_ = p; }
  void set_current(Element* e) { current_ = e; }

 private:
  Element* target_;
  Element* current_ = nullptr;
  std::string type_;
  Dictionary parameters_;
  EventPhase phase_ = EventPhase::None;
  bool interruptible_;
  bool propagating_ = true;
  bool immediate_stopped_ = false;
};

template <> inline int Event::GetParameter<int>(const std::string& name, int fallback) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? fallback : it->second.to_int(fallback);
}
template <> inline float Event::GetParameter<float>(const std::string& name, float fallback) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? fallback : it->second.to_float(fallback);
}
template <> inline std::string Event::GetParameter<std::string>(const std::string& name, std::string fallback) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? fallback : it->second.to_string();
}

class EventListener {
 public:
  virtual ~EventListener() = default;
  virtual void ProcessEvent(Event& event) = 0;
  virtual void OnAttach(Element*) {}
  virtual void OnDetach(Element*) {}
};

}  // namespace uiengine

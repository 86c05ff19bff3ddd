#pragma once
// Element instancers by tag. Built-in tags (the form controls, images, text) are registered when
// the factory is first used; programs add their own tags or replace built-in ones.
#include <memory>
#include <string>

#include "uiengine/element.hpp"

namespace uiengine {

class ElementInstancer {
 public:
  virtual ~ElementInstancer() = default;
  virtual ElementPtr InstanceElement(Element* parent, const std::string& tag, const ElementAttributes& attributes) = 0;
};

template <typename T>
class ElementInstancerGeneric : public ElementInstancer {
 public:
  ElementPtr InstanceElement(Element*, const std::string& tag, const ElementAttributes&) override {
    return std::make_unique<T>(tag);
  }
};

class Factory {
 public:
  // The instancer is not owned and must outlive its registration.
  static void RegisterElementInstancer(const std::string& tag, ElementInstancer* instancer);
  // Unregistered tags give a plain Element.
  static ElementPtr InstanceElement(Element* parent, const std::string& tag, const ElementAttributes& attributes = {});
};

}  // namespace uiengine

#pragma once
// Element instancers by tag. Built-in tags (the form controls, images, text) are registered when
// the factory is first used; programs add their own tags or replace built-in ones.
#include <memory>
#include <string>

#include "uiengine/element.hpp"
#include "uiengine/style_sheet.hpp"

namespace uiengine {

class ElementDocument;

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

// Turns an inline event attribute ("onclick" and the like) into a listener. The instancer keeps
// ownership of what it returns; null means no listener.
class EventListenerInstancer {
 public:
  virtual ~EventListenerInstancer() = default;
  virtual EventListener* InstanceEventListener(const std::string& value, Element* element) = 0;
};

// Hooks into the life of documents, for programs that give every document something (a base
// style sheet, listeners).
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void OnDocumentLoad(ElementDocument* document) {}
  virtual void OnDocumentUnload(ElementDocument* document) {}
};

// Registered plugins are not owned and must stay alive while registered.
void RegisterPlugin(Plugin* plugin);
void UnregisterPlugin(Plugin* plugin);

class Factory {
 public:
  // The instancer is not owned and must outlive its registration.
  static void RegisterElementInstancer(const std::string& tag, ElementInstancer* instancer);
  // Unregistered tags give a plain Element.
  static ElementPtr InstanceElement(Element* parent, const std::string& tag, const ElementAttributes& attributes = {});
  // Not owned; null removes it.
  static void RegisterEventListenerInstancer(EventListenerInstancer* instancer);
  static EventListener* InstanceEventListener(const std::string& value, Element* element);
  static std::shared_ptr<StyleSheetContainer> InstanceStyleSheetString(const std::string& text,
                                                                       const std::string& source_url = {});
};

// Called by contexts when documents come and go.
void notify_document_load(ElementDocument* document);
void notify_document_unload(ElementDocument* document);

}  // namespace uiengine

#include "uiengine/factory.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "uiengine/controls.hpp"
#include "uiengine/style_sheet_properties.hpp"

namespace uiengine {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, ElementInstancer*> instancers;
  EventListenerInstancer* listeners = nullptr;
  std::vector<Plugin*> plugins;
  ElementInstancerGeneric<ElementFormControlInput> input;
  ElementInstancerGeneric<ElementFormControlSelect> select;
  ElementInstancerGeneric<ElementImage> image;
  ElementInstancerGeneric<ElementSvg> svg;
  Registry() {
    instancers["input"] = &input;
    instancers["select"] = &select;
    instancers["img"] = &image;
    instancers["svg"] = &svg;
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void Factory::RegisterElementInstancer(const std::string& tag, ElementInstancer* instancer) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.instancers[to_lower(tag)] = instancer;
}

ElementPtr Factory::InstanceElement(Element* parent, const std::string& tag, const ElementAttributes& attributes) {
  Registry& r = registry();
  ElementInstancer* instancer = nullptr;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.instancers.find(to_lower(tag));
    if (it != r.instancers.end()) instancer = it->second;
  }
  if (instancer)
    if (ElementPtr e = instancer->InstanceElement(parent, tag, attributes)) return e;
  return std::make_unique<Element>(tag);
}

void Factory::RegisterEventListenerInstancer(EventListenerInstancer* instancer) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.listeners = instancer;
}

EventListener* Factory::InstanceEventListener(const std::string& value, Element* element) {
  Registry& r = registry();
  EventListenerInstancer* instancer;
  {
    std::lock_guard lock(r.mutex);
    instancer = r.listeners;
  }
  return instancer ? instancer->InstanceEventListener(value, element) : nullptr;
}

std::shared_ptr<StyleSheetContainer> Factory::InstanceStyleSheetString(const std::string& text,
                                                                       const std::string& source_url) {
  return StyleSheetContainer::parse(text, source_url);
}

void RegisterPlugin(Plugin* plugin) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (std::find(r.plugins.begin(), r.plugins.end(), plugin) == r.plugins.end()) r.plugins.push_back(plugin);
}

void UnregisterPlugin(Plugin* plugin) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.plugins.erase(std::remove(r.plugins.begin(), r.plugins.end(), plugin), r.plugins.end());
}

namespace {
std::vector<Plugin*> plugins_copy() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.plugins;
}
}  // namespace

void notify_document_load(ElementDocument* document) {
  for (Plugin* p : plugins_copy()) p->OnDocumentLoad(document);
}

void notify_document_unload(ElementDocument* document) {
  for (Plugin* p : plugins_copy()) p->OnDocumentUnload(document);
}

}  // namespace uiengine

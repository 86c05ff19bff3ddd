#include "uiengine/factory.hpp"

#include <mutex>
#include <unordered_map>

#include "uiengine/controls.hpp"
#include "uiengine/property_specification.hpp"

namespace uiengine {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, ElementInstancer*> instancers;
  ElementInstancerGeneric<ElementFormControlInput> input;
  ElementInstancerGeneric<ElementFormControlSelect> select;
  ElementInstancerGeneric<ElementImage> image;
  Registry() {
    instancers["input"] = &input;
    instancers["select"] = &select;
    instancers["img"] = &image;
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

}  // namespace uiengine

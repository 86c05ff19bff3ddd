#pragma once
// A context: a set of documents sharing one view, one input stream, one focus and one render
// interface. The owner feeds input, calls Update once per frame, then Render.
#include <memory>
#include <string>
#include <vector>

#include "uiengine/document.hpp"
#include "uiengine/font_engine.hpp"
#include "uiengine/input.hpp"
#include "uiengine/render_interface.hpp"
#include "uiengine/system_interface.hpp"

namespace uiengine {

class Context {
 public:
  // None of the interfaces are owned; they must outlive the context.
  Context(std::string name, RenderInterface* render, FontEngine* fonts, SystemInterface* system = nullptr);
  ~Context();

  const std::string& GetName() const { return name_; }
  ElementDocument* CreateDocument(const std::string& tag = "body");
  void UnloadDocument(ElementDocument* document);
  // Moves the document to the end of the list: drawn last and hit first.
  void PullDocumentToFront(ElementDocument* document);
  int GetNumDocuments() const { return static_cast<int>(documents_.size()); }
  ElementDocument* GetDocument(int index) const;

  // The view in pixels. dp lengths scale by the density ratio.
  void SetDimensions(Vector2i dimensions);
  Vector2i GetDimensions() const { return dimensions_; }
  void SetDensityIndependentPixelRatio(float ratio);
  float GetDensityIndependentPixelRatio() const { return dp_ratio_; }

  // Styles, layout and geometry of every shown document; nothing runs when nothing changed.
  void Update();
  void Render();

  Element* GetFocusElement() const { return focus_; }
  Element* GetHoverElement() const { return hover_; }
  Element* GetElementAtPoint(Vector2f point, const Element* ignore = nullptr) const;

  // Input. Each returns true when the engine did not consume the input.
  bool ProcessMouseMove(int x, int y, int modifiers);
  bool ProcessMouseButtonDown(int button, int modifiers);
  bool ProcessMouseButtonUp(int button, int modifiers);
  bool ProcessMouseWheel(float delta, int modifiers);
  bool ProcessMouseLeave();
  bool ProcessKeyDown(Input::KeyIdentifier key, int modifiers);
  bool ProcessKeyUp(Input::KeyIdentifier key, int modifiers);
  bool ProcessTextInput(const std::string& text);

  RenderInterface* GetRenderInterface() const { return render_; }
  FontEngine* GetFontEngine() const { return fonts_; }
  SystemInterface* GetSystemInterface() const { return system_; }

  // Engine internals.
  bool set_focus(Element* element);
  void on_element_removed(Element* element);
  static float scrollbar_thickness(const Element& element, bool vertical);
  // Next element in tab order from the current one (wrapping); null when none can take focus.
  Element* find_next_tab_element(Element* current, bool forward) const;

 private:
  void update_hover(Element* new_hover, int modifiers);
  Dictionary mouse_parameters(int button, int modifiers) const;
  bool navigate(Element* from, int direction);

  std::string name_;
  RenderInterface* render_;
  FontEngine* fonts_;
  SystemInterface* system_;
  SystemInterface default_system_;
  std::vector<std::unique_ptr<ElementDocument>> documents_;
  Vector2i dimensions_{1920, 1080};
  float dp_ratio_ = 1;
  Vector2i mouse_{-1, -1};
  Element* focus_ = nullptr;
  Element* hover_ = nullptr;
  std::vector<Element*> hover_chain_;
  std::vector<Element*> active_chain_;
  Element* active_ = nullptr;
  Element* drag_ = nullptr;
  bool dragging_ = false;
  Vector2i drag_start_{};
  // Scroll bar thumb being dragged, and the offset of the grab point.
  Element* scroll_drag_ = nullptr;
  bool scroll_drag_vertical_ = true;
  float scroll_drag_grab_ = 0;
  std::string cursor_;
};

}  // namespace uiengine

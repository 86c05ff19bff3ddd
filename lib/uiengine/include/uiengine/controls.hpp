#pragma once
// Form controls and replaced elements: text and password inputs, selects with options, images.
#include <string>
#include <vector>

#include "uiengine/element.hpp"

namespace uiengine {

class ElementFormControl : public Element {
 public:
  using Element::Element;
  virtual std::string GetValue() const;
  virtual void SetValue(const std::string& value);
  bool IsDisabled() const { return HasAttribute("disabled"); }
};

// <input type="text|password">. The value lives in the "value" attribute; the element is given
// the class of its type ("text", "password") so style sheets can say input.text.
class ElementFormControlInput : public ElementFormControl {
 public:
  explicit ElementFormControlInput(const std::string& tag);
  void OnAttributeChange(const ElementAttributes& changed) override;
  void ProcessDefaultAction(Event& event) override;
  void GenerateContentGeometry(GeometryList& out) override;
  bool GetIntrinsicDimensions(Vector2f& dimensions) override;

  const std::string& type() const { return type_; }
  // Caret position and selection, in bytes of the value.
  size_t caret() const { return caret_; }
  size_t selection_begin() const { return sel_begin_; }
  size_t selection_end() const { return sel_end_; }
  void set_caret(size_t pos, bool extend_selection = false);
  std::string displayed_text() const;  // the value, masked for passwords

 private:
  void insert_text(const std::string& text);
  void erase_selection();
  void commit_change();
  std::string type_ = "text";
  size_t caret_ = 0, sel_begin_ = 0, sel_end_ = 0, anchor_ = 0;
  float scroll_x_ = 0;
};

// <select> with <option value="..."> children. The options move into a non-DOM "selectbox";
// "selectvalue" shows the chosen option's text and "selectarrow" the arrow. Clicking opens the
// box; choosing an option sets the value and sends "change".
class ElementFormControlSelect : public ElementFormControl {
 public:
  explicit ElementFormControlSelect(const std::string& tag);
  std::string GetValue() const override;
  void SetValue(const std::string& value) override;
  int GetSelection() const { return selection_; }
  void SetSelection(int index);
  int GetNumOptions() const;
  Element* GetOption(int index) const;
  bool IsSelectBoxVisible() const { return open_; }
  void ShowSelectBox();
  void HideSelectBox();
  void ProcessDefaultAction(Event& event) override;
  void OnUpdate() override;
  bool WantsUpdate() const override { return true; }

 private:
  void adopt_options();
  void refresh_value_text();
  Element* value_ = nullptr;
  Element* arrow_ = nullptr;
  Element* box_ = nullptr;
  std::string value_text_;
  int selection_ = -1;
  bool open_ = false;
};

// <img src="...">: the texture is loaded through the render interface on first draw; its size
// is the intrinsic size unless width/height are set.
class ElementImage : public Element {
 public:
  using Element::Element;
  ~ElementImage() override;
  void OnAttributeChange(const ElementAttributes& changed) override;
  bool GetIntrinsicDimensions(Vector2f& dimensions) override;
  void GenerateContentGeometry(GeometryList& out) override;

 private:
  bool load();
  bool loaded_ = false, failed_ = false;
  TextureHandle texture_ = 0;
  Vector2i texture_size_{};
};

// <svg src="...">: an SVG file rasterised through the render interface at the size it is drawn
// (again when that size changes). Its own size is the file's, in dp, unless width/height are
// set. It is drawn in "image-color" where a rule or the element sets one, else in "color", so
// one white icon file serves every tint.
class ElementSvg : public Element {
 public:
  using Element::Element;
  ~ElementSvg() override;
  void OnAttributeChange(const ElementAttributes& changed) override;
  bool GetIntrinsicDimensions(Vector2f& dimensions) override;
  void GenerateContentGeometry(GeometryList& out) override;

 private:
  void release_texture();
  bool size_read_ = false, size_failed_ = false, texture_failed_ = false;
  Vector2f own_size_{};
  TextureHandle texture_ = 0;
  Vector2i texture_size_{};
};

}  // namespace uiengine

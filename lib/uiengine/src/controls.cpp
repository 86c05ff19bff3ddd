#include "uiengine/controls.hpp"

#include <algorithm>
#include <cmath>

#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/input.hpp"
#include "uiengine/svg_loader.hpp"

namespace uiengine {

namespace {

FontFaceHandle face_for(Element& e, FontEngine*& fonts) {
  Context* ctx = e.GetContext();
  fonts = ctx ? ctx->GetFontEngine() : nullptr;
  if (!fonts) return 0;
  const ComputedValues& cv = e.computed_;
  return fonts->GetFontFaceHandle(cv.font_family, cv.font_style, cv.font_weight,
                                  std::max(1, static_cast<int>(std::lround(cv.font_size))));
}

size_t prev_boundary(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

size_t next_boundary(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

}  // namespace

std::string ElementFormControl::GetValue() const {
  const Variant* v = GetAttribute("value");
  return v ? v->to_string() : std::string();
}

void ElementFormControl::SetValue(const std::string& value) { SetAttribute("value", value); }

// ---- text input ----

ElementFormControlInput::ElementFormControlInput(const std::string& tag) : ElementFormControl(tag) {
  SetClass("text", true);
}

void ElementFormControlInput::OnAttributeChange(const ElementAttributes& changed) {
  Element::OnAttributeChange(changed);
  if (auto it = changed.find("type"); it != changed.end()) {
    SetClass(type_, false);
    type_ = it->second.to_string();
    if (type_.empty()) type_ = "text";
    SetClass(type_, true);
    mark_geometry_dirty();
  }
  if (changed.count("value")) {
    size_t n = GetValue().size();
    caret_ = std::min(caret_, n);
    sel_begin_ = std::min(sel_begin_, n);
    sel_end_ = std::min(sel_end_, n);
    anchor_ = std::min(anchor_, n);
    mark_geometry_dirty();
  }
}

std::string ElementFormControlInput::displayed_text() const {
  std::string v = GetValue();
  if (type_ != "password") return v;
  std::string masked;
  for (size_t pos = 0; pos < v.size(); pos = next_boundary(v, pos)) masked += '*';
  return masked;
}

bool ElementFormControlInput::GetIntrinsicDimensions(Vector2f& dimensions) {
  Context* ctx = GetContext();
  float dp = ctx ? ctx->GetDensityIndependentPixelRatio() : 1;
  dimensions = {148 * dp, computed_.line_height};
  return true;
}

void ElementFormControlInput::set_caret(size_t pos, bool extend) {
  size_t n = GetValue().size();
  caret_ = std::min(pos, n);
  if (!extend) anchor_ = caret_;
  sel_begin_ = std::min(anchor_, caret_);
  sel_end_ = std::max(anchor_, caret_);
  mark_geometry_dirty();
}

void ElementFormControlInput::erase_selection() {
  if (sel_begin_ == sel_end_) return;
  std::string v = GetValue();
  v.erase(sel_begin_, sel_end_ - sel_begin_);
  caret_ = anchor_ = sel_begin_;
  sel_end_ = sel_begin_;
  SetAttribute("value", v);
}

void ElementFormControlInput::insert_text(const std::string& text) {
  std::string clean;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  if (clean.empty()) return;
  erase_selection();
  std::string v = GetValue();
  v.insert(caret_, clean);
  caret_ += clean.size();
  anchor_ = sel_begin_ = sel_end_ = caret_;
  SetAttribute("value", v);
  commit_change();
}

void ElementFormControlInput::commit_change() {
  DispatchEvent("change", {{"value", GetValue()}});
}

void ElementFormControlInput::ProcessDefaultAction(Event& event) {
  if (event.GetTargetElement() != this || IsDisabled()) return;
  const std::string& type = event.GetType();
  if (type == "keydown") {
    int key = event.GetParameter<int>("key_identifier", 0);
    bool shift = event.GetParameter<int>("shift_key", 0) != 0;
    bool ctrl = event.GetParameter<int>("ctrl_key", 0) != 0;
    std::string v = GetValue();
    SystemInterface* sys = GetContext() ? GetContext()->GetSystemInterface() : nullptr;
    switch (key) {
      case Input::KI_LEFT: set_caret(prev_boundary(v, caret_), shift); break;
      case Input::KI_RIGHT: set_caret(next_boundary(v, caret_), shift); break;
      case Input::KI_HOME: set_caret(0, shift); break;
      case Input::KI_END: set_caret(v.size(), shift); break;
      case Input::KI_BACK:
        if (sel_begin_ == sel_end_) { anchor_ = sel_begin_ = prev_boundary(v, caret_); sel_end_ = caret_; }
        if (sel_begin_ != sel_end_) { erase_selection(); commit_change(); }
        break;
      case Input::KI_DELETE:
        if (sel_begin_ == sel_end_) { sel_begin_ = caret_; anchor_ = caret_; sel_end_ = next_boundary(v, caret_); }
        if (sel_begin_ != sel_end_) { erase_selection(); commit_change(); }
        break;
      case Input::KI_A:
        if (!ctrl) return;
        anchor_ = 0;
        set_caret(v.size(), true);
        break;
      case Input::KI_C: case Input::KI_X:
        if (!ctrl) return;
        // A password is never copied out.
        if (sys && type_ != "password" && sel_begin_ != sel_end_) sys->SetClipboardText(v.substr(sel_begin_, sel_end_ - sel_begin_));
        if (key == Input::KI_X && type_ != "password" && sel_begin_ != sel_end_) { erase_selection(); commit_change(); }
        break;
      case Input::KI_V: {
        if (!ctrl || !sys) return;
        std::string clip;
        sys->GetClipboardText(clip);
        insert_text(clip);
        break;
      }
      default: return;
    }
    // Editing keys stay in the field rather than moving focus.
    if (key != Input::KI_A && key != Input::KI_C && key != Input::KI_X && key != Input::KI_V) event.StopPropagation();
  } else if (type == "textinput") {
    insert_text(event.GetParameter<std::string>("text", ""));
  } else if (type == "focus") {
    set_caret(GetValue().size());
    if (Context* c = GetContext()) c->GetSystemInterface()->ActivateKeyboard();
  } else if (type == "blur") {
    mark_geometry_dirty();
    if (Context* c = GetContext()) c->GetSystemInterface()->DeactivateKeyboard();
  } else if (type == "mousedown") {
    // Caret to the nearest character boundary under the pointer.
    FontEngine* fonts;
    FontFaceHandle face = face_for(*this, fonts);
    if (!fonts) return;
    float x = event.GetParameter<float>("mouse_x", 0) - GetAbsoluteOffset(BoxArea::Content).x + scroll_x_;
    std::string shown = displayed_text(), v = GetValue();
    size_t best = 0, vpos = 0;
    float best_d = std::fabs(x);
    for (size_t spos = 0; spos < shown.size();) {
      spos = next_boundary(shown, spos);
      vpos = next_boundary(v, vpos);
      float w = fonts->GetStringWidth(face, shown.substr(0, spos), computed_.letter_spacing);
      if (std::fabs(x - w) < best_d) { best_d = std::fabs(x - w); best = vpos; }
    }
    set_caret(best, event.GetParameter<int>("shift_key", 0) != 0);
  }
}

void ElementFormControlInput::GenerateContentGeometry(GeometryList& out) {
  FontEngine* fonts;
  FontFaceHandle face = face_for(*this, fonts);
  if (!fonts || !face) return;
  const ComputedValues& cv = computed_;
  std::string shown = displayed_text(), v = GetValue();
  // Byte offsets in the value map to the shown text by codepoint count.
  auto shown_offset = [&](size_t value_pos) {
    if (type_ != "password") return value_pos;
    size_t n = 0;
    for (size_t p = 0; p < value_pos; p = next_boundary(v, p)) ++n;
    return n;
  };
  Vector2f origin = box_.position(BoxArea::Content);
  const FontMetrics& m = fonts->GetFontMetrics(face);
  float half_leading = (cv.line_height - (m.ascent + m.descent)) / 2;
  float baseline = origin.y + half_leading + m.ascent;
  float caret_x = fonts->GetStringWidth(face, shown.substr(0, shown_offset(caret_)), cv.letter_spacing);
  // Keep the caret inside the box.
  float width = box_.content.x;
  if (caret_x - scroll_x_ > width) scroll_x_ = caret_x - width + 1;
  if (caret_x < scroll_x_) scroll_x_ = caret_x;
  bool focused = IsPseudoClassSet("focus");
  if (focused && sel_begin_ != sel_end_) {
    float x0 = fonts->GetStringWidth(face, shown.substr(0, shown_offset(sel_begin_)), cv.letter_spacing);
    float x1 = fonts->GetStringWidth(face, shown.substr(0, shown_offset(sel_end_)), cv.letter_spacing);
    Colourb sel = cv.color;
    sel.alpha = static_cast<uint8_t>(sel.alpha * 0.3f);
    out.add_quad(0, {origin.x + x0 - scroll_x_, origin.y, x1 - x0, cv.line_height}, sel);
  }
  fonts->GenerateString(face, shown, {origin.x - scroll_x_, baseline}, cv.color, cv.letter_spacing, out);
  if (focused) {
    Context* ctx = GetContext();
    float w = std::max(1.0f, std::round(ctx ? ctx->GetDensityIndependentPixelRatio() : 1));
    out.add_quad(0, {std::round(origin.x + caret_x - scroll_x_), origin.y, w, cv.line_height}, cv.color);
  }
}

// ---- select ----

ElementFormControlSelect::ElementFormControlSelect(const std::string& tag) : ElementFormControl(tag) {
  value_ = AppendChild(std::make_unique<Element>("selectvalue"), false);
  arrow_ = AppendChild(std::make_unique<Element>("selectarrow"), false);
  box_ = AppendChild(std::make_unique<Element>("selectbox"), false);
}

void ElementFormControlSelect::adopt_options() {
  // Options added to the select itself move into the drop-down box, keeping their order;
  // anything else stays where it was put (its owner may still hold it).
  for (int i = 0; i < GetNumChildren();) {
    Element* c = GetChild(i);
    if (c->GetTagName() != "option") {
      ++i;
      continue;
    }
    box_->AppendChild(RemoveChild(c));
  }
}

int ElementFormControlSelect::GetNumOptions() const { return box_->GetNumChildren(); }
Element* ElementFormControlSelect::GetOption(int index) const { return box_->GetChild(index); }

std::string ElementFormControlSelect::GetValue() const {
  Element* o = selection_ >= 0 ? box_->GetChild(selection_) : nullptr;
  const Variant* v = o ? o->GetAttribute("value") : nullptr;
  return v ? v->to_string() : std::string();
}

void ElementFormControlSelect::SetValue(const std::string& value) {
  adopt_options();
  for (int i = 0; i < GetNumOptions(); ++i) {
    const Variant* v = GetOption(i)->GetAttribute("value");
    if (v && v->to_string() == value) {
      SetSelection(i);
      return;
    }
  }
}

void ElementFormControlSelect::refresh_value_text() {
  Element* o = selection_ >= 0 ? box_->GetChild(selection_) : nullptr;
  std::string text = o ? o->GetInnerText() : std::string();
  if (text == value_text_ && value_->GetNumChildren() == (text.empty() ? 0 : 1)) return;
  value_text_ = text;
  while (value_->GetNumChildren() > 0) value_->RemoveChild(value_->GetChild(0));
  if (!text.empty()) value_->AppendChild(std::make_unique<ElementText>(text));
}

void ElementFormControlSelect::SetSelection(int index) {
  adopt_options();
  if (index < -1 || index >= GetNumOptions() || index == selection_) return;
  if (selection_ >= 0) GetOption(selection_)->SetPseudoClass("checked", false);
  selection_ = index;
  if (selection_ >= 0) GetOption(selection_)->SetPseudoClass("checked", true);
  Element::SetAttribute("value", GetValue());
  refresh_value_text();
}

void ElementFormControlSelect::ShowSelectBox() {
  if (open_) return;
  open_ = true;
  box_->SetProperty(PropertyId::Display, Property(int(keyword::DisplayBlock), Unit::KEYWORD));
  // The open state shows as "checked" on the select and on its value part.
  SetPseudoClass("checked", true);
  value_->SetPseudoClass("checked", true);
}

void ElementFormControlSelect::HideSelectBox() {
  if (!open_) return;
  open_ = false;
  box_->RemoveProperty(PropertyId::Display);
  SetPseudoClass("checked", false);
  value_->SetPseudoClass("checked", false);
}

void ElementFormControlSelect::ProcessDefaultAction(Event& event) {
  const std::string& type = event.GetType();
  Element* target = event.GetTargetElement();
  if (IsDisabled()) return;
  if (type == "click") {
    // An option chosen in the box, or a click on the select itself toggling the box.
    Element* option = target;
    while (option && option != this && option->GetParentNode() != box_) option = option->GetParentNode();
    if (option && option != this && option->GetParentNode() == box_) {
      int index = 0;
      while (index < GetNumOptions() && GetOption(index) != option) ++index;
      bool changed = index != selection_;
      SetSelection(index);
      HideSelectBox();
      if (changed) DispatchEvent("change", {{"value", GetValue()}});
      event.StopPropagation();
    } else if (target == this || (target && IsAncestorOf(target))) {
      if (open_) HideSelectBox();
      else ShowSelectBox();
    }
  } else if (type == "blur" && target == this) {
    // Focus moving onto one of the options keeps the list open for the click that follows.
    Context* ctx = GetContext();
    Element* now = ctx ? ctx->GetFocusElement() : nullptr;
    if (!now || !IsAncestorOf(now)) HideSelectBox();
  } else if (type == "keydown" && target == this) {
    int key = event.GetParameter<int>("key_identifier", 0);
    if (key == Input::KI_RETURN || key == Input::KI_SPACE) {
      if (open_) HideSelectBox();
      else ShowSelectBox();
      event.StopPropagation();
    } else if (open_ && (key == Input::KI_UP || key == Input::KI_DOWN)) {
      int next = std::clamp(selection_ + (key == Input::KI_UP ? -1 : 1), 0, std::max(0, GetNumOptions() - 1));
      if (next != selection_ && GetNumOptions() > 0) {
        SetSelection(next);
        DispatchEvent("change", {{"value", GetValue()}});
      }
      event.StopPropagation();
    }
  }
}

void ElementFormControlSelect::OnUpdate() {
  if (GetNumChildren() > 0 || (selection_ < 0 && GetNumOptions() > 0)) {
    adopt_options();
    if (selection_ < 0 && GetNumOptions() > 0) SetSelection(0);
  }
  // The chosen option's text may arrive after it was chosen (content set later).
  refresh_value_text();
}

// ---- image ----

namespace {

// Names that start with "?" are textures the renderer knows by name; other relative paths are
// files beside the document.
std::string resolve_source(const Element& e, std::string path) {
  const std::string& base = e.GetOwnerDocument() ? e.GetOwnerDocument()->GetSourceURL() : std::string();
  if (!path.empty() && path[0] != '/' && path[0] != '?' && !base.empty())
    path = base + (base.back() == '/' ? "" : "/") + path;
  return path;
}

}  // namespace

ElementImage::~ElementImage() {
  if (texture_)
    if (Context* c = GetContext(); c && c->GetRenderInterface()) c->GetRenderInterface()->ReleaseTexture(texture_);
}

void ElementImage::OnAttributeChange(const ElementAttributes& changed) {
  Element::OnAttributeChange(changed);
  if (changed.count("src")) {
    if (texture_)
      if (Context* c = GetContext(); c && c->GetRenderInterface()) c->GetRenderInterface()->ReleaseTexture(texture_);
    texture_ = 0;
    loaded_ = failed_ = false;
    request_layout();
    mark_geometry_dirty();
  }
}

bool ElementImage::load() {
  if (loaded_ || failed_) return loaded_;
  Context* c = GetContext();
  const Variant* src = GetAttribute("src");
  if (!c || !c->GetRenderInterface() || !src) return false;
  loaded_ = c->GetRenderInterface()->LoadTexture(texture_, texture_size_, resolve_source(*this, src->to_string()));
  failed_ = !loaded_;
  return loaded_;
}

bool ElementImage::GetIntrinsicDimensions(Vector2f& dimensions) {
  if (!load()) {
    dimensions = {0, 0};
    return true;
  }
  float dp = GetContext() ? GetContext()->GetDensityIndependentPixelRatio() : 1;
  dimensions = {texture_size_.x * dp, texture_size_.y * dp};
  return true;
}

void ElementImage::GenerateContentGeometry(GeometryList& out) {
  if (!load()) return;
  Vector2f p = box_.position(BoxArea::Content);
  out.add_quad(texture_, {p.x, p.y, box_.content.x, box_.content.y}, computed_.image_color, {0, 0, 1, 1});
}

ElementSvg::~ElementSvg() { release_texture(); }

void ElementSvg::release_texture() {
  if (texture_)
    if (Context* c = GetContext(); c && c->GetRenderInterface()) c->GetRenderInterface()->ReleaseTexture(texture_);
  texture_ = 0;
  texture_size_ = {};
}

void ElementSvg::OnAttributeChange(const ElementAttributes& changed) {
  Element::OnAttributeChange(changed);
  if (changed.count("src")) {
    release_texture();
    size_read_ = size_failed_ = texture_failed_ = false;
    request_layout();
    mark_geometry_dirty();
  }
}

bool ElementSvg::GetIntrinsicDimensions(Vector2f& dimensions) {
  if (!size_read_) {
    size_read_ = true;
    const Variant* src = GetAttribute("src");
    size_failed_ = !src || !read_svg_size(resolve_source(*this, src->to_string()), own_size_);
  }
  if (size_failed_) {
    dimensions = {0, 0};
    return true;
  }
  float dp = GetContext() ? GetContext()->GetDensityIndependentPixelRatio() : 1;
  dimensions = {own_size_.x * dp, own_size_.y * dp};
  return true;
}

void ElementSvg::GenerateContentGeometry(GeometryList& out) {
  Context* c = GetContext();
  const Variant* src = GetAttribute("src");
  if (!c || !c->GetRenderInterface() || !src) return;
  Vector2i size{int(std::lround(box_.content.x)), int(std::lround(box_.content.y))};
  if (size.x <= 0 || size.y <= 0) return;
  if (texture_ == 0 || texture_size_ != size) {
    if (texture_failed_ && texture_size_ == size) return;
    release_texture();
    texture_size_ = size;
    texture_failed_ = !c->GetRenderInterface()->LoadSvgTexture(texture_, resolve_source(*this, src->to_string()), size);
    if (texture_failed_) return;
  }
  Colourb tint = cascaded_.count(PropertyId::ImageColor) ? computed_.image_color : computed_.color;
  Vector2f p = box_.position(BoxArea::Content);
  out.add_quad(texture_, {p.x, p.y, box_.content.x, box_.content.y}, tint, {0, 0, 1, 1});
}

}  // namespace uiengine

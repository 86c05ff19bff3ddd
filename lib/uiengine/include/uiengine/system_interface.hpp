#pragma once
// What the engine needs of the platform: time, the mouse cursor and the clipboard.
#include <string>

namespace uiengine {

class SystemInterface {
 public:
  virtual ~SystemInterface() = default;
  // Seconds of a steady clock; the default counts from the first call.
  virtual double GetElapsedTime();
  virtual void SetMouseCursor(const std::string& cursor_name) {}
  virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
  virtual void GetClipboardText(std::string& text) { text = clipboard_; }
  virtual void ActivateKeyboard() {}
  virtual void DeactivateKeyboard() {}

 private:
  std::string clipboard_;
};

}  // namespace uiengine

#pragma once
// Attribute and event-parameter values.
#include <cstdio>
#include <string>
#include <unordered_map>
#include <variant>

namespace uiengine {

class Variant {
 public:
  Variant() = default;
  Variant(bool v) : v_(v) {}
  Variant(int v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(static_cast<float>(v)) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}

  bool empty() const { return v_.index() == 0; }
  template <typename T> const T* get_if() const { return std::get_if<T>(&v_); }

  std::string to_string() const {
    if (auto s = std::get_if<std::string>(&v_)) return *s;
    if (auto b = std::get_if<bool>(&v_)) return *b ? "1" : "0";
    if (auto i = std::get_if<int>(&v_)) return std::to_string(*i);
    if (auto f = std::get_if<float>(&v_)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", *f);
      return buf;
    }
    return {};
  }
  int to_int(int fallback = 0) const {
    if (auto i = std::get_if<int>(&v_)) return *i;
    if (auto b = std::get_if<bool>(&v_)) return *b;
    if (auto f = std::get_if<float>(&v_)) return static_cast<int>(*f);
    if (auto s = std::get_if<std::string>(&v_)) {
      try { return std::stoi(*s); } catch (...) { return fallback; }
    }
    return fallback;
  }
  float to_float(float fallback = 0) const {
    if (auto f = std::get_if<float>(&v_)) return *f;
    if (auto i = std::get_if<int>(&v_)) return static_cast<float>(*i);
    if (auto s = std::get_if<std::string>(&v_)) {
      try { return std::stof(*s); } catch (...) { return fallback; }
    }
    return fallback;
  }
  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  std::variant<std::monostate, bool, int, float, std::string> v_;
};

using Dictionary = std::unordered_map<std::string, Variant>;
using ElementAttributes = Dictionary;

}  // namespace uiengine

#include "test_support.hpp"

namespace uiengine::test {

const std::string& base_sheet_text() {
  static const std::string text = std::string(
      "body {\n  width: 100%;\n  height: 100%;\n  color: Text;\n  font-size: 20dp;\n  letter-spacing: 0dp;\n"
      "  line-height: 20dp;\n  font-style: normal;\n  font-weight: 400;\n  font-family: \"Inter\";\n}\n") +
      "\n" + R"(
*, *:before, *:after {
  box-sizing: border-box;
}

div, p, h1 { display: block; }

em { font-style: italic; }
strong { font-weight: bold; }
select { text-align: left; }

p { text-align: left; }

input.text,
input.password,
select,
textarea {
  height: auto;
}

input.radio {
  flex: 0;
  width: 0dp;
  nav-up: auto;
  nav-right: auto;
  nav-down: auto;
  nav-left: auto;
  tab-index: auto;
  focus: auto;
}

input.checkbox {
  width: 20dp;
  height: 20dp;
  nav-up: auto;
  nav-right: auto;
  nav-down: auto;
  nav-left: auto;
  tab-index: auto;
  focus: auto;
}

scrollbarvertical, scrollbarhorizontal {
  margin: 0;
  border: 0;
}
scrollbarvertical slidertrack, scrollbarhorizontal slidertrack {
  background: PrimaryL;
  opacity: 0.05;
}
scrollbarvertical sliderbar, scrollbarhorizontal sliderbar {
  border-radius: 5dp;
  background: PrimaryL;
  opacity: 0.1;
}
scrollbarvertical sliderbar:hover:not(:active), scrollbarhorizontal sliderbar:hover:not(:active) {
  opacity: 0.2;
}
scrollbarvertical sliderbar:active, scrollbarhorizontal sliderbar:active {
  opacity: 0.3;
}
scrollbarvertical sliderarrowdec, scrollbarvertical sliderarrowinc, scrollbarhorizontal sliderarrowdec, scrollbarhorizontal sliderarrowinc {
  width: 0;
  height: 0;
}

scrollbarvertical {
  width: 12dp;
}
scrollbarvertical slidertrack {
  width: 12dp;
}
scrollbarvertical sliderbar {
  width: 12dp;
}

scrollbarhorizontal {
  height: 12dp;
}
scrollbarhorizontal slidertrack {
  height: 12dp;
}
scrollbarhorizontal sliderbar {
  height: 12dp;
}
)";
  return text;
}

void install_theme_colours() {
  auto parser = std::make_unique<ColourParser>();
  parser->add_name("text", {242, 242, 242, 255});
  parser->add_name("primaryl", {167, 191, 241, 255});
  parser->add_name("primary", {29, 93, 226, 255});
  parser->add_name("background1", {2, 7, 18, 255});
  parser->add_name("background2", {7, 15, 34, 255});
  parser->add_name("border", {255, 255, 255, 51});
  parser->add_name("elevated", {182, 194, 221, 26});
  StyleSheetSpecification::instance().set_parser("color", std::move(parser));
}

}  // namespace uiengine::test

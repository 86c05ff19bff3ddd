#include "zarnikui/core/base_styles.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ui_fixture.hpp"
#include "uiengine/factory.hpp"
#include "uiengine/style_sheet.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {
namespace {

// The whole text for preset 7 (20, 20, 0, 400, normal) and the family "Inter".
const char* const expected_base_rcss = R"(body {
  width: 100%;
  height: 100%;
  color: Text;
  font-size: 20dp;
  letter-spacing: 0dp;
  line-height: 20dp;
  font-style: normal;
  font-weight: 400;
  font-family: "Inter";
}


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

class BaseStyles : public test::UiTest {};

TEST_F(BaseStyles, TextIsExactBuiltOnceAndParsesCleanly) {
    const std::string& text = get_base_rcss();
    EXPECT_EQ(text, expected_base_rcss);
    theme::Typography& body = *theme::get_typography(7);
    theme::Typography saved = body;
    body.font_size = 30;
    EXPECT_EQ(&get_base_rcss(), &text);
    EXPECT_EQ(get_base_rcss(), expected_base_rcss);
    body = saved;

    auto sheet = uiengine::StyleSheetContainer::parse(text, "base");
    EXPECT_TRUE(sheet->errors().empty()) << sheet->errors().front();
    EXPECT_GT(sheet->rules().size(), 20u);

    // Lengths are truncated toward zero; a non-zero style is italic.
    theme::Typography odd{17.5f, 20.9f, -0.5f, 700, 1};
    std::string generated = generate_base_rcss(odd, "Other");
    EXPECT_NE(generated.find("font-size: 17dp;\n  letter-spacing: 0dp;\n  line-height: 20dp;\n  "
                             "font-style: italic;\n  font-weight: 700;\n  font-family: \"Other\";\n}\n\n\n*,"),
              std::string::npos);
}

TEST_F(BaseStyles, EveryDocumentGetsTheBaseRulesAfterItsOwn) {
    ContextId context = open_shown_context();
    uiengine::ElementDocument* document = context.get_document();
    frame();
    // No sheet of its own: a copy of the base rules, the asset sheet's last.
    const auto& rules = document->GetStyleSheetContainer()->rules();
    ASSERT_FALSE(rules.empty());
    EXPECT_NE(document->GetStyleSheetContainer(), get_base_style_container());
    EXPECT_EQ(rules.back().selector.parts.back().classes, std::vector<std::string>{"asset-rule"});
    EXPECT_EQ(document->GetComputedValues().color, (uiengine::Colourb{242, 242, 242, 255}));  // "Text"
    auto* scroller = context.create_element<test::Probe>(context.get_root_element());
    scroller->set_height(50, Unit::Px);
    scroller->set_overflow_y(Overflow::Scroll);
    context.create_element<test::Probe>(scroller)->set_height(200, Unit::Px);
    frame();
    EXPECT_EQ(scroller->get_client_width(), float(size.x) - 12);  // a 12dp scroll bar

    // A document with a sheet of its own keeps its rules first.
    uiengine::ElementDocument* own;
    {
        std::lock_guard lock(g_ui_mutex);
        own = engine().CreateDocument();  // with no sheet yet, it got the base
        own->SetStyleSheetContainer(uiengine::StyleSheetContainer::parse("p { color: red; }"));
        uiengine::notify_document_load(own);
    }
    EXPECT_EQ(own->GetStyleSheetContainer()->rules().front().selector.parts.back().tag, "p");
    EXPECT_EQ(own->GetStyleSheetContainer()->rules().size(), 1 + get_base_style_container()->rules().size());
}

TEST_F(BaseStyles, AMissingAssetSheetLeavesTheGeneratedRules) {
    testing::internal::CaptureStdout();
    load_base_styles(std::string(ZARNIKUI_TEST_ASSET_DIR) + "/missing.rcss");
    load_base_styles(ZARNIKUI_TEST_ASSET_DIR);  // a folder
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("missing.rcss\" is missing or not a file"), std::string::npos) << out;
    EXPECT_NE(out.find("assets\" is missing or not a file"), std::string::npos) << out;
    EXPECT_EQ(get_base_style_container()->rules().size(),
              uiengine::StyleSheetContainer::parse(get_base_rcss())->rules().size());
}

} // namespace
} // namespace zarnikui

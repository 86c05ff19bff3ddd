#pragma once
// The UI engine: documents built from code, RCSS style sheets, block/inline and flex layout,
// FreeType text, and triangle output through a render interface.
//
// How a program drives it:
//   1. Install value parsers (StyleSheetSpecification::set_parser("color", ...)), element
//      instancers (Factory::RegisterElementInstancer), an event-listener instancer and plugins
//      before documents are made; parse shared sheets with StyleSheetContainer::parse.
//   2. Make a FontEngine (FreeTypeFontEngine with LoadFontFace; FixedFontEngine in tests), a
//      RenderInterface and optionally a SystemInterface, then a Context over them.
//   3. Context::CreateDocument, SetStyleSheetContainer, build elements (CreateElement,
//      AppendChild, SetProperty, SetAttribute, SetInnerRML), Show.
//   4. Each frame: feed input (ProcessMouseMove, ProcessKeyDown, ...), Update, Render. Update
//      does only the work that changes asked for: an unchanged frame restyles, lays out and
//      builds nothing.
//
// Threads: a context and its documents are used by one thread at a time (the owner locks); a
// font engine is shared by the contexts that render on one thread. Parsing sheets may happen on
// any thread once parsers are installed.
//
// Lifetimes: listeners outlive the elements they listen to, or remove themselves. Handlers may
// destroy elements, including the event's target: the event then ends.
#include "uiengine/context.hpp"
#include "uiengine/controls.hpp"
#include "uiengine/cpu_rasteriser.hpp"
#include "uiengine/document.hpp"
#include "uiengine/element.hpp"
#include "uiengine/event.hpp"
#include "uiengine/factory.hpp"
#include "uiengine/font_engine.hpp"
#include "uiengine/input.hpp"
#include "uiengine/property.hpp"
#include "uiengine/style_sheet_properties.hpp"
#include "uiengine/render_interface.hpp"
#include "uiengine/style_sheet.hpp"
#include "uiengine/system_interface.hpp"

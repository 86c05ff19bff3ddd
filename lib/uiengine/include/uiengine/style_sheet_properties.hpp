#pragma once
// How declaration text becomes properties: one definition per property (its parsers, keywords,
// default value and inheritance), the shorthands, and the replaceable value parsers.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uiengine/property.hpp"

namespace uiengine {

// A value parser. The parser registered under "color" parses every colour property; replacing it
// (set_parser) changes how all of them parse, including sheets parsed afterwards.
class PropertyParser {
 public:
  virtual ~PropertyParser() = default;
  virtual bool ParseValue(Property& property, const std::string& value,
                          const std::map<std::string, int>& parameters) const = 0;
};

// The built-in colour parser: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba() (alpha 0-255) and
// the HTML names; extra names can be added before parsing starts.
class ColourParser : public PropertyParser {
 public:
  ColourParser();
  bool ParseValue(Property& property, const std::string& value,
                  const std::map<std::string, int>& parameters) const override;
  void add_name(std::string lower_case_name, Colourb colour) { names_[std::move(lower_case_name)] = colour; }

 private:
  std::unordered_map<std::string, Colourb> names_;
};

// The twenty HTML colour names every colour parser knows, in lower case.
std::span<const std::pair<const char*, Colourb>> html_colour_names();
// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (in the short forms each digit stands for both of
// its channel's); a missing alpha is opaque. False for anything else.
bool parse_hex_colour(std::string_view text, Colourb& out);

enum ParserFlags : uint32_t {
  ParseKeyword = 1, ParseNumber = 2, ParseLength = 4, ParsePercent = 8, ParseColour = 16,
  ParseString = 32, ParseTransform = 64, ParseAngle = 128,
  // keywords carry explicit values ("normal=400, bold=700") and any number is also a keyword value
  ParseNumericKeyword = 256,
};

struct PropertyDefinition {
  PropertyId id = PropertyId::Invalid;
  std::string name;
  bool inherited = false;
  uint32_t parsers = 0;
  std::vector<std::pair<std::string, int>> keywords;  // name -> stored index/value
  Property default_value;
};

using PropertyList = std::vector<std::pair<PropertyId, Property>>;

class StyleSheetSpecification {
 public:
  static StyleSheetSpecification& instance();

  const PropertyDefinition* definition(PropertyId id) const;
  const PropertyDefinition* definition(std::string_view name) const;

  // Parses one declaration (property or shorthand). Appends the longhand properties on success;
  // on failure appends nothing and returns false.
  bool parse_declaration(std::string_view name, std::string_view value, PropertyList& out) const;
  // Parses a value for one longhand property.
  bool parse_value(PropertyId id, std::string_view value, Property& out) const;

  PropertyParser* GetParser(const std::string& name) const;
  void set_parser(const std::string& name, std::unique_ptr<PropertyParser> parser);

 private:
  StyleSheetSpecification();
  std::vector<PropertyDefinition> definitions_;
  std::unordered_map<std::string, PropertyId> by_name_;
  std::unordered_map<std::string, std::unique_ptr<PropertyParser>> parsers_;
};

// Splits a value at white space outside parentheses and quotes.
std::vector<std::string> split_value_words(std::string_view value);
// Splits at a separator character outside parentheses, trimming each part.
std::vector<std::string> split_outside_parens(std::string_view value, char separator);
std::string trim(std::string_view s);
std::string to_lower(std::string_view s);

}  // namespace uiengine

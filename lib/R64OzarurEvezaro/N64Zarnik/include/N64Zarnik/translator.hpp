#pragma once
// The translator: one function of a translation context turned into generator operations. It
// walks the function's instructions once, resolving branches, calls, jump tables and
// relocations; messages go to standard output ("[Info] ...") or standard error (failures).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "N64Zarnik/generator.hpp"
#include "N64Zarnik/translation_context.hpp"

namespace N64Zarnik {

// `static_functions`: optional, one list of addresses per section; a call into the caller's own
// section at an address that starts no function is recorded there. `tag_reference_relocs`:
// mark instructions whose relocation carries a symbol index as references (the live code
// handle passes true). False on any failure; the generator may then hold a partial function,
// which the caller discards.
bool translate_function(Generator& generator, const TranslationContext& context, std::size_t function_index,
                        std::vector<std::vector<uint32_t>>* static_functions, bool tag_reference_relocs);

} // namespace N64Zarnik

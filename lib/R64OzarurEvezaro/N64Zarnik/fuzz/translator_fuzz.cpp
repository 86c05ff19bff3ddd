// Symbol files and code come with mods and are untrusted: read them and translate every function
// of what was read into native code (not run). The first byte picks what the rest is:
//   even: a symbol file body (after "N64ZSYMS" and version 1), a zero byte, then the code binary;
//   odd:  raw code words of one function in one relocatable section (with a jump-table-friendly
//         binary: the same bytes again), which reaches the decoder, analysis and emission
//         without a valid symbol file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "N64Zarnik/live_generator.hpp"
#include "N64Zarnik/symbol_file.hpp"
#include "N64Zarnik/translator.hpp"

namespace {

using namespace N64Zarnik;

int32_t section_addresses[65536];

void translate_all(TranslationContext& context) {
    context.keep_all_reference_relocs = true;
    LiveTranslationSetup setup;
    setup.mod_section_addresses = section_addresses;
    setup.reference_section_addresses = section_addresses;
    LiveGenerator generator(context.functions.size(), setup);
    for (std::size_t i = 0; i < context.functions.size(); i++) {
        if (!translate_function(generator, context, i, nullptr, true)) return;
    }
    LiveTranslationResult result = generator.complete();
    if (result.success) {
        for (std::size_t i = 0; i < context.import_symbols.size(); i++) result.set_import_target(i, nullptr);
        for (std::size_t i = 0; i < result.reference_call_count(); i++) result.set_reference_call_target(i, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    const GameSectionLookup game_sections = {{0x1000, 0}, {0x2000, 1}};
    TranslationContext context;
    if ((data[0] & 1) == 0) {
        const uint8_t* body = data + 1;
        std::size_t body_size = size - 1;
        const void* zero = std::memchr(body, 0, body_size);
        std::size_t symbols_size = zero ? std::size_t(static_cast<const uint8_t*>(zero) - body) : body_size;
        std::vector<uint8_t> symbols = {'N', '6', '4', 'Z', 'S', 'Y', 'M', 'S', 1, 0, 0, 0};
        symbols.insert(symbols.end(), body, body + symbols_size);
        std::vector<uint8_t> binary;
        if (zero) binary.assign(body + symbols_size + 1, body + body_size);
        if (read_mod_symbol_file(symbols, binary, game_sections, context) != ModSymbolsError::ok) return 0;
        context.binary = binary;
    } else {
        std::size_t words = (size - 1) / 4;
        Section section;
        section.vram = 0x8100'0000u;
        section.size = uint32_t(words * 4);
        section.relocatable = true;
        context.sections.push_back(section);
        Function function;
        function.vram = section.vram;
        function.words.resize(words);
        std::memcpy(function.words.data(), data + 1, words * 4);
        context.functions.push_back(function);
        context.functions_by_vram[section.vram].push_back(0);
        context.binary.assign(data + 1, data + 1 + words * 4);
    }
    translate_all(context);
    return 0;
}

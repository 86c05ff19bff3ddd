#include "N64Zarnik/symbol_file.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "testsupport/symbol_file_writer.hpp"

namespace N64Zarnik {
namespace {

using testsupport::SymbolFileWriter;

const GameSectionLookup game_sections = {{0x0000'1000u, 0}, {0x0004'0000u, 7}};

struct ReadOutcome {
    ModSymbolsError result;
    std::string output;
    TranslationContext context;
};

ReadOutcome read(const std::vector<uint8_t>& symbols, const std::vector<uint8_t>& binary = {}) {
    ReadOutcome outcome;
    testing::internal::CaptureStdout();
    outcome.result = read_mod_symbol_file(symbols, binary, game_sections, outcome.context);
    outcome.output = testing::internal::GetCapturedStdout();
    return outcome;
}

bool context_is_empty(const TranslationContext& context) {
    return context.sections.empty() && context.functions.empty() && context.functions_by_vram.empty() &&
           context.dependencies.empty() && context.import_symbols.empty() && context.exports.empty() &&
           context.event_symbols.empty() && context.hooks.empty() && context.replacements.empty();
}

// Two sections with every kind of record and relocation target.
SymbolFileWriter full_file() {
    SymbolFileWriter file;
    file.sections.push_back({0, 0x10, 0x8100'0000u, 0x20, 0x40, {{0, 8}, {8, 12}},
                             {{0, 4, 8, SymbolFileWriter::local(1)},
                              {4, 5, 1, SymbolFileWriter::import_target},
                              {8, 6, 0, SymbolFileWriter::event_target},
                              {12, 0x104, 0x30, 0x0004'0000u}}});
    file.sections.push_back({3, 0x30, 0x8100'1000u, 0x10, 0, {{4, 4}}, {}});
    file.dependencies = {"base", "other", "base"};
    file.imports = {{"helper", 0}, {"draw", 1}, {"helper", 0}};
    file.dependency_events = {{"on_frame", 1}, {"on_frame", 1}, {"on_load", 0}, {"lost", 2}};
    file.replacements = {{{2, 0x1000, 0x8000'1234u, 5}}};
    file.exports = {{1, "exported_one"}, {2, "exported_two"}};
    file.callbacks = {{1, 0}};
    file.events = {"ready", "done", "ready"};
    file.hooks = {{{0, 0x1000, 0x8000'2000u, 1}}};
    return file;
}

std::vector<uint8_t> binary_for_full_file() {
    std::vector<uint8_t> binary(0x40);
    for (std::size_t i = 0; i < binary.size(); i++) binary[i] = uint8_t(i);
    return binary;
}

TEST(SymbolFileTest, ReadsEveryTable) {
    ReadOutcome out = read(full_file().bytes(), binary_for_full_file());
    ASSERT_EQ(out.result, ModSymbolsError::ok) << out.output;
    EXPECT_EQ(out.output, "");
    const TranslationContext& c = out.context;

    ASSERT_EQ(c.sections.size(), 2u);
    EXPECT_EQ(c.sections[0].name, "mod_section_0");
    EXPECT_EQ(c.sections[1].name, "mod_section_1");
    EXPECT_TRUE(c.sections[0].relocatable);
    EXPECT_FALSE(c.sections[0].fixed_address || c.sections[0].globally_loaded);
    EXPECT_TRUE(c.sections[1].fixed_address && c.sections[1].globally_loaded);
    EXPECT_EQ(c.sections[0].bss_size, 0x40u);

    const auto& relocs = c.sections[0].relocations;
    ASSERT_EQ(relocs.size(), 4u);
    // address, target offset, symbol index, target section, type, reference
    EXPECT_EQ(std::tie(relocs[0].address, relocs[0].target_offset, relocs[0].symbol_index, relocs[0].target_section,
                       relocs[0].type, relocs[0].is_reference),
              std::make_tuple(0x8100'0000u, 8u, 0u, uint16_t(1), uint8_t(4), false));
    EXPECT_EQ(std::tie(relocs[1].target_offset, relocs[1].symbol_index, relocs[1].target_section, relocs[1].is_reference),
              std::make_tuple(0u, 1u, import_section, true));
    EXPECT_EQ(std::tie(relocs[2].symbol_index, relocs[2].target_section, relocs[2].is_reference),
              std::make_tuple(0u, event_section, true));
    // Only the low byte of the type is kept; a game section's vrom becomes its index.
    EXPECT_EQ(std::tie(relocs[3].address, relocs[3].target_offset, relocs[3].target_section, relocs[3].type,
                       relocs[3].is_reference),
              std::make_tuple(0x8100'000Cu, 0x30u, uint16_t(7), uint8_t(4), true));

    ASSERT_EQ(c.functions.size(), 3u);
    EXPECT_EQ(c.functions[1].vram, 0x8100'0008u);
    EXPECT_EQ(c.functions[1].rom_offset, 0x18u);
    EXPECT_EQ(c.functions[1].name, "exported_one");
    EXPECT_EQ(c.functions[2].section_index, 1);
    EXPECT_EQ(c.functions[2].rom_offset, 0x34u);
    // Words hold the binary's bytes as they lie in the file.
    ASSERT_EQ(c.functions[1].words.size(), 3u);
    EXPECT_EQ(c.functions[1].words[0], 0x1B1A1918u);
    EXPECT_EQ(c.functions_by_vram.at(0x8100'1004u), std::vector<std::size_t>{2});

    EXPECT_EQ(c.dependencies, (std::vector<std::string>{"base", "other"}));
    EXPECT_EQ(c.imports_by_name.size(), 2u);
    ASSERT_EQ(c.import_symbols.size(), 3u);  // a repeated name stays listed...
    EXPECT_EQ(c.imports_by_name[0].at("helper"), 2u);  // ...and the map keeps the later one
    EXPECT_EQ(c.import_symbols[1].dependency_index, 1u);

    // A repeated dependency event is registered once; one of an unregistered dependency is skipped.
    ASSERT_EQ(c.dependency_events.size(), 2u);
    EXPECT_EQ(c.dependency_events[0].name, "on_frame");
    EXPECT_EQ(c.dependency_events_by_name[0].at("on_load"), 1u);

    EXPECT_EQ(c.exports, (std::vector<std::size_t>{1, 2}));
    ASSERT_EQ(c.callbacks.size(), 1u);
    EXPECT_EQ(c.callbacks[0].dependency_event_index, 1u);
    ASSERT_EQ(c.event_symbols.size(), 3u);
    EXPECT_EQ(c.symbols_by_name.at("ready"), std::make_pair(event_section, std::size_t(2)));
    ASSERT_EQ(c.replacements.size(), 1u);
    EXPECT_EQ(c.replacements[0].flags, 5u);
    ASSERT_EQ(c.hooks.size(), 1u);
    EXPECT_EQ(c.hooks[0].original_vram, 0x8000'2000u);
    EXPECT_FALSE(c.keep_all_reference_relocs);
    EXPECT_TRUE(c.skip_jal_addend_check);
}

TEST(SymbolFileTest, SmallestFileIsAnEmptyMod) {
    std::vector<uint8_t> bytes = SymbolFileWriter{}.bytes();
    ASSERT_EQ(bytes.size(), 52u);
    ReadOutcome out = read(bytes);
    EXPECT_EQ(out.result, ModSymbolsError::ok);
    EXPECT_TRUE(context_is_empty(out.context));
    // A name of size 0 at start 0 is an empty name.
    SymbolFileWriter with_empty_names;
    with_empty_names.events = {""};
    with_empty_names.dependencies = {""};
    EXPECT_EQ(read(with_empty_names.bytes()).result, ModSymbolsError::ok);
}

struct BadFileCase {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    ModSymbolsError result;
    std::string message;
};

SymbolFileWriter one_section() {
    SymbolFileWriter file;
    file.sections.push_back({0, 0, 0x8100'0000u, 0x10, 0, {{0, 8}}, {}});
    return file;
}

template <typename Edit>
std::function<std::vector<uint8_t>()> edited(Edit edit) {
    return [edit] {
        SymbolFileWriter file = one_section();
        edit(file);
        return file.bytes();
    };
}

TEST(SymbolFileTest, RefusesMalformedFilesWithTheirMessages) {
    const std::vector<BadFileCase> cases = {
        {"absent", [] { return std::vector<uint8_t>{}; }, ModSymbolsError::bad_magic, ""},
        {"wrong magic",
         [] {
             auto b = SymbolFileWriter{}.bytes();
             b[7] = 'X';
             return b;
         },
         ModSymbolsError::bad_magic, ""},
        {"version 2", [] { SymbolFileWriter f; f.version = 2; return f.bytes(); }, ModSymbolsError::bad_version, ""},
        {"header cut", [] { auto b = SymbolFileWriter{}.bytes(); b.resize(40); return b; }, ModSymbolsError::corrupt, ""},
        {"string size 6",
         [] {
             auto b = SymbolFileWriter{}.bytes();
             testsupport::put_le32(b, 48, 6);
             b.resize(60);
             return b;
         },
         ModSymbolsError::corrupt, "String data size of 6 is not a multiple of 4\n"},
        {"trailing byte", [] { auto b = one_section().bytes(); b.push_back(0); return b; }, ModSymbolsError::corrupt, ""},
        {"fixed, not global", edited([](auto& f) { f.sections[0].flags = 1; }), ModSymbolsError::corrupt,
         "Fixed address sections that aren't globally loaded aren't currently supported\n"},
        {"global, not fixed", edited([](auto& f) { f.sections[0].flags = 2; }), ModSymbolsError::corrupt,
         "A globally loaded section must have a fixed address\n"},
        {"unaligned function", edited([](auto& f) { f.sections[0].functions.push_back({6, 4}); }),
         ModSymbolsError::corrupt, "Function 1 in section 0 file offset is not a multiple of 4\n"},
        {"odd function size", edited([](auto& f) { f.sections[0].functions[0].size = 7; }), ModSymbolsError::corrupt,
         "Function 0 in section 0 size is not a multiple of 4\n"},
        {"local section past the end",
         edited([](auto& f) { f.sections[0].relocations.push_back({0, 4, 0, SymbolFileWriter::local(1)}); }),
         ModSymbolsError::corrupt, "Reloc 0 in section 0 references local section 1, but only 1 exist\n"},
        {"unknown game section", edited([](auto& f) { f.sections[0].relocations.push_back({0, 4, 0, 0x2000}); }),
         ModSymbolsError::corrupt,
         "Reloc 0 in section 0 has a target section vrom (00002000) that doesn't match any original section\n"},
        {"import relocation past the imports",
         edited([](auto& f) { f.sections[0].relocations.push_back({0, 4, 0, SymbolFileWriter::import_target}); }),
         ModSymbolsError::corrupt, "Reloc 0 in section 0 references import 0, but only 0 imports exist\n"},
        {"event relocation past the events",
         edited([](auto& f) {
             f.events = {"e"};
             f.sections[0].relocations.push_back({0, 4, 1, SymbolFileWriter::event_target});
         }),
         ModSymbolsError::corrupt, "Reloc 0 in section 0 references event 1, but only 1 events exist\n"},
        {"dependency name past the strings",
         [] {
             SymbolFileWriter f;
             f.dependencies = {"abcd"};
             auto b = f.bytes();
             testsupport::put_le32(b, 56 + 8, 5);  // the name's size
             return b;
         },
         ModSymbolsError::corrupt,
         "Dependency 0 has a name start of 0 and size of 5, which extend beyond the string data's total size of 4\n"},
        {"import of an undeclared dependency", edited([](auto& f) { f.imports = {{"x", 0}}; }),
         ModSymbolsError::corrupt, "Import 0 belongs to dependency 0, but only 0 dependencies were specified\n"},
        {"import of a repeated dependency's slot",
         edited([](auto& f) {
             f.dependencies = {"a", "a"};
             f.imports = {{"x", 1}};
         }),
         ModSymbolsError::corrupt, "Import 0 belongs to dependency 1, but only 1 dependencies were registered\n"},
        {"replacement of a missing function", edited([](auto& f) { f.replacements = {{{1, 0, 0, 0}}}; }),
         ModSymbolsError::corrupt, "Replacement 0 uses function 1, but the symbol file only has 1 functions\n"},
        {"export of a missing function", edited([](auto& f) { f.exports = {{1, "x"}}; }), ModSymbolsError::corrupt,
         "Export 0 has a function index of 1, but the symbol file only has 1 functions\n"},
        {"exported twice",
         [] {
             SymbolFileWriter f;
             f.sections.push_back({0, 0, 0x8100'0000u, 0x20, 0, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}, {}});
             f.exports = {{3, "first"}, {3, "second"}};
             return f.bytes();
         },
         ModSymbolsError::corrupt, "Function 3 is exported twice (first and second)\n"},
        {"callback on an undeclared dependency event", edited([](auto& f) { f.callbacks = {{0, 0}}; }),
         ModSymbolsError::corrupt,
         "Callback 0 is connected to dependency event 0, but only 0 dependency events were specified\n"},
        {"callback on a skipped dependency event",
         edited([](auto& f) {
             f.dependency_events = {{"e", 3}};
             f.callbacks = {{0, 0}};
         }),
         ModSymbolsError::corrupt,
         "Callback 0 is connected to dependency event 0, but only 0 dependency events were registered\n"},
        {"callback of a missing function",
         edited([](auto& f) {
             f.dependencies = {"d"};
             f.dependency_events = {{"e", 0}};
             f.callbacks = {{0, 4}};
         }),
         ModSymbolsError::corrupt, "Callback 0 uses function 4, but only 1 functions were specified\n"},
        {"hook of a missing function", edited([](auto& f) { f.hooks = {{{9, 0, 0, 0}}}; }), ModSymbolsError::corrupt,
         "Hook 0 uses function 9, but the symbol file only has 1 functions\n"},
        {"function count that cannot fit",
         [] {
             auto b = one_section().bytes();
             testsupport::put_le32(b, 52 + 20, 0xFFFF'FFFFu);
             return b;
         },
         ModSymbolsError::corrupt, "Failed to read funcs (count: 4294967295)\n"},
        {"relocation count that cannot fit",
         [] {
             auto b = one_section().bytes();
             testsupport::put_le32(b, 52 + 24, 0x1000'0000u);
             return b;
         },
         ModSymbolsError::corrupt, "Failed to read relocs (count: 268435456)\n"},
        {"section count that cannot fit",
         [] {
             auto b = SymbolFileWriter{}.bytes();
             testsupport::put_le32(b, 12, 0xFFFF'FFFFu);
             return b;
         },
         ModSymbolsError::corrupt, ""},
        {"hooks cut short",
         [] {
             SymbolFileWriter f;
             f.hooks = {{{0, 0, 0, 0}}};
             auto b = f.bytes();
             b.resize(b.size() - 1);
             return b;
         },
         ModSymbolsError::corrupt, "Failed to read hooks (count: 1)\n"},
    };
    for (const BadFileCase& c : cases) {
        ReadOutcome out = read(c.make(), std::vector<uint8_t>(0x100));
        EXPECT_EQ(out.result, c.result) << c.what;
        EXPECT_EQ(out.output, c.message) << c.what;
        EXPECT_TRUE(context_is_empty(out.context)) << c.what;
    }
}

TEST(SymbolFileTest, FunctionPastTheBinaryEmptiesTheContext) {
    std::vector<uint8_t> symbols = one_section().bytes();  // one function of 8 bytes at offset 0
    EXPECT_EQ(read(symbols, std::vector<uint8_t>(8)).result, ModSymbolsError::ok);
    ReadOutcome out = read(symbols, std::vector<uint8_t>(7));
    EXPECT_EQ(out.result, ModSymbolsError::function_outside_binary);
    EXPECT_TRUE(context_is_empty(out.context));

    // A huge function in a tiny file is refused without sizing anything by it.
    SymbolFileWriter huge = one_section();
    huge.sections[0].functions[0].size = 0xFFFF'FFFCu;
    EXPECT_EQ(read(huge.bytes(), std::vector<uint8_t>(8)).result, ModSymbolsError::function_outside_binary);
    TranslationContext tables;
    EXPECT_EQ(read_mod_symbol_tables(huge.bytes(), game_sections, tables), ModSymbolsError::ok);
    EXPECT_TRUE(tables.functions[0].words.empty());
}

TEST(SymbolFileTest, EveryTruncationFailsCleanly) {
    std::vector<uint8_t> bytes = full_file().bytes();
    std::vector<uint8_t> binary = binary_for_full_file();
    testing::internal::CaptureStdout();
    for (std::size_t size = 0; size < bytes.size(); size++) {
        TranslationContext context;
        std::span<const uint8_t> cut(bytes.data(), size);
        EXPECT_NE(read_mod_symbol_file(cut, binary, game_sections, context), ModSymbolsError::ok) << size;
        EXPECT_TRUE(context_is_empty(context)) << size;
    }
    testing::internal::GetCapturedStdout();
}

// find_call_target over sections that are and are not relocatable.
TEST(SymbolFileTest, CallTargets) {
    TranslationContext c;
    c.sections.resize(4);
    c.sections[0] = {0, 0x8100'0000u, 0x100, 0, {}, "a", true};
    c.sections[1] = {0, 0x8200'0000u, 0x100, 0, {}, "b", true};
    c.sections[2] = {0, 0x8000'1000u, 0x100, 0, {}, "game1", false};
    c.sections[3] = {0, 0x8000'1000u, 0x100, 0, {}, "game2", false};
    auto add = [&](uint32_t vram, uint16_t section, std::size_t words) {
        c.functions_by_vram[vram].push_back(c.functions.size());
        c.functions.push_back({vram, 0, std::vector<uint32_t>(words), "", section});
    };
    add(0x8100'0010u, 0, 2);  // 0
    add(0x8200'0000u, 1, 2);  // 1: in a relocatable section other than the caller's
    add(0x8000'1000u, 2, 2);  // 2 and 3: one address in two fixed sections
    add(0x8000'1000u, 3, 2);
    add(0x8000'1080u, 2, 2);  // 4
    add(0x8100'0040u, 0, 0);  // 5: empty

    struct Case {
        uint16_t section;
        uint32_t address;
        CallTargetResult result;
        std::size_t function;
    };
    const Case cases[] = {
        {0, 0x8100'0010u, CallTargetResult::found, 0},
        {0, 0x8100'0020u, CallTargetResult::in_section, 0},
        {0, 0x8100'0040u, CallTargetResult::in_section, 0},  // an empty function is no target
        {0, 0x8200'0000u, CallTargetResult::not_found, 0},   // other relocatable sections are never candidates
        {0, 0x8000'1080u, CallTargetResult::found, 4},       // the one fixed candidate
        {0, 0x8000'1000u, CallTargetResult::ambiguous, 0},
        {3, 0x8000'1000u, CallTargetResult::found, 3},
        {900, 0x8000'1080u, CallTargetResult::found, 4},  // a game section index past this context's
    };
    for (const Case& k : cases) {
        std::size_t index = 0;
        EXPECT_EQ(c.find_call_target(k.section, k.address, index), k.result) << std::hex << k.address;
        if (k.result == CallTargetResult::found) {
            EXPECT_EQ(index, k.function) << std::hex << k.address;
        }
    }
    c.lookup_all_calls = true;
    std::size_t index = 0;
    EXPECT_EQ(c.find_call_target(0, 0x8100'0010u, index), CallTargetResult::ambiguous);
}

} // namespace
} // namespace N64Zarnik

#include "zarnik/mods/mod_symbols.hpp"

#include <gtest/gtest.h>

#include "symbol_file.hpp"

namespace zarnik::mods {
namespace {

TEST(ModSymbolsTest, ReadsDependenciesAndImports) {
    test::SymbolFile file{{"lib", "other", "lib"}, {{"do_thing", 1}, {"helper", 0}}};
    auto result = read_mod_symbol_imports(file.bytes());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->dependencies, (std::vector<std::string>{"lib", "other"}));
    ASSERT_EQ(result->imports.size(), 2u);
    EXPECT_EQ(result->imports[0].name, "do_thing");
    EXPECT_EQ(result->imports[0].dependency_index, 1u);
    EXPECT_EQ(result->imports[1].name, "helper");
}

TEST(ModSymbolsTest, RefusesBrokenFiles) {
    test::SymbolFile good{{"lib"}, {{"f", 0}}};
    std::vector<uint8_t> bytes = good.bytes();
    // Every cut short of the whole file fails; the reader never reads past the end.
    testing::internal::CaptureStdout();
    for (std::size_t size = 0; size < bytes.size(); size++) {
        EXPECT_FALSE(read_mod_symbol_imports({bytes.begin(), bytes.begin() + std::ptrdiff_t(size)})) << size;
    }
    EXPECT_TRUE(read_mod_symbol_imports(bytes));

    std::vector<uint8_t> magic = bytes;
    magic[0] = 'X';
    EXPECT_FALSE(read_mod_symbol_imports(magic));
    EXPECT_FALSE(read_mod_symbol_imports(test::SymbolFile{{"lib"}, {}, 2}.bytes()));
    EXPECT_FALSE(read_mod_symbol_imports(test::SymbolFile{{"lib"}, {{"f", 1}}}.bytes()));  // no dependency 1

    std::vector<uint8_t> huge = bytes;  // a relocation count that would wrap 32-bit arithmetic
    const std::size_t relocation_count = 8 + 44 + 4 + 24;
    for (int i = 0; i < 4; i++) huge[relocation_count + i] = 0xFF;
    EXPECT_FALSE(read_mod_symbol_imports(huge));
    testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace zarnik::mods

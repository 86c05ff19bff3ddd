#include "zarnikui/program_config.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarnikui::programconfig {
namespace {

template <typename Getter>
std::string failure_of(Getter getter) {
    try {
        getter();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(ProgramConfigTest, GettersRefuseUnsetValuesWithTheirSetterNamed) {
    set_program_name("");
    set_program_id("");
    EXPECT_EQ(failure_of(get_program_name),
              "Program name has not been set. Run zarnikui::programconfig::set_program_name(...) first.");
    EXPECT_EQ(failure_of(get_program_id),
              "Program ID has not been set. Run zarnikui::programconfig::set_program_id(...) first.");
    set_program_name("Vessik");
    set_program_id("VessikZarniked");
    EXPECT_EQ(get_program_name(), "Vessik");
    EXPECT_EQ(get_program_id(), "VessikZarniked");
    set_program_id("");
    EXPECT_EQ(failure_of(get_program_id),
              "Program ID has not been set. Run zarnikui::programconfig::set_program_id(...) first.");
    set_program_name("");
}

} // namespace
} // namespace zarnikui::programconfig

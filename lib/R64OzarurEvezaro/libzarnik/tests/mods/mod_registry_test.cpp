// The registry's choices: what is enabled and pulled in, the order per game, and what the
// mod list file brings back.
#include <gtest/gtest.h>
#include <unistd.h>

#include "zip_fixture.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/mods/mod_list.hpp"

namespace zarnik::mods {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::string>;

class ModRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::fresh_test_folder("vessik_modreg");
        context.register_game("vessik");
        context.register_game("other");
        context.set_mods_config_path(dir / "mods.json");
    }
    void TearDown() override {
        context.flush_mod_list();  // nothing is written into the folder while it goes
        fs::remove_all(dir);
    }
    // Opens a folder mod with this id and the rest of its manifest.
    void add(const std::string& id, const std::string& rest = "") {
        std::string manifest = R"({"id": ")" + id + "\"" + (rest.empty() ? "" : ", " + rest) + "}";
        test::write_folder(dir / "mods" / id, {{"mod.json", manifest}});
        std::string param;
        ASSERT_EQ(context.open_mod_from_path(dir / "mods" / id, param, {}, true), ModOpenError::good) << param;
    }
    Ids enabled() {
        Ids ids;
        for (const std::string& id : context.mod_order_ids()) {
            if (context.is_mod_enabled(id)) ids.push_back(id);
        }
        return ids;
    }
    // Writes queued since the start, once everything queued so far is handled.
    uint64_t saves() {
        context.flush_mod_list();
        return context.mod_list_writes();
    }
    fs::path dir;
    ModContext context;
};

TEST_F(ModRegistryTest, ModListRestoresOrderAndChoices) {
    struct Case {
        const char* name;
        std::string file;  // empty: no mod list
        Ids order;
        Ids enabled;
        std::string game_mode;
    };
    // a, b and c open in that order; b is not enabled by default.
    const Case cases[] = {
        {"no file", "", {"a", "b", "c"}, {"a", "c"}, "keep"},
        {"c is new", R"({"enabled_mods": ["a"], "mod_order": ["b", "a"], "latest_game_mode": "race"})",
         {"c", "b", "a"}, {"c", "a"}, "race"},
        {"listed, not enabled", R"({"enabled_mods": [], "mod_order": ["c", "b", "a"]})", {"c", "b", "a"}, {}, "keep"},
        {"listed twice keeps the later place", R"({"enabled_mods": ["b", "zz"], "mod_order": ["a", "b", "c", "a"]})",
         {"b", "c", "a"}, {"b"}, "keep"},
        {"a number among the enabled ids", R"({"enabled_mods": ["a", 1], "mod_order": ["a", "b", "c"], "latest_game_mode": 3})",
         {"a", "b", "c"}, {}, ""},
        {"an array", "[1]", {"a", "b", "c"}, {"a", "c"}, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.close_mods();
        fs::remove(dir / "mods.json");
        if (!c.file.empty()) test::write_file(dir / "mods.json", c.file);
        context.set_game_mode("keep");
        add("a");
        add("b", R"("enabled_by_default": false)");
        add("c");
        context.init_mod_state_from_config();
        EXPECT_EQ(context.mod_order_ids(), c.order);
        EXPECT_EQ(enabled(), c.enabled);
        EXPECT_EQ(context.get_game_mode(), c.game_mode);
        for (std::size_t p = 0; p < c.order.size(); p++) {
            EXPECT_EQ(context.get_mod_order_position(std::size_t(context.get_mod_index(c.order[p]))), p);
            EXPECT_EQ(context.get_mod_order_index(c.order[p]), p);
        }
    }
}

TEST_F(ModRegistryTest, RequiredModsAreAutoEnabled) {
    add("a", R"("dependencies": ["b:1.0.0"], "optional_dependencies": ["c"])");
    add("b", R"("dependencies": ["d", "missing"])");
    add("c");
    add("d");
    add("e", R"("dependencies": ["b"])");
    auto auto_enabled = [&] {
        Ids ids;
        for (const char* id : {"a", "b", "c", "d", "e", "missing"}) {
            if (context.is_mod_auto_enabled(id)) ids.push_back(id);
        }
        return ids;
    };
    context.enable_mod("a", true, false);
    // The chain a -> b -> d; an optional dependency is not pulled in; one not installed is
    // still recorded.
    EXPECT_EQ(auto_enabled(), (Ids{"b", "d", "missing"}));
    EXPECT_FALSE(context.is_mod_enabled("b"));
    context.enable_mod("e", true, false);
    context.enable_mod("a", false, false);
    EXPECT_EQ(auto_enabled(), (Ids{"b", "d", "missing"}));  // e still needs b
    context.enable_mod("e", false, false);
    EXPECT_EQ(auto_enabled(), Ids{});
}

TEST_F(ModRegistryTest, OrderMovesByVisibleIndexOfTheGame) {
    add("a");
    add("x", R"("game_id": "other")");
    add("b");
    add("c");
    context.init_mod_state_from_config();
    struct Case {
        Ids start;
        const char* game;
        const char* mod;
        std::size_t target;
        Ids order;
    };
    const Case cases[] = {
        {{"a", "x", "b", "c"}, "vessik", "c", 1, {"a", "x", "c", "b"}},
        {{"a", "x", "b", "c"}, "vessik", "a", 2, {"x", "b", "c", "a"}},
        {{"a", "x", "b", "c"}, "vessik", "a", 1, {"x", "b", "a", "c"}},
        {{"a", "x", "b", "c"}, "vessik", "b", 1, {"a", "x", "b", "c"}},  // its own place
        {{"a", "b", "c", "x"}, "vessik", "a", 3, {"b", "c", "x", "a"}},  // past the last visible: the very end
        {{"a", "x", "b", "c"}, "", "c", 0, {"c", "a", "x", "b"}},
        {{"a", "x", "b", "c"}, "vessik", "x", 0, {"a", "x", "b", "c"}},  // not the game's: left alone
        {{"a", "x", "b", "c"}, "vessik", "nope", 0, {"a", "x", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mod) + " to " + std::to_string(c.target));
        for (std::size_t i = 0; i < c.start.size(); i++) context.set_mod_order("", c.start[i], i);
        ASSERT_EQ(context.mod_order_ids(), c.start);
        context.set_mod_order(c.game, c.mod, c.target);
        EXPECT_EQ(context.mod_order_ids(), c.order);
        EXPECT_EQ(context.get_mod_order_position(std::size_t(context.get_mod_index(c.order[0]))), 0u);
    }
}

TEST_F(ModRegistryTest, WhatQueuesAWrite) {
    add("a");
    test::write_file(dir / "mods" / "code" / "mod_syms.bin", "x");
    add("code");
    uint64_t base = saves();
    context.enable_mod("unknown", true, true);
    EXPECT_EQ(saves(), base);
    context.enable_mod("a", true, true);
    EXPECT_EQ(saves(), base + 1);
    context.enable_mod("a", true, true);  // no change, still written
    EXPECT_EQ(saves(), base + 2);
    context.enable_mod("a", false, false);
    EXPECT_EQ(saves(), base + 2);
    // While mods are loaded a mod that may not switch at run time changes nothing.
    context.set_loaded_game_index(0);
    context.enable_mod("code", true, true);
    EXPECT_FALSE(context.is_mod_enabled("code"));
    EXPECT_EQ(saves(), base + 2);
    context.set_mod_order("", "code", 0);
    EXPECT_EQ(saves(), base + 3);
    context.set_mod_order("", "nope", 0);
    EXPECT_EQ(saves(), base + 3);
}

TEST_F(ModRegistryTest, CallbacksWhileModsAreLoaded) {
    std::vector<std::string> calls;
    ModContentType pack;
    pack.content_filename = "prism.json";
    pack.on_enabled = [&](ModContext& c, std::size_t mod) { calls.push_back("+" + c.get_mod_id(mod)); };
    pack.on_disabled = [&](ModContext& c, std::size_t mod) { calls.push_back("-" + c.get_mod_id(mod)); };
    pack.on_reordered = [&](ModContext&) { calls.push_back("order"); };
    context.register_content_type(pack);
    test::write_file(dir / "mods" / "lib" / "prism.json", "{}");
    add("lib");
    test::write_file(dir / "mods" / "top" / "prism.json", "{}");
    add("top", R"("dependencies": ["lib"])");
    context.enable_mod("top", true, false);  // nothing loaded: no callback
    EXPECT_TRUE(calls.empty());
    context.set_loaded_game_index(0);
    context.enable_mod("top", false, false);
    // The mod itself, then the dependency that is no longer pulled in.
    EXPECT_EQ(calls, (Ids{"-top", "-lib"}));
    context.enable_mod("top", true, false);
    context.set_mod_order("", "lib", 1);
    EXPECT_EQ(calls, (Ids{"-top", "-lib", "+top", "order"}));
}

TEST_F(ModRegistryTest, TypesGamesAndDependencyAnswers) {
    EXPECT_FALSE(context.register_container_type("nzm", {}, true));
    EXPECT_FALSE(context.register_container_type(".zip", {}, true));
    EXPECT_FALSE(context.register_container_type("a.b", {}, true));
    EXPECT_FALSE(context.register_container_type("pak", {2}, true));  // two content types exist
    EXPECT_TRUE(context.register_container_type("pak", {1}, true));
    context.register_game("vessik");
    EXPECT_EQ(context.game_id_number("other"), 1u);

    add("mode", R"("custom_gamemode": true, "version": "2.0.0")");
    add("mode2", R"("custom_gamemode": true, "game_id": "other")");
    add("asker", R"("dependencies": ["mode:2.1.0"], "custom_gamemode": true)");
    context.enable_mod("asker", true, false);
    // "mode" is only auto-enabled, and counts.
    EXPECT_EQ(context.get_custom_gamemode_count("vessik", false), 2u);
    EXPECT_EQ(context.get_custom_gamemode_count("vessik", true), 2u);
    EXPECT_EQ(context.get_custom_gamemode_count("", true), 3u);
    EXPECT_EQ(context.get_custom_gamemode_count("unregistered", true), 0u);
    EXPECT_TRUE(context.get_mod_details("unregistered").empty());

    std::size_t asker = std::size_t(context.get_mod_index("asker"));
    std::size_t mode = std::size_t(context.get_mod_index("mode"));
    context.record_loaded_mod(mode);
    EXPECT_EQ(context.is_dependency_met(asker, "mode"), DependencyStatus::too_old);
    EXPECT_EQ(context.is_dependency_met(mode, "asker"), DependencyStatus::not_declared);
    context.record_loaded_mod(asker);
    EXPECT_EQ(context.is_dependency_met(mode, "asker"), DependencyStatus::not_declared);
}

TEST_F(ModRegistryTest, ActivatingALoadedMod) {
    add("future", R"("minimum_zarnik_version": "999.0.0")");
    test::write_file(dir / "mods" / "code" / "mod_syms.bin", "x");
    add("code");
    std::string param;
    EXPECT_EQ(context.activate_loaded_mod(0, param), ModLoadError::minimum_version_not_met);
    EXPECT_EQ(param, "999.0.0");
    // A code mod joins the loaded code mods only when loading selected it.
    EXPECT_EQ(context.activate_loaded_mod(1, param), ModLoadError::good);
    EXPECT_TRUE(context.loaded_code_mods().empty());
    context.record_loaded_mod(1);
    EXPECT_EQ(context.activate_loaded_mod(1, param), ModLoadError::good);
    EXPECT_EQ(context.loaded_code_mods(), std::vector<std::size_t>{1});
    context.clear_loaded_mods();
    EXPECT_EQ(context.loaded_game_index(), ModContext::none);
    EXPECT_TRUE(context.loaded_code_mods().empty());
}

} // namespace
} // namespace zarnik::mods

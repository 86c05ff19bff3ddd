// The outside upscaler command: words as the user wrote them, no shell between, exit codes and
// cancelling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testsupport/scratch_folder.hpp"
#include "vessik/upscale/command.hpp"

namespace vessik::upscale {
namespace {

using Words = std::vector<std::string>;

TEST(CommandTest, SplitsLinesIntoWords) {
    struct Case {
        const char* line;
        bool ok;
        Words words;
    };
    const Case cases[] = {
        {"  scale  -i in\t-o out ", true, {"scale", "-i", "in", "-o", "out"}},
        {R"(up "/a b/in" '/c d/$out')", true, {"up", "/a b/in", "/c d/$out"}},
        {R"(up "say \"hi\" \\ \n")", true, {"up", R"(say "hi" \ \n)"}},
        {R"(up a\ b \'c)", true, {"up", "a b", "'c"}},
        {R"(up x"y z"'w')", true, {"up", "xy zw"}},
        {R"(up "")", true, {"up", ""}},
        {"", true, {}},
        {R"(up "open)", false, {}},
        {"up 'open", false, {}},
        {"up trailing\\", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Words words = {"left over"};
        EXPECT_EQ(split_command_line(c.line, words), c.ok);
        EXPECT_EQ(words, c.words);
    }
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CommandTest, RunsTheProgramWithItsWordsAndNoShell) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    const std::string out = (folder / "arg").string();
    // A folder with blanks, quotes and shell characters reaches the child as one argument and
    // runs nothing of its own.
    const std::string tricky = (folder / "in put \"x\" ;touch pwned $(id)").string();
    EXPECT_EQ(run_command(Words{"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", tricky, out}), 0);
    EXPECT_EQ(readAll(out), tricky);
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));

    std::filesystem::remove(out);
    const std::string line = "sh -c 'printf %s \"$1\" > \"$2\"' sh \"" + (folder / "a b").string() + "\" '" + out + "'";
    EXPECT_EQ(run_command(line), 0);
    EXPECT_EQ(readAll(out), (folder / "a b").string());

    EXPECT_EQ(run_command(Words{"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(run_command(Words{"sh", "-c", "kill -9 $$"}), 1);
    EXPECT_EQ(run_command("vessik-no-such-program --help"), -1);
    EXPECT_EQ(run_command((folder / "missing").string()), -1);
    EXPECT_EQ(run_command("sh -c 'exit 7"), -1);
    EXPECT_EQ(run_command(""), -1);
}

TEST(CommandTest, BatchWordsTakeTheFoldersAfterSplitting) {
    const std::filesystem::path in = "/data/a b/\"in\" {output}", out = "/data/o\\ut";
    struct Case {
        const char* command;
        bool ok;
        Words words;
    };
    const Case cases[] = {
        {"up -i {input} -o {output}", true, {"up", "-i", in.string(), "-o", out.string()}},
        {R"(up "{input}" '{output}' -s 4)", true, {"up", in.string(), out.string(), "-s", "4"}},
        {"up --to={output} --from={input}x", true, {"up", "--to=" + out.string(), "--from=" + in.string() + "x"}},
        {"up {input}{output} {input}", true, {"up", in.string() + out.string(), "{input}"}},
        {"up {input}", false, {}},
        {"up {Output} {input}", false, {}},
        {"up \"{input} {output}", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Words words = {"left over"};
        EXPECT_EQ(upscale_command_words(c.command, in, out, words), c.ok);
        EXPECT_EQ(words, c.words);
    }
}

TEST(CommandTest, BatchFoldersWithQuotesReachTheProgram) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    const auto in = folder / "in \"x\" y", out = folder / "out's";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(out);
    std::ofstream(in / "0000000000000001.png") << "picture";
    Words words;
    ASSERT_TRUE(upscale_command_words("cp -R \"{input}/.\" {output}", in, out, words));
    EXPECT_EQ(run_command(words), 0);
    EXPECT_EQ(readAll(out / "0000000000000001.png"), "picture");
}

TEST(CommandTest, CancelEndsTheChildWithinAPollStep) {
    std::atomic<bool> cancel = false;
    int result = 0;
    std::chrono::steady_clock::time_point cancelled;
    std::thread runner([&] { result = run_command(Words{"sleep", "30"}, &cancel); });
    cancelled = std::chrono::steady_clock::now();
    cancel = true;
    runner.join();
    EXPECT_EQ(result, 1);
    // About one 50 ms step; the bound leaves room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
}

} // namespace
} // namespace vessik::upscale

#pragma once
// The outside upscaler: a program the user names in the texture_upscale_command option, run on
// a folder of pictures. It is started directly, never through a shell, so a folder name can
// never turn into more words or into another command.
//
// run_command blocks its calling thread (a worker) for the child's whole run; the cancel flag is
// set by another thread and only read here.
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vessik::upscale {

// Splits a command line into words: blanks separate words; 'single quotes' keep everything
// literally; "double quotes" keep blanks, a backslash there escapes only " and \; outside
// quotes a backslash escapes any character. False (and no words) for an unterminated quote or
// a trailing backslash.
bool split_command_line(std::string_view line, std::vector<std::string>& words);

// Runs the program named by the first word with the rest as its arguments (found on PATH when
// the word has no slash), at a lowered priority, with its input and output on /dev/null. The
// wait is polled every 50 ms; when *cancel turns true the child is killed and the result is 1.
// Returns the exit code (1 when the child did not exit normally), or -1 when it cannot start.
int run_command(const std::vector<std::string>& words, const std::atomic<bool>* cancel = nullptr);
// The line split as above; -1 when it cannot be split or names no program.
int run_command(std::string_view line, const std::atomic<bool>* cancel = nullptr);

// The outside upscaler's words for one batch: the "texture_upscale_command" text split as above,
// then its first "{input}" and first "{output}" replaced by the two folders. The folders go in
// after splitting, so one with blanks, quotes or backslashes in its name stays one argument
// whatever quoting the user wrote around the placeholder; further placeholders stay as typed.
// False (and no words) when the text lacks either placeholder or cannot be split.
bool upscale_command_words(std::string_view command, const std::filesystem::path& input,
                           const std::filesystem::path& output, std::vector<std::string>& words);

} // namespace vessik::upscale

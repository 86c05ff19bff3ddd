#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "prism/directories.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::Harness;
using testing::ListWriter;
namespace enc = gbi::encode;
namespace f2 = gbi::encode::f3dex2;

TEST(InterpreterWalkTest, ANullListCountsAndMarksTheTaskStart) {
    Harness h;
    h.beginTask(GBIFamily::F3DEX2);
    h.interpreter.runDisplayList(0x1234, nullptr);
    EXPECT_EQ(h.state.displayListCounter, 1u);
    EXPECT_EQ(h.state.displayListAddress, 0x1234u);
    EXPECT_EQ(h.state.callCount, 1u);
    EXPECT_EQ(h.state.callHistory[0].to, 0x1234u);
    EXPECT_EQ(h.state.callHistory[0].opcode, 0u);
}

TEST(InterpreterWalkTest, UnknownOpcodesAreSkippedAndNoOpNeverReachesTheExtendedHandler) {
    Harness h;
    static int extendedCalls;
    extendedCalls = 0;
    h.interpreter.extendedHandler = [](State&, const uint8_t*&) { extendedCalls++; };
    ListWriter list(h.memory, 0x1000);
    list << gbi::command(0x4C) << gbi::command(0x00) << f2::rdpHalf1(0xCAFE) << f2::endDl();
    h.runTask(GBIFamily::F3DEX2, list);
    EXPECT_EQ(h.state.rdpHalf1, 0xCAFEu);
    EXPECT_EQ(extendedCalls, 0);

    h.interpreter.extendedOpcode = 0x4C;
    h.runTask(GBIFamily::F3DEX2, list);
    EXPECT_EQ(extendedCalls, 1);
}

TEST(InterpreterWalkTest, CallsAndReturns) {
    Harness h;
    // main: DL a; half 1; ENDDL.  a: half 2; DL b without push; half 3 (never).  b: ENDDL.
    ListWriter b(h.memory, 0x3000);
    b << f2::endDl();
    ListWriter a(h.memory, 0x2000);
    a << f2::rdpHalf2(2) << f2::dl(0x3000, false) << f2::rdpHalf2(3);
    ListWriter main(h.memory, 0x1000);
    main << f2::dl(0x2000) << f2::rdpHalf1(1) << f2::endDl();
    h.runTask(GBIFamily::F3DEX2, main);
    EXPECT_EQ(h.state.rdpHalf1, 1u); // b's return went back to main, after the G_DL that pushed
    EXPECT_EQ(h.state.rdpHalf2, 2u);
    EXPECT_TRUE(h.state.displayListStack.empty());
    // Task start, DL a, DL b, ENDDL back to main, ENDDL on the empty stack (to 0).
    ASSERT_EQ(h.state.callCount, 5u);
    EXPECT_EQ(h.state.callHistory[1].to, 0x2000u);
    EXPECT_EQ(h.state.callHistory[2].to, 0x3000u);
    EXPECT_EQ(h.state.callHistory[3].from, 0x3000u);
    EXPECT_EQ(h.state.callHistory[3].to, 0x1000u);
    EXPECT_EQ(h.state.callHistory[4].to, 0u);
    EXPECT_EQ(h.state.callHistory[4].opcode, gbi::f3dex2::ENDDL);
}

TEST(InterpreterWalkTest, TheCallHistoryKeepsTheLast64) {
    Harness h;
    State& s = h.state;
    for (uint32_t i = 0; i < 65; i++) {
        s.recordCall(nullptr, i, 1);
    }
    EXPECT_EQ(s.callCount, 65u);
    EXPECT_EQ(s.callHistory[0].to, 64u);
    EXPECT_EQ(s.callHistory[1].to, 1u);
}

TEST(InterpreterWalkTest, ALoadMicrocodeCommandSwitchesTheTableMidList) {
    Harness h;
    ListWriter list(h.memory, 0x1000);
    // F3DEX2: half 1 = the F3D data segment, load F3D's text; then 0xB4 is F3D's RDPHALF_1.
    list << f2::rdpHalf1(testing::microcodeData(GBIFamily::F3D))
         << enc::f3dex::loadUcode(gbi::f3dex2::LOAD_UCODE, testing::microcodeText(GBIFamily::F3D))
         << gbi::command(gbi::f3d::RDPHALF_1, 0, 0x77) << enc::f3d::endDl();
    h.runTask(GBIFamily::F3DEX2, list);
    ASSERT_NE(h.interpreter.currentGBI(), nullptr);
    EXPECT_EQ(h.interpreter.currentGBI()->family, GBIFamily::F3D);
    EXPECT_EQ(h.state.rdpHalf1, 0x77u);
}

// A temporary data folder for the fault files, and a fresh run's once-only flag.
class FaultReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("prism-fault-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setDataDirectory(folder_);
        resetFaultFilesWritten();
    }
    void TearDown() override {
        setDataDirectory({});
        resetFaultFilesWritten();
        std::filesystem::remove_all(folder_);
    }
    std::string read(const char* name) {
        std::ifstream in(folder_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
};

TEST_F(FaultReportTest, TheFirstFaultOfARunIsReportedInFilesAndEveryFaultOnStandardError) {
    Harness h(0x400000);
    for (uint32_t i = 0; i < 70; i++) {
        h.state.recordCall(h.memory.data() + 0x100 + i * 8, 0x5000 + i, 0xDE);
    }
    h.rsp().setSegment(6, 0x123400);
    ::testing::internal::CaptureStderr();
    h.interpreter.loadUCode(0x1000, 0x2000, true); // unknown microcode
    ::testing::internal::GetCapturedStderr();
    h.state.rdpHalf1 = 0xABCD;

    ::testing::internal::CaptureStderr();
    h.interpreter.runDisplayList(0x4000, h.memory.data() + 0x4000);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Prism] Display list fault: unknown microcode loaded at 0x00004000 (task list 0x00004000); list "
              "ended.\n");

    std::string text = read("dl_fault.txt");
    EXPECT_EQ(text.rfind("Display list fault: unknown microcode loaded; the list was ended at 0x00004000.\n"
                         "Task display list: 0x00004000. Display list counter: 1.\n"
                         "Microcode text 0x00001000 data 0x00002000. RDPHALF_1: 0x0000ABCD.\n\n"
                         "Last jumps, oldest first (from -> to, opcode; 00 = a task's start):\n"
                         "  0x00000138 -> 0x00005007  DE\n",
                         0),
              0u)
        << text;
    // 71 recorded: the 64 most recent, ending with the task start.
    EXPECT_NE(text.find("  0x00000328 -> 0x00005045  DE\n  0x00000000 -> 0x00004000  00\n\nReturn stack"),
              std::string::npos);
    EXPECT_EQ(text.find("0x00005006"), std::string::npos);
    EXPECT_NE(text.find("\nSegments:\n   0 0x00000000\n"), std::string::npos);
    EXPECT_NE(text.find("   6 0x00123400\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(folder_ / "dl_fault_rdram.bin"), 0x400000u);

    // A second fault of the run: the standard-error line only.
    std::filesystem::remove(folder_ / "dl_fault.txt");
    ::testing::internal::CaptureStderr();
    h.interpreter.runDisplayList(0x4100, h.memory.data() + 0x4100);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("at 0x00004100"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "dl_fault.txt"));
}

TEST_F(FaultReportTest, AListWithoutAnEndStopsWhereGameMemoryEnds) {
    // A microcode of family None knows no command that ends a list; zeros run to the end.
    Harness h(0x400000);
    ::testing::internal::CaptureStderr();
    h.beginTask(GBIFamily::None);
    h.run(0x3F0000);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[Prism] Display list fault: display list left game memory at 0x00400000 (task list "
                   "0x003F0000); list ended.\n");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "dl_fault.txt"));

    // A branch past the end of game memory ends the list the same way, and the next task runs.
    ListWriter list(h.memory, 0x1000);
    list << f2::dl(0x00FFFF00);
    ::testing::internal::CaptureStderr();
    h.runTask(GBIFamily::F3DEX2, list);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("left game memory at 0x00FFFF00"), std::string::npos);
    EXPECT_TRUE(h.state.displayListStack.empty());
    EXPECT_EQ(h.state.faultMessage, nullptr);
}

TEST_F(FaultReportTest, AListThatCallsItselfEndsAfterTheCommandLimit) {
    Harness h;
    h.state.commandLimit = 1000;
    ListWriter list(h.memory, 0x1000);
    list << f2::dl(0x1000);
    ::testing::internal::CaptureStderr();
    h.runTask(GBIFamily::F3DEX2, list);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("display list did not end"), std::string::npos);
    EXPECT_TRUE(h.state.displayListStack.empty());
    // Calls past the deepest nesting branch without a return address.
    for (int i = 0; i < 100; i++) {
        h.state.pushDisplayList(h.memory.data());
    }
    EXPECT_EQ(h.state.displayListStack.size(), State::DisplayListStackLimit);
}

TEST(RawRdpListTest, ACommandCutBetweenTwoListsRunsWhenItsLastBytesArrive) {
    Harness h;
    ListWriter list(h.memory, 0x1000);
    list << gbi::command(gbi::rdp::rawCode(gbi::rdp::SETENVCOLOR), 0, 0x11223344)
         << gbi::command(gbi::rdp::rawCode(gbi::rdp::SETFOGCOLOR), 0, 0x55667788);
    const uint8_t* base = h.memory.data();
    h.interpreter.runRDPList(0x1000, base + 0x1000, base + 0x1002);
    h.interpreter.runRDPList(0x1002, base + 0x1002, base + 0x1004);
    EXPECT_EQ(h.rdp().partialBytesMissing, 4u);
    EXPECT_EQ(h.rdp().envColorStack[0], float4{});
    h.interpreter.runRDPList(0x1004, base + 0x1004, base + 0x1010);
    EXPECT_EQ(h.rdp().partialBytesMissing, 0u);
    EXPECT_EQ(h.rdp().envColorStack[0], (float4{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f}));
    EXPECT_EQ(h.rdp().fogColorStack[0].x, 0x55 / 255.0f);

    // An end past game memory is held at its end.
    h.interpreter.runRDPList(0x3FFFF8, base + 0x3FFFF8, base + 0x500000);
    EXPECT_EQ(h.rdp().partialBytesMissing, 0u);
}

} // namespace
} // namespace Prism

#include "asp_fixture.hpp"

#include <cmath>
#include <cstring>

#include "ozarur/callbacks.hpp"
#include "rsp/aspMain.hpp"

namespace vessik::rsp::test {

uint8_t* AspTest::rdram_ = nullptr;

void AspTest::SetUpTestSuite() {
    rdram_ = ozarur::reserve_game_memory();
    ASSERT_NE(rdram_, nullptr);
    ozarur::set_rsp_callbacks({[](const ozarur::OSTask* task) -> ozarur::RspUcodeFunction* {
        return task->type == ozarur::task_type_audio ? aspMain : nullptr;
    }});
}

void AspTest::TearDownTestSuite() {
    ozarur::set_rsp_callbacks({});
    ozarur::release_game_memory(rdram_);
    rdram_ = nullptr;
}

void AspTest::SetUp() {
    std::memset(rdram_ + ozarur::game_offset(ucode_data_address), 0, 0x1000);
    std::memset(ozarur::rsp::state().dmem.data(), 0, ozarur::rsp::dmem_size);
    list_.clear();
    write_ucode_data();
}

void AspTest::write_ucode_data() {
    const int16_t constants[8] = {0, 0, 0, 0, k3_adpcm, k2_adpcm, k6_mix, 0};
    for (int i = 0; i < 8; i++) set_ucode16(0x000 + 2 * i, uint16_t(constants[i]));
    const uint16_t entries[16] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0,
                                  0x12EC, 0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};
    for (int i = 0; i < 16; i++) set_ucode16(0x010 + 2 * i, entries[i]);
    const uint16_t masks[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
    const uint16_t multipliers[4] = {1, 16, 256, 4096};
    for (int i = 0; i < 4; i++) {
        set_ucode16(0x030 + 2 * i, masks[i]);
        set_ucode16(0x038 + 2 * i, multipliers[i]);
    }
    // Envelope lanes: a[n] = 1 and b[n] = n/8 spread the first ramp across the group.
    for (int n = 0; n < 8; n++) {
        set_ucode16(0x050 + 2 * n, 1);
        set_ucode16(0x0B0 + 2 * n, uint16_t(n * 0x2000));
    }
    for (int row = 0; row < 64; row++) {
        double t = row / 64.0;
        double c[4] = {(-t * t * t + 2 * t * t - t) / 2, (3 * t * t * t - 5 * t * t + 2) / 2,
                       (-3 * t * t * t + 4 * t * t + t) / 2, (t * t * t - t * t) / 2};
        for (int k = 0; k < 4; k++) {
            set_ucode16(0x0C0 + 8 * row + 2 * k, uint16_t(int16_t(std::lround(std::min(c[k] * 32768, 32767.0)))));
        }
    }
}

int AspTest::run(int64_t data_size) {
    for (size_t i = 0; i < list_.size(); i++) {
        ozarur::game_word(rdram_, list_address + 4 * uint32_t(i)) = list_[i];
    }
    static int exit_value;
    ozarur::set_rsp_callbacks({[](const ozarur::OSTask*) -> ozarur::RspUcodeFunction* {
        return [](uint8_t* rdram, uint32_t ucode) { return exit_value = aspMain(rdram, ucode); };
    }});
    ozarur::OSTask task{};
    task.type = ozarur::task_type_audio;
    task.ucode_data = ucode_data_address & 0x1FFFFFFF;
    task.data_ptr = list_address & 0x1FFFFFFF;
    task.data_size = data_size < 0 ? uint32_t(list_.size() * 4) : uint32_t(data_size);
    // The runner copies the record as host words; DMEM holds them in the console's order.
    exit_value = -1;
    ozarur::rsp::run_rsp_task(rdram_, &task);
    return exit_value;
}

} // namespace vessik::rsp::test

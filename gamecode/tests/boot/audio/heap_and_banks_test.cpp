#include "audio_fixture.hpp"
#include "bank_builder.hpp"

namespace gamecode::audio::testing {
namespace {

using HeapTest = AudioTest;

TEST_F(HeapTest, SetUpRoundsTheBaseAndKeepsTheLength) {
    const uint32_t heap_record = work;
    call(audio_heap_init_80009960, {heap_record, 0x80100004, 0x100});
    EXPECT_EQ(w(heap_record + heap::base), 0x80100010u);
    EXPECT_EQ(w(heap_record + heap::current), 0x80100010u);
    EXPECT_EQ(w(heap_record + heap::base) + w(heap_record + heap::length), 0x80100110u);
    EXPECT_EQ(w(heap_record + heap::count), 0u);
}

TEST_F(HeapTest, AllocationsRoundToSixteenAndRefuseWhatDoesNotFit) {
    const uint32_t heap_record = work;
    call(audio_heap_init_80009960, {heap_record, 0x80100000, 0x100});
    struct Case { uint32_t count, size, result, current_after; };
    const Case cases[] = {
        {1, 1, 0x80100000, 0x80100010},     // one byte takes 16
        {0, 64, 0x80100010, 0x80100010},    // nothing takes nothing
        {3, 16, 0x80100010, 0x80100040},
        {1, 0xC1, 0, 0x80100040},           // one byte past the end
        {1, 0xC0, 0x80100040, 0x80100100},  // ends exactly at the end
        {1, 1, 0, 0x80100100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(audio_heap_alloc, {0x11, 0x22, heap_record, c.count, c.size}), c.result)
            << c.count << " x " << c.size;
        EXPECT_EQ(w(heap_record + heap::current), c.current_after);
    }
    // The unused first two arguments land in the caller's argument save area.
    GameStackFrame frame(&ctx, 0x20);
    frame.set_stack_arg(rdram, 4, 16);
    set_args(&ctx, 0xAAAA, 0xBBBB, heap_record, 0);
    audio_heap_alloc(rdram, &ctx);
    EXPECT_EQ(w(frame.address(0)), 0xAAAAu);
    EXPECT_EQ(w(frame.address(4)), 0xBBBBu);
}

using BankFileTest = AudioTest;

TEST_F(BankFileTest, RelocatesEveryRecordOnceAndSharesTheAddresses) {
    const uint32_t f = work;
    const uint32_t samples = 0xB0100000;
    BankFileImage image{rdram, f};
    image.build();
    call(bank_file_init, {f, samples});

    using I = BankFileImage;
    EXPECT_EQ(w(f + 0x04), f + I::bank_a);
    EXPECT_EQ(w(f + 0x08), 0u);
    EXPECT_EQ(w(f + 0x0C), f + I::bank_b);
    EXPECT_EQ(b(f + I::bank_a + 0x02), 1);
    EXPECT_EQ(w(f + I::bank_a + 0x08), f + I::percussion);
    EXPECT_EQ(w(f + I::bank_a + 0x0C), f + I::inst_x);
    EXPECT_EQ(w(f + I::bank_a + 0x10), 0u);
    EXPECT_EQ(w(f + I::bank_a + 0x14), f + I::inst_y);
    EXPECT_EQ(w(f + I::bank_b + 0x0C), f + I::inst_x);

    EXPECT_EQ(w(f + I::inst_x + 0x10), f + I::sound_1);
    EXPECT_EQ(w(f + I::inst_x + 0x14), f + I::sound_2);
    EXPECT_EQ(w(f + I::inst_y + 0x10), f + I::sound_2);
    for (uint32_t s : {I::sound_1, I::sound_2, I::sound_3}) {
        EXPECT_EQ(w(f + s + 0x00), f + I::envelope);
        EXPECT_EQ(w(f + s + 0x04), f + I::keymap);
        EXPECT_EQ(b(f + s + 0x0E), 1);
    }
    // ADPCM without a loop: codebook relocated, loop stays 0.
    EXPECT_EQ(w(f + I::wave_adpcm + 0x00), samples + 0x1000);
    EXPECT_EQ(w(f + I::wave_adpcm + 0x0C), 0u);
    EXPECT_EQ(w(f + I::wave_adpcm + 0x10), f + I::codebook);
    // Raw: loop relocated, the word at +0x10 untouched.
    EXPECT_EQ(w(f + I::wave_raw + 0x00), samples + 0x2000);
    EXPECT_EQ(w(f + I::wave_raw + 0x0C), f + I::loop_raw);
    EXPECT_EQ(w(f + I::wave_raw + 0x10), 0xDEADu);
    // Another type: only the sample address.
    EXPECT_EQ(w(f + I::wave_other + 0x00), samples + 0x3000);
    EXPECT_EQ(w(f + I::wave_other + 0x0C), I::loop_other);
    EXPECT_EQ(w(f + I::wave_other + 0x10), I::codebook_other);
}

TEST_F(BankFileTest, RelocatingAnInstrumentAgainChangesNothing) {
    const uint32_t f = work;
    BankFileImage image{rdram, f};
    image.build();
    call(bank_file_init, {f, 0xB0100000});
    std::vector<uint8_t> before(0x700), after(0x700);
    ozarur::copy_from_game(rdram, before.data(), f, 0x700);
    call(instrument_relocate_800099B0, {f + BankFileImage::inst_x, f, 0, 0xB0100000});
    ozarur::copy_from_game(rdram, after.data(), f, 0x700);
    EXPECT_EQ(before, after);
}

TEST_F(BankFileTest, WrongRevisionAndRelocatedBanksAreLeftAlone) {
    const uint32_t f = work;
    BankFileImage image{rdram, f};
    image.build();
    image.put16(0x00, 0x4232);
    std::vector<uint8_t> before(0x700), after(0x700);
    ozarur::copy_from_game(rdram, before.data(), f, 0x700);
    call(bank_file_init, {f, 0xB0100000});
    ozarur::copy_from_game(rdram, after.data(), f, 0x700);
    EXPECT_EQ(before, after);

    // A bank already marked relocated is skipped with its percussion and instrument list.
    image.put16(0x00, 0x4231);
    image.put8(BankFileImage::bank_a + 0x02, 1);
    call(bank_file_init, {f, 0xB0100000});
    EXPECT_EQ(w(f + BankFileImage::bank_a + 0x08), BankFileImage::percussion);
    EXPECT_EQ(w(f + BankFileImage::bank_a + 0x14), BankFileImage::inst_y);
    EXPECT_EQ(b(f + BankFileImage::inst_y + 0x03), 0);
    // Bank B still relocates the instrument the two share.
    EXPECT_EQ(w(f + BankFileImage::bank_b + 0x0C), f + BankFileImage::inst_x);
    EXPECT_EQ(b(f + BankFileImage::inst_x + 0x03), 1);
}

TEST_F(BankFileTest, SequenceBankAddsTheBaseToOffsetsOnly) {
    const uint32_t f = work;
    game_half(rdram, f + 0x02) = 2;
    game_word(rdram, f + 0x04) = 0x100;
    game_word(rdram, f + 0x08) = 0x40;
    game_word(rdram, f + 0x0C) = 0x200;
    game_word(rdram, f + 0x10) = 0x80;
    call(sequence_bank_file_init_80009BA8, {f, 0x00A00000});
    EXPECT_EQ(w(f + 0x04), 0x00A00100u);
    EXPECT_EQ(w(f + 0x08), 0x40u);
    EXPECT_EQ(w(f + 0x0C), 0x00A00200u);
    EXPECT_EQ(w(f + 0x10), 0x80u);

    game_half(rdram, f + 0x02) = 0;
    call(sequence_bank_file_init_80009BA8, {f, 0x00A00000});
    EXPECT_EQ(w(f + 0x04), 0x00A00100u);
}

} // namespace
} // namespace gamecode::audio::testing

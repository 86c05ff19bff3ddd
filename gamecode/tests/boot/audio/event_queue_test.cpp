#include "audio_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

class EventQueueTest : public AudioTest {
protected:
    static constexpr uint32_t queue = work;
    static constexpr uint32_t items = work + 0x100;
    static constexpr uint32_t event = work + 0x400;
    static constexpr uint32_t taken = work + 0x500;

    void init(int32_t count) { call(event_queue_init_8001227C, {queue, items, uint32_t(count)}); }
    void post(int16_t type, uint32_t tag, int32_t delta) {
        game_half(rdram, event) = uint16_t(type);
        game_word(rdram, event + 4) = tag;
        game_word(rdram, event + 12) = ~tag;
        call(event_queue_post_800120CC, {queue, event, uint32_t(delta)});
    }
    // (tag, delta) of the queued events in order.
    std::vector<std::pair<uint32_t, int32_t>> queued() {
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (uint32_t item : list_of(queue + event_queue::event_head)) {
            out.emplace_back(w(item + event_item::event + 4), int32_t(w(item + event_item::delta)));
        }
        return out;
    }
    using Queue = std::vector<std::pair<uint32_t, int32_t>>;
};

TEST_F(EventQueueTest, InitialisationLinksItemsInReverseOrder) {
    init(3);
    EXPECT_EQ(list_of(queue + event_queue::free_head),
              (std::vector<uint32_t>{items + 56, items + 28, items}));
    EXPECT_TRUE(list_of(queue + event_queue::event_head).empty());
    EXPECT_EQ(w(items + 56 + link::previous), queue + event_queue::free_head);
    init(0);
    EXPECT_TRUE(list_of(queue + event_queue::free_head).empty());
}

TEST_F(EventQueueTest, PostingKeepsTimeOrderWithRelativeDeltas) {
    init(8);
    post(1, 0xA, 300);
    post(1, 0xB, 100);   // before A: A keeps its time, 300 = 100 + 200
    post(1, 0xC, 100);   // equal time goes after the ones already queued
    post(1, 0xD, 1000);
    EXPECT_EQ(queued(), (Queue{{0xB, 100}, {0xC, 0}, {0xA, 200}, {0xD, 700}}));

    // Taken in order, each with its own delta and its 16 bytes.
    const std::pair<uint32_t, uint32_t> expected[] = {{0xB, 100}, {0xC, 0}, {0xA, 200}, {0xD, 700}};
    for (auto [tag, delta] : expected) {
        EXPECT_EQ(call(event_queue_next_800121F0, {queue, taken}), delta);
        EXPECT_EQ(w(taken + 4), tag);
        EXPECT_EQ(w(taken + 12), ~tag);
        EXPECT_EQ(h(taken), 1);
    }
    EXPECT_EQ(list_of(queue + event_queue::free_head).size(), 8u);
}

TEST_F(EventQueueTest, EndMarkerGoesLastWithDeltaZero) {
    init(4);
    post(2, 0xE, event_end_marker);
    EXPECT_EQ(queued(), (Queue{{0xE, 0}}));
    call(event_queue_flush_8001205C, {queue});
    post(1, 0x1, 50);
    post(1, 0x2, 70);
    post(2, 0xE, event_end_marker);
    EXPECT_EQ(queued(), (Queue{{0x1, 50}, {0x2, 20}, {0xE, 0}}));
}

TEST_F(EventQueueTest, EmptyQueueAndFullPool) {
    init(1);
    game_word(rdram, taken) = 0x12345678;
    game_word(rdram, taken + 4) = 0xCAFEF00D;
    EXPECT_EQ(call(event_queue_next_800121F0, {queue, taken}), 0u);
    EXPECT_EQ(h(taken), -1);
    EXPECT_EQ(game_half(rdram, taken + 2), 0x5678);
    EXPECT_EQ(w(taken + 4), 0xCAFEF00Du);

    post(1, 0x1, 10);
    post(1, 0x2, 5);   // no free item: dropped
    EXPECT_EQ(queued(), (Queue{{0x1, 10}}));
}

TEST_F(EventQueueTest, FlushingOneTypeKeepsTheOthersTimes) {
    init(8);
    post(1, 0x1, 100);
    post(2, 0x2, 150);
    post(1, 0x3, 200);
    post(2, 0x4, 400);
    post(3, 0x5, 500);
    call(event_queue_flush_type_80011FB0, {queue, 2});
    // Absolute times 100, 200, 500 are kept.
    EXPECT_EQ(queued(), (Queue{{0x1, 100}, {0x3, 100}, {0x5, 300}}));
    EXPECT_EQ(list_of(queue + event_queue::free_head).size(), 5u);

    call(event_queue_flush_8001205C, {queue});
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(list_of(queue + event_queue::free_head).size(), 8u);
}

TEST_F(EventQueueTest, ByteCopyCopiesUpwardAndIgnoresNonPositiveCounts) {
    for (uint32_t i = 0; i < 8; ++i) {
        game_byte(rdram, event + i) = uint8_t(0x10 + i);
    }
    call(byte_copy_80017B10, {event, event + 1, 4});   // overlapping: upward copy smears
    EXPECT_EQ(b(event + 4), 0x10);
    call(byte_copy_80017B10, {event, taken, uint32_t(-3)});
    EXPECT_EQ(w(taken), 0u);
}

} // namespace
} // namespace gamecode::audio::testing

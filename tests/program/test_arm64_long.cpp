// test_arm64_long.cpp -- the arm64 build's frames under qemu's user-mode emulator at more moments, seconds into each kind of entry
#include "tests/support/arm64.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <string>

// Each kind of entry 400 ms and 2 s in, where the feedback has built on many frames, within the
// bound of test_arm64.cpp; the end scroller stays the same bytes.
#define BOUND arm64_largest, arm64_mean
static const Arm64FrameCase frame_cases[] = {
    {{"particle field, 16-layer halo", 0, 400}, BOUND},
    {{"city, 16-layer halo", 68792, 69192}, BOUND},
    {{"city with kaleidoscope, 32-layer halo", 98028, 98428}, BOUND},
    {{"pink shell", 110278, 110678}, BOUND},
    {{"pictures, 32-layer halo", 140523, 140923}, BOUND},
    {{"orbit", 145515, 145915}, BOUND},
    {{"orbit, first frame", 156714, 156714}, BOUND},
    {{"orbit", 156714, 157114}, BOUND},
    {{"particle field, 16-layer halo", 0, 2000}, BOUND},
    {{"shell", 9737, 11737}, BOUND},
    {{"city, 16-layer halo", 68792, 70792}, BOUND},
    {{"city with kaleidoscope, 32-layer halo", 98028, 100028}, BOUND},
    {{"pictures, 32-layer halo", 140523, 142523}, BOUND},
    {{"orbit", 145515, 147515}, BOUND},
    {{"end scroller", 169755, 171755}, 0, 0.0},
};

TEST(Arm64, FramesSecondsIntoEachKindOfEntryMatchThisMachinesWithinTheMeasuredBounds) {
  expect_arm64_frames(frame_cases, sizeof frame_cases / sizeof frame_cases[0]);
}

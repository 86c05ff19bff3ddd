#pragma once
// Routines of the boot segment that nothing in this program calls directly but that stay
// reachable through the function lookup: argument spills, empty bodies, the RSP task copy,
// the controller request block, the Controller Pak page-chain routines and an address helper.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(argument_spill_stub_800076B0);
GAMECODE_ROUTINE(argument_spill_stub_800076CC);
GAMECODE_ROUTINE(rsp_task_copy_physical_80007250);    // a0 task record; v0 = 0x80025860
GAMECODE_ROUTINE(controller_request_pack_80008934);
GAMECODE_ROUTINE(address_to_cached_8000C640);
GAMECODE_ROUTINE(pak_pages_release_8000DA80);
GAMECODE_ROUTINE(pak_pages_claim_8000E244);

// Bodies that are empty in this program: every register and all of game memory stay as they were.
GAMECODE_ROUTINE(empty_routine_80006968);
GAMECODE_ROUTINE(empty_routine_8000CC30);
GAMECODE_ROUTINE(empty_routine_8000DCC8);             // the page routine of the release
GAMECODE_ROUTINE(empty_routine_8000E4A8);             // the page routine of the claim
GAMECODE_ROUTINE(empty_routine_8000E570);
GAMECODE_ROUTINE(empty_routine_800159E4);
GAMECODE_ROUTINE(empty_routine_800162EC);
GAMECODE_ROUTINE(empty_routine_80016AF4);
GAMECODE_ROUTINE(empty_routine_80017324);
GAMECODE_ROUTINE(empty_routine_8001740C);

#!/usr/bin/env python3
"""Writes the tables of the natives that the translated game code calls at its hook points.

The design notes of the main segment and the front-end overlay list, per neighbouring
subsystem, the natives that their routines call. This reads those lists and writes one table per
owner folder (`src/<owner>/tests/native_names.inc`, one `NATIVE(name)` line per entry point),
which the owner's tests include to check that every listed native is defined.

    scripts/native_names.py NOTE_FILE...

The tables are checked in; run this again when the notes change.
"""
import pathlib
import re
import sys

# Subsystem number -> owner folder under src/.
OWNERS = {
    1: "main", 15: "audio", 26: "audio", 16: "input", 19: "options", 20: "race",
    21: "hud_catalog", 24: "online", 25: "progress", 29: "textures", 30: "cars", 31: "cars",
    32: "cars", 33: "tracks", 36: "tracks", 39: "content", 40: "content", 41: "content",
    42: "content",
}

# Natives that exist under another name: (listed name, call site named in its line or "*")
# -> entry points. A name that several call sites use with different registers gets one entry
# point per site.
ENTRY_POINTS = {
    # Start-up natives that were written before the notes named them.
    ("controller_flags_update", "*"): ["spread_player_mask"],
    ("overlay_text_patch_hook", "*"): ["front_end_overlay_patch"],
    ("screen13_redirect_hook", "*"): ["game_state_request_filter"],
    ("pak_choice_redirect_hook", "*"): ["player_select_state_hook"],
    ("profile_list_preselect_hook", "*"): ["player_select_default_hook"],
    ("profile_push_step_hook", "*"): ["player_select_update_hook"],
    ("profile_slot_forget_hook", "*"): ["track_slot_state_reset_by_address"],
    ("cpak_repair_id", "*"): ["ozarur::pak_query_stub"],
    ("cpak_rumble_link_hook", "*"): ["keep_pak_record"],
    ("start_thread_if_stopped", "*"): ["ozarur::start_thread_if_stopped"],
    ("stop_thread_hook", "*"): ["ozarur::stop_thread_hook"],
    # Sound natives under the names of the routines that specify them.
    ("engine_slot_toggle_hook", "*"): ["engine_slot_warp_hook"],
    ("engine_update_hook", "*"): ["engine_preview_tick_hook"],
    ("engine_update_plain_hook", "*"): ["engine_preview_stop_hook"],
    ("mark_engine_sounds_restart", "*"): ["mark_engine_preview_frame"],
    # One entry point per call site.
    ("online_input_hook", "players_update"): ["online_input_hook_players_update"],
    ("vessik::online::hook_car_lane", "car_wreck_sequence_step"): ["vessik::online::hook_car_lane_wreck"],
    ("stunt_end_combo", "car_wreck_sequence_step"): ["stunt_end_combo_wreck_sequence"],
    ("hud_widget", "hud_draw"): ["hud_widget_slot"],
    ("added_track_kind_hook", "*"): ["added_track_kind_hook", "added_track_kind_hook_b"],
    ("records_redirect_slot", "ground_probe"): [
        "records_redirect_slot", "records_redirect_slot_ground_probe",
        "records_redirect_slot_wheel_probe", "records_redirect_slot_body_point"],
    ("records_redirect_slot", "camera_collision_sweep"): [
        "records_redirect_slot_camera_list", "records_redirect_slot_camera_entry"],
    # Data rather than code: the constants that stand for them.
    ("cheat_resurrect_in_place", "*"): ["vessik::cheats::resurrect_in_place"],
    ("car_tables", "*"): ["vessik::cars::car_tables"],
    ("hud_catalog_parts", "*"): ["vessik::hud::hud_catalog_parts"],
}


def lead_names(bullet):
    """The backticked names before the first colon of a list item, outside parentheses."""
    lead, depth, in_tick = "", 0, False
    for ch in bullet:
        if ch == "`":
            in_tick = not in_tick
        elif not in_tick:
            if ch == "(":
                depth += 1
            elif ch == ")":
                depth -= 1
            elif ch == ":" and depth == 0:
                break
        if depth == 0 and ch != ")":
            lead += ch
    names = re.findall(r"`([^`]+)`", lead)
    # "`stage_1` to `stage_4`" lists a numbered run.
    if len(names) == 2 and re.search(r"`\s+to\s+`", lead):
        first, last = (re.match(r"(.*_)(\d+)$", n) for n in names)
        names = [first.group(1) + str(k) for k in range(int(first.group(2)), int(last.group(2)) + 1)]
    return names


def entry_points(name, line):
    for (listed, site), points in ENTRY_POINTS.items():
        if listed == name and (site == "*" or f"`{site}`" in line):
            return points
    return [name]


SUBSYSTEM_ORDER = {}  # subsystem title -> number, filled while reading


def read_notes(files):
    entries = []  # (owner, subsystem title, entry point)
    for file in files:
        subsystem = None
        for line in pathlib.Path(file).read_text(encoding="utf-8").splitlines():
            heading = re.match(r"^# \w+ 0\.(\d+): Services of (.*)$", line)
            if heading:
                subsystem = (int(heading.group(1)), heading.group(2).strip())
                SUBSYSTEM_ORDER[subsystem[1]] = subsystem[0]
                continue
            if line.startswith("# "):
                subsystem = None
            if subsystem and subsystem[0] in OWNERS and line.startswith("- `"):
                for name in lead_names(line[2:]):
                    for point in entry_points(name, line):
                        entries.append((OWNERS[subsystem[0]], subsystem[1], point))
    return entries


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    entries = read_notes(sys.argv[1:])
    root = pathlib.Path(__file__).resolve().parent.parent
    # Grouped by subsystem within each owner, in the notes' order.
    entries.sort(key=lambda e: SUBSYSTEM_ORDER[e[1]])
    for owner in sorted({e[0] for e in entries}):
        lines = ["// Generated by scripts/native_names.py: every entry point of a native that the",
                 "// translated game code calls, by the subsystem that owns it. Do not edit.",
                 "// Included into the initialiser of a vector of testsupport::NativeEntry.",
                 "#ifndef NATIVE",
                 "#define NATIVE(name) testsupport::native_entry(#name, &name),",
                 "#endif", ""]
        seen, title = set(), None
        for _, subsystem, point in (e for e in entries if e[0] == owner):
            if point in seen:
                continue
            seen.add(point)
            if subsystem != title:
                title = subsystem
                lines.append(f"// {title}")
            lines.append(f"NATIVE({point})")
        lines.append("#undef NATIVE")
        out = root / "src" / owner / "tests" / "native_names.inc"
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text("\n".join(lines) + "\n", encoding="utf-8")
        print(f"{out.relative_to(root)}: {len(seen)} entry points")


if __name__ == "__main__":
    main()

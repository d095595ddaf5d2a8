"""A small band library with cues, as show_api actions take it."""

SONG = "6f9619ff-8b86-4011-b42d-00000000002a"
PRESET = "6f9619ff-8b86-4011-b42d-000000000001"
SETTINGS = {"all_presets": False, "external_sampler": False, "between_presets_ms": 0,
            "component_order": [1, 4, 6, 2, 3, 5], "after_component_ms": 0, "serial_queue": False,
            "wrap": False, "song_select": False, "selection_action": True}


def sysex_bytes():
    """A SysEx of 2,500 bytes: three segments on the wire."""
    return [0xF0, 0x7D] + [0x11] * 2497 + [0xF7]


def preset(sysex=None, preset_id=PRESET):
    """14 control changes and a program change to the MIDI route "Synth" (the
    SysEx after them when given), and four OSC cues to the route "Licht"."""
    steps = [{"device": "Synth", "delay_ms": 10 if i % 5 == 0 else 0,
              "message": {"kind": "control", "channel": 1, "controller": 20 + i, "value": i}} for i in range(14)]
    steps.append({"device": "Synth", "delay_ms": 0,
                  "message": {"kind": "program", "channel": 1, "bank_msb": None, "bank_lsb": None, "program": 9}})
    if sysex:
        steps.append({"device": "Synth", "delay_ms": 5, "message": {"kind": "raw", "bytes": sysex}})
    osc = [{"device": "Licht", "address": "/scene/%d" % i, "value": {"type": "integer", "value": i}}
           for i in range(4)]
    return {"id": preset_id, "name": "Intro", "steps": steps, "source_id": None, "source_fields": {},
            "blocked_reason": None,
            "trigger": {"active": True, "pinned": False, "pinned_breaks": False, "pinned_pauses": False,
                        "attached": [], "osc": osc}}


def song(song_id, presets, title="Zonnestraal"):
    return {"id": song_id, "title": title, "artist": "", "active": True, "presets": presets,
            "lyrics": "", "chords": "", "notes": "", "key": "A", "bpm": 120, "duration_seconds": 200,
            "time_signature": "4/4", "auto_scroll_pre_roll_seconds": 0, "auto_scroll_duration_seconds": None,
            "source_id": None, "source_fields": {}}

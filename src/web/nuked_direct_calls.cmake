# Nuked's per-sample work calls each slot's waveform and envelope stage
# through tables of function pointers. Natively the CPU predicts those calls;
# in WebAssembly each is a call_indirect that the engine neither predicts
# nor inlines, and they were a third of the player's time under node. This
# writes a copy of nukedopl.c whose two dispatches are switches over the
# same indices calling the same functions, which the compiler inlines: the
# same arithmetic in the same order, so the same samples (the web tests
# compare the WAV bytes with the native player's, Debian's libadplug).
# Sets NUKED_DIRECT_SOURCE to the copy.

set(nuked_original ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src/nukedopl.c)
set(NUKED_DIRECT_SOURCE ${CMAKE_BINARY_DIR}/adplug-direct/nukedopl.c)
file(READ ${nuked_original} nuked_text)

set(waveform_dispatch "    slot->out = envelope_sin[slot->reg_wf](phase, slot->eg_out);\n")
set(waveform_switch "    switch (slot->reg_wf)\n    {\n")
foreach(waveform RANGE 0 6)
  string(APPEND waveform_switch
    "    case ${waveform}: slot->out = OPL3_EnvelopeCalcSin${waveform}(phase, slot->eg_out); break;\n")
endforeach()
# reg_wf is masked to three bits when written: 7 is the only other value.
string(APPEND waveform_switch
  "    default: slot->out = OPL3_EnvelopeCalcSin7(phase, slot->eg_out); break;\n    }\n")

set(envelope_dispatch "    envelope_gen[slot->eg_gen](slot);\n")
# eg_gen holds one of the five stages of envelope_gen_num; the last, Release,
# takes the default.
set(envelope_switch "    switch (slot->eg_gen)\n    {\n")
set(stage_index 0)
foreach(stage Off Attack Decay Sustain)
  string(APPEND envelope_switch "    case ${stage_index}: OPL3_EnvelopeGen${stage}(slot); break;\n")
  math(EXPR stage_index "${stage_index} + 1")
endforeach()
string(APPEND envelope_switch "    default: OPL3_EnvelopeGenRelease(slot); break;\n    }\n")

foreach(pair "waveform_dispatch;waveform_switch" "envelope_dispatch;envelope_switch")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(FIND "${nuked_text}" "${${from}}" found_at)
  if(found_at EQUAL -1)
    message(FATAL_ERROR "AdPlug's nukedopl.c (${nuked_original}) no longer has the dispatch this build "
      "replaces with direct calls: ${${from}}")
  endif()
  string(REPLACE "${${from}}" "${${to}}" nuked_text "${nuked_text}")
endforeach()
file(WRITE ${NUKED_DIRECT_SOURCE}.new "${nuked_text}")
# Rewritten only when it changes, so a reconfigure rebuilds nothing.
file(COPY_FILE ${NUKED_DIRECT_SOURCE}.new ${NUKED_DIRECT_SOURCE} ONLY_IF_DIFFERENT)
file(REMOVE ${NUKED_DIRECT_SOURCE}.new)

/*
 * Sets up an emulated machine, runs one program on it and gathers what the recordings produced.
 * Keys are scheduled and outputs opened before the run, and each output in use is attached as an
 * observer. An output that cannot be opened ends the call early with ran still false; errors found
 * after the run are only added to the list.
 */
#include "frontend/common/presentation_run.h"

#include "frontend/outputs/audio_outputs.h"
#include "frontend/outputs/trace_writer.h"

namespace frontend {

// A release follows its press by kKeyHoldNs, 100 ms, counted from the same starting point.
// Repeated presses are 250 ms apart, so a key is up for 150 ms before it goes down again.
void scheduleKeys(pc::Keyboard& keyboard, const KeyScript& keys) {
    for (const KeyEvent& event : keys.events) {
        if (event.base == KeyTimeBase::FromStart) {
            keyboard.scheduleBytes(event.timeNs, event.makeCodes);
            keyboard.scheduleBytes(event.timeNs + kKeyHoldNs, event.breakCodes);
        } else {
            keyboard.scheduleBytesAfterFirstRead(event.timeNs, event.makeCodes);
            keyboard.scheduleBytesAfterFirstRead(event.timeNs + kKeyHoldNs, event.breakCodes);
        }
    }
}

PresentationResult runPresentation(const pc::ProgramImage& program, const PresentationOptions& options) {
    PresentationResult result;
    pc::MachineConfig config = options.machine;
    // Settled before the machine is built from this configuration. A WAV forces synthesis; a VGM
    // alone does not.
    config.synthesizeAudio = config.synthesizeAudio || !options.wavPath.empty();
    pc::Machine machine(config);
    scheduleKeys(machine.keyboard(), options.keys);
    // Frames nobody looks at are not drawn (a run for its sound alone): the
    // program and the frames' timing are the same either way.
    const bool framesLookedAt = !options.screenshots.empty() || !options.framesFolder.empty() ||
                                !options.tracePath.empty() || !options.observers.empty() ||
                                static_cast<bool>(options.prepareMachine);
    machine.vga().setDrawing(framesLookedAt);

    // The machine is given the address of this object, as of the trace and audio ones below, so
    // they have to live until the run has returned.
    FrameCapture capture(options.screenshots, options.framesFolder);
    std::string error;
    if (!capture.prepare(error)) {
        result.errors.push_back(error);
        return result;
    }
    // Every read of a port passes each observer: one with nothing to
    // capture stays out.
    if (!options.screenshots.empty() || !options.framesFolder.empty()) {
        machine.addObserver(&capture);
    }

    TraceWriter trace;
    if (!options.tracePath.empty()) {
        if (!trace.open(options.tracePath, error)) {
            result.errors.push_back(error);
            result.run.outcome = pc::RunOutcome::Fault;
            result.run.message = error;
            return result;
        }
        machine.addObserver(&trace);
    }

    AudioOutputs audio;
    if (!options.wavPath.empty() || !options.vgmPath.empty()) {
        if (!audio.open(options.wavPath, options.vgmPath, config.audioRateHz, error)) {
            result.errors.push_back(error);
            return result;
        }
        machine.addObserver(&audio);
    }

    for (pc::MachineObserver* observer : options.observers) {
        machine.addObserver(observer);
    }
    if (options.progress != nullptr) {
        machine.addObserver(options.progress);
    }
    // Runs after the other observers are attached, as the last step before the program starts.
    if (options.prepareMachine) {
        options.prepareMachine(machine);
    }
    result.run = machine.run(program);
    result.ran = true;
    // Closing can still fail after a complete run; ran then stays true and the error is listed.
    if (!trace.close(error)) {
        result.errors.push_back(error);
    }
    result.written = capture.written();
    // Audio files follow the captured ones in the list.
    result.written.insert(result.written.end(), audio.written().begin(), audio.written().end());
    result.errors.insert(result.errors.end(), capture.errors().begin(), capture.errors().end());
    result.errors.insert(result.errors.end(), audio.errors().begin(), audio.errors().end());
    return result;
}

}  // namespace frontend

#pragma once
// Variables of the canvas module that only canvas editing uses (both halves). Program-wide
// variables live in shared/state.h.

namespace kelvo::canvas {

struct CanvasState {
    // A block shift is waiting for the Esc key it sent to be processed (the drop runs it).
    int ShiftEscPending = 0;

    void reset() { *this = CanvasState{}; }
};

inline CanvasState& CS() {
    static CanvasState state;
    return state;
}

}  // namespace kelvo::canvas

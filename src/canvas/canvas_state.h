#pragma once
// Variables of the canvas module that only canvas editing uses, shared by its two halves.
// Program-wide variables live in shared/state.h.

namespace kelvo::canvas {

struct CanvasState {
    void reset() { *this = CanvasState{}; }
};

inline CanvasState& CS() {
    static CanvasState state;
    return state;
}

}  // namespace kelvo::canvas

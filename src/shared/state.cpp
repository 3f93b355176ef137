#include "shared/state.h"

namespace kelvo {

State& S() {
    static State state;
    return state;
}

}  // namespace kelvo

#include "DoorState.h"

namespace doorkit {

namespace {

DoorState state;

}  // namespace

DoorState& door() { return state; }

}  // namespace doorkit

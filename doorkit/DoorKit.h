// The door kit: one caller, the local screen and the caller's terminal driven together,
// colour as ANSI or AVATAR codes, keys from both sides while the caller's time limit,
// inactivity and carrier are watched, and a status line for the operator.
//
// All of it works on one record, door(). A door program's entry is runDoor(), which starts
// the kit before the program's own routine runs; the program then calls initDoor once and
// leaves through exitDoor.
#pragma once

// Each header declares the operations of the source file of its name.
#include "Credits.h"
#include "DoorSession.h"
#include "DoorState.h"
#include "Input.h"
#include "KitClock.h"
#include "KitStart.h"
#include "Output.h"
#include "Pen.h"
#include "PutText.h"
#include "RunDoor.h"
#include "StatusLine.h"
#include "TextDisplay.h"
#include "TextHelpers.h"

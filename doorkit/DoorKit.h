// The door kit: one caller, the local screen and the caller's terminal driven together,
// colour as ANSI or AVATAR codes, keys from both sides while the caller's time limit,
// inactivity and carrier are watched, and a status line for the operator.
//
// The program's settings are one record, door(); the caller's link (Link.h), the watch over
// their time (CallerWatch.h) and the pen (Pen.h) keep their own. A door program's entry is
// runDoor(), which starts the kit before the program's own routine runs; the program then
// calls initDoor once and leaves through exitDoor.
#pragma once

// Each header declares the operations of the source file of its name.
#include "CallerGuard.h"
#include "CallerWatch.h"
#include "Credits.h"
#include "DisplayPace.h"
#include "DoorSession.h"
#include "DoorState.h"
#include "FileDisplay.h"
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

// The kit's credits screen.
#pragma once

namespace doorkit {

// Five lines to the local screen only, in whatever colour is set, held for 2.5 seconds.
void showCredits();

}  // namespace doorkit

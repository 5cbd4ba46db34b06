#include "Joinform.h"
#include "Machine.h"

int main() { return platform::runMain([] { return joinform::joinformMain(); }); }

// The operator's status line.
#pragma once


namespace doorkit {

// The status line on statusRow (local screen only) and the text window kept clear of it.
void drawStatusLine();

}  // namespace doorkit

#pragma once

// The program block, once the application object exists: the settings file,
// the Persian right-to-left locale, the program-wide handler, the font, the
// splash, every window and data module in their order, and the main window
// shown (its show handler runs the start-up when the event loop starts).
void runProgramBlock();

// The program's title for its boxes and its application name; no display
// name, so that every window's caption is exactly its own text.
void setProgramTitle();

// Everything the block created, in reverse order, after the event loop.
void endProgramBlock();

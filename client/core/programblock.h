#pragma once

// The program block, once the application object exists: the settings file,
// the Persian right-to-left locale, the program-wide handler, the font, the
// splash, every window and data module in their order, and the main window
// shown (its show handler runs the start-up when the event loop starts).
void runProgramBlock();

// Everything the block created, in reverse order, after the event loop.
void endProgramBlock();

#pragma once

// Right-to-left reading order and the Persian locale for the whole program.
// The keyboard layout is the desktop's business on Linux and is left alone.
void Set_Regional_Persian();

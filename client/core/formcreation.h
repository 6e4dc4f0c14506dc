#pragma once

#include <functional>

// The program's windows and data modules, created once in the program's
// order (formcreation.cpp holds the list) and destroyed at the end in the
// reverse order.
//
// `progress` is called after each creation from the chat history window on,
// but the last, with the running count from 0 (the splash shows it).
void createForms(const std::function<void(int count)> &progress = {});
// Deletes everything createForms() made and empties the form variables.
void destroyForms();

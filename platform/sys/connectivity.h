#pragma once

#include <optional>

namespace qsys {

// Internet state as the system sees it: true unless the system reports no
// connection. Uses the network-information backend where one is loaded and
// knows the state, else whether a network interface other than loopback is up
// and has an address. Call it from the GUI thread.
bool IsConnected();

// Starts loading the network-information plugins (and the libraries they
// link) on a worker of Qt's global thread pool, so that the first
// IsConnected() finds them loaded. The backend itself is still chosen and
// made by IsConnected() in the GUI thread, so its answer and the thread its
// updates arrive in stay the same. Needs the application object; a second
// call does nothing.
void prepareConnectivity();

// How the two sources combine: `reachability` is the backend's answer
// (QNetworkInformation::Reachability as an int, -1 without a backend).
bool connectedFrom(int reachability, bool interfaceUp);

// True when an interface other than loopback is up, running and has an address.
bool anyNetworkInterfaceUp();

// Replaces the system's answer, for tests; std::nullopt asks the system again.
void setConnectedOverride(std::optional<bool> connected);

} // namespace qsys

#pragma once

namespace mzws::platform {

// Prepares the web engine; call once, before QApplication exists. Registers the scheme book
// content is served through, shares OpenGL contexts, turns the engine's sandbox off when the
// effective user is root (it refuses to start otherwise), and gives the engine switches that
// keep it off the network: every connection goes to a proxy that cannot be reached and WebRTC
// gets no UDP, so nothing a page finds past the request guard gets out either; its own pages
// (errors) are in Chinese.
void prepareWebEngine();

// Called once a view has its profile, when the engine has read its switches: they leave the
// environment again, so that a browser built on the same engine that the desktop starts for an
// outside link is not cut off too.
void webEngineStarted();

}  // namespace mzws::platform

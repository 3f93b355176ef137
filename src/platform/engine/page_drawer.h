#pragma once
// The program's side of the page drawer: a process of our own (page_drawer_main.cpp) that draws
// pages into images with the browser engine. Started there, the engine's start-up (the better
// part of a second in one call, on the thread that makes it) holds that process and not the
// window's thread. Used by RenderPages and StartBrowserEngine (webbrowser.h); the page view
// the browser control shows stays in this process.
//
// The drawer runs offscreen and without a display, like the tests, so that pages are drawn the
// same on any desktop. It and the engine's processes under it (its process group) end with the
// program: this side ends them when it is destroyed at the program's end, and a drawer whose
// socket closes (the program ended some other way) ends them itself.

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/web_engine.h"

namespace kelvo::platform::drawing {

// Starts the drawer (once) and has it start its engine and draw the sample; returns at once.
// False when the drawer's program is missing or will not start, and the caller draws in this
// process instead.
bool WarmUp(const web::Sample& sample);

// Draws the pages as web::Engine::render does, in the drawer, dispatching events until they have
// come (the window keeps drawing; nothing holds the thread). timeoutMs is the engine's bound for
// a pass on which it does nothing (web::Engine::render). A drawer that is slow, its engine still
// working, is waited for however long it takes. One that ends or hangs (stopped, or silent and
// doing nothing for a few seconds, or a process of its engine stopped for as long while it
// answers) is ended with its engine, started again and asked again. Once that happened twice in
// a row with no answer in between, or once its engine fails (the pages it did not draw are null),
// the drawer is ended and every page asked for is null at once (Failed) until TryAgain. nullopt
// when the drawer's program is missing or will not start.
std::optional<std::vector<QImage>> Draw(const std::vector<web::Shot>& shots, int timeoutMs,
                                        const web::Landed& landed);

// The drawer's process id while it runs, else 0.
long DrawerProcess();

// True once the drawer's program was found missing or would not start: it is not tried again in
// this process.
bool CannotStart();
// The drawer's program is looked for in `folder` only, from now on (by default beside the
// program, then where the build put it).
void FindProgramIn(const std::string& folder);

// True from a Draw that failed (above) until TryAgain.
bool Failed();
// Ends Failed: the next Draw starts a fresh drawer, and with it a fresh engine.
void TryAgain();

}  // namespace kelvo::platform::drawing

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
#include <vector>

#include "platform/web_engine.h"

namespace kelvo::platform::drawing {

// Starts the drawer (once) and has it start its engine and draw the sample; false when there is
// no drawer to be had (its program is missing or will not start), and the caller draws in this
// process instead.
bool WarmUp(const web::Sample& sample);

// Draws the pages as web::Engine::render does, in the drawer, dispatching events meanwhile.
// nullopt when there is no drawer to be had. A drawer that ends before it has answered is
// started again once and asked again; one that stays silent for longer than the passes allow
// (twice timeoutMs, and a while more while its engine starts) is ended, and the pages it did
// not send are null. Once Failed, every page is null at once.
std::optional<std::vector<QImage>> Draw(const std::vector<web::Shot>& shots, int timeoutMs,
                                        const web::Landed& landed);

// The drawer's process id while it runs, else 0.
long DrawerProcess();

// True for the rest of the process once the drawer's engine has failed (web::Engine::failed),
// or the drawer stayed silent past a draw's bounds or ended twice in one draw.
bool Failed();

}  // namespace kelvo::platform::drawing

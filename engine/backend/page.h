#pragma once

// What the window does differently in a browser page (the web build): the page's shell script
// (web/page/shell.js) keeps the data directory in IndexedDB and tracks whether the page was
// hidden.

namespace engine::backend::page {

/// Lets the browser run until its next animation frame (the frame loop cannot block a page).
/// True when the page was hidden since the previous frame: that time is no game time.
bool next_frame();

/// This frame is over: the page writes the data directory to IndexedDB when a file in it
/// changed (a settings commit, a reminder, an event).
void frame_done();

}  // namespace engine::backend::page

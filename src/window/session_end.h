// The desktop session's side of a shutdown, for the window. The session
// manager (over the X session protocol) first asks every program for its
// data; Qt passes that on as QGuiApplication::commitDataRequest. Once every
// program has answered, the shutdown either goes through, and the session
// manager's quit reaches the application as a Quit event, or it is called
// off, of which Qt says nothing.
#pragma once

class QGuiApplication;
class TForm1;

// Hands each request for the data to the window's save prompt and, when the
// person's save did not happen, asks the session manager to call the
// shutdown off. Connect once, after the start-up work, for the whole run.
void FollowSessionEnd(QGuiApplication& application, TForm1& form);

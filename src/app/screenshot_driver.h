#pragma once
// Drives a real session for the documentation pictures: saves the login
// window, logs in with the remembered login, saves the main window, and
// closes the program, answering every message box with its first button.
#include <QString>

namespace jxc {

class LoginWindow;

void StartScreenshotRun(LoginWindow* login, const QString& directory);

}  // namespace jxc

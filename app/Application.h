#pragma once

class QApplication;

namespace sonikor {

// The program's name, icon and language for the whole application: Qt's own dialogs and
// buttons speak Polish like the forms. The window titles are the forms' captions alone.
void SetUpApplication(QApplication& application);

}  // namespace sonikor

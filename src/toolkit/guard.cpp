#include "toolkit/guard.h"

#include "host/failure.h"

#include <QWidget>
#include <exception>

bool Guard::Run(const std::function<void()>& handler)
{
    auto report = [this](const std::string& message) {
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        prompts_.ShowFailure(message);
    };
    try {
        return RunGuarded(handler, report);
    } catch (const std::exception& unexpected) {
        // Only a fault of the program itself comes here; it must still not
        // unwind through Qt.
        report(unexpected.what());
        return false;
    }
}

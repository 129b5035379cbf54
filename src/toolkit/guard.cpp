#include "toolkit/guard.h"

#include "host/failure.h"
#include "host/translate.h"

#include <QWidget>
#include <exception>

bool Guard::Run(const std::function<void()>& handler)
{
    // Only a fault of the program itself gets past RunGuarded; it must still
    // not unwind through Qt, whatever was thrown.
    try {
        return RunGuarded(handler, [this](const std::string& message) { Report(message); });
    } catch (const std::exception& unexpected) {
        Report(unexpected.what());
    } catch (...) {
        Report(Tr("Unexpected failure"));
    }
    return false;
}

void Guard::Report(const std::string& message)
{
    // A drag in progress would otherwise keep the mouse from the box.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    prompts_.ShowFailure(message);
}

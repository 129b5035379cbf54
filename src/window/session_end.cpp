#include "window/session_end.h"

#include "window/form1.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace {

// The session manager as the window sees it, while it asks for the data.
class ManagerSessionEnd : public SessionEnd {
public:
    explicit ManagerSessionEnd(QSessionManager& manager) : manager_(manager) {}
    bool AllowsInteraction() override { return manager_.allowsInteraction(); }
private:
    QSessionManager& manager_;
};

} // namespace

void FollowSessionEnd(QGuiApplication& application, TForm1& form)
{
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager& manager) {
        ManagerSessionEnd session(manager);
        // A desktop program whose person wanted to save and could not keeps
        // the desktop from going down, so the typing is not lost.
        if (!form.SessionEnding(session))
            manager.cancel();
    });
}

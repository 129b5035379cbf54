#include "places/window_lock.h"

#include "host/failure.h"
#include "places/settings_path.h"

WindowLock::WindowLock(const std::string& settingsPath)
{
    // The person's settings folder is made on the first write of the
    // settings; the lock beside them needs it already. A folder that may not
    // be used gets no lock: the start-up work reports it.
    try {
        MakeSettingsFolder(settingsPath);
    } catch (const Failure&) {
        return;
    }
    lock_.emplace(LockPath(settingsPath));
}

WindowLock::State WindowLock::Result() const { return lock_ ? lock_->Result() : State::Unavailable; }

WindowLock::State WindowLock::TryAgain() { return lock_ ? lock_->TryAgain() : State::Unavailable; }

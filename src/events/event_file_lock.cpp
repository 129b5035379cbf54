/*
 * Locks an event file through a neighbouring ".lock" file, throwing Failure when the result is
 * Held.
 */
#include "events/event_file_lock.h"

#include "host/failure.h"
#include "host/translate.h"

EventFileLock::EventFileLock(const std::string& eventFile, std::chrono::milliseconds wait)
    : lock_(eventFile + ".lock", wait)
{
    if (lock_.Result() == FileLock::State::Held)
        throw Failure(Tr("The event file is being written by another run"));
}

/*
 * Loads libsystemd at run time and fills a table of function pointers from it. LoadSdBus gives out
 * the table only when every function was found, so its users need not test single pointers.
 */
#include "notify/sd_bus_library.h"

#include "host/translate.h"

#include <dlfcn.h>

namespace {

// The pointer's type is deduced from the field passed in, so the cast follows the declaration in
// sd-bus's header. An earlier reason in why is kept.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& why)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function && why.empty())
        why = Filled(Tr("libsystemd has no %s"), {name});
    return function != nullptr;
}

struct Loaded {
    SdBus Functions {};
    std::string Why;
    bool Usable = false;
};

Loaded Load()
{
    Loaded loaded;
    void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // The loader's own text is preferred; dlerror may return null, which must not reach the
        // string.
        const char* error = ::dlerror();
        loaded.Why = error ? error : Tr("libsystemd.so.0 cannot be loaded");
        return loaded;
    }
    SdBus& f = loaded.Functions;
    std::string& why = loaded.Why;
    // Each name is looked up; why names the first that is missing.
    bool usable = true;
    // Resolve stands before usable because && would otherwise skip the lookups after the first
    // missing name.
    auto resolve = [&](const char* name, auto& function) { usable = Resolve(library, name, function, why) && usable; };
    resolve("sd_bus_new", f.sd_bus_new);
    resolve("sd_bus_set_address", f.sd_bus_set_address);
    resolve("sd_bus_set_bus_client", f.sd_bus_set_bus_client);
    resolve("sd_bus_start", f.sd_bus_start);
    resolve("sd_bus_open_user", f.sd_bus_open_user);
    resolve("sd_bus_is_ready", f.sd_bus_is_ready);
    resolve("sd_bus_process", f.sd_bus_process);
    resolve("sd_bus_wait", f.sd_bus_wait);
    resolve("sd_bus_close_unref", f.sd_bus_close_unref);
    resolve("sd_bus_message_new_method_call", f.sd_bus_message_new_method_call);
    resolve("sd_bus_message_append", f.sd_bus_message_append);
    resolve("sd_bus_message_read", f.sd_bus_message_read);
    resolve("sd_bus_message_read_strv", f.sd_bus_message_read_strv);
    resolve("sd_bus_message_get_sender", f.sd_bus_message_get_sender);
    resolve("sd_bus_message_unref", f.sd_bus_message_unref);
    resolve("sd_bus_call", f.sd_bus_call);
    resolve("sd_bus_error_free", f.sd_bus_error_free);
    loaded.Usable = usable;
    // The library stays loaded for the rest of the process.
    return loaded;
}

} // namespace

const SdBus* LoadSdBus(std::string& why)
{
    // Loading happens once in the process, and a failure is remembered too: later calls return the
    // same result and reason.
    static const Loaded loaded = Load();
    why = loaded.Why;
    return loaded.Usable ? &loaded.Functions : nullptr;
}

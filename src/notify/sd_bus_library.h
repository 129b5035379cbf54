// libsystemd's D-Bus client, sd-bus, loaded when a run first needs the
// session bus. The library brings six more with it (compression, crypto,
// capabilities); linked, they would be mapped by every run, and most runs
// send nothing. Loaded here, they cost only the runs that speak to the bus.
#pragma once

#include <systemd/sd-bus.h>

#include <string>

// The functions of sd-bus that the program calls, by their own names.
struct SdBus {
    decltype(&::sd_bus_new) sd_bus_new;
    decltype(&::sd_bus_set_address) sd_bus_set_address;
    decltype(&::sd_bus_set_bus_client) sd_bus_set_bus_client;
    decltype(&::sd_bus_start) sd_bus_start;
    decltype(&::sd_bus_open_user) sd_bus_open_user;
    decltype(&::sd_bus_is_ready) sd_bus_is_ready;
    decltype(&::sd_bus_process) sd_bus_process;
    decltype(&::sd_bus_wait) sd_bus_wait;
    decltype(&::sd_bus_close_unref) sd_bus_close_unref;
    decltype(&::sd_bus_message_new_method_call) sd_bus_message_new_method_call;
    decltype(&::sd_bus_message_append) sd_bus_message_append;
    decltype(&::sd_bus_message_read) sd_bus_message_read;
    decltype(&::sd_bus_message_read_strv) sd_bus_message_read_strv;
    decltype(&::sd_bus_message_get_sender) sd_bus_message_get_sender;
    decltype(&::sd_bus_message_unref) sd_bus_message_unref;
    decltype(&::sd_bus_call) sd_bus_call;
    decltype(&::sd_bus_error_free) sd_bus_error_free;
};

// sd-bus, loaded at the first call; null when the library or one of its
// functions is missing, with why in a few words.
const SdBus* LoadSdBus(std::string& why);

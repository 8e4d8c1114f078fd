// libmosquitto, loaded the first time an MQTT bridge starts instead of with the program: it and
// the TLS libraries it needs would otherwise be loaded at every start of the window, which never
// uses them (some 3 ms before main). The package depends on it all the same.
#pragma once

#include <mosquitto.h>

#include <QString>

struct MosquittoFunctions {
    decltype(&::mosquitto_lib_init) lib_init;
    decltype(&::mosquitto_connack_string) connack_string;
    decltype(&::mosquitto_strerror) strerror;
    decltype(&::mosquitto_new) create;
    decltype(&::mosquitto_destroy) destroy;
    decltype(&::mosquitto_int_option) int_option;
    decltype(&::mosquitto_will_set) will_set;
    decltype(&::mosquitto_username_pw_set) username_pw_set;
    decltype(&::mosquitto_tls_set) tls_set;
    decltype(&::mosquitto_reconnect_delay_set) reconnect_delay_set;
    decltype(&::mosquitto_connect_callback_set) connect_callback_set;
    decltype(&::mosquitto_disconnect_callback_set) disconnect_callback_set;
    decltype(&::mosquitto_message_callback_set) message_callback_set;
    decltype(&::mosquitto_connect_async) connect_async;
    decltype(&::mosquitto_loop_start) loop_start;
    decltype(&::mosquitto_loop_stop) loop_stop;
    decltype(&::mosquitto_disconnect) disconnect;
    decltype(&::mosquitto_subscribe) subscribe;
    decltype(&::mosquitto_publish) publish;
};

// The library's functions, loaded and set up once; nullptr when it cannot be loaded, with why in error.
const MosquittoFunctions* LoadMosquitto(QString& error);

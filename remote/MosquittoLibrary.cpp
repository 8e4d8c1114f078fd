#include "remote/MosquittoLibrary.h"

#include <QLibrary>

namespace {

template <class Function>
bool Resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

bool ResolveAll(QLibrary& library, MosquittoFunctions& f)
{
    return Resolve(library, "mosquitto_lib_init", f.lib_init) &&
           Resolve(library, "mosquitto_connack_string", f.connack_string) &&
           Resolve(library, "mosquitto_strerror", f.strerror) && Resolve(library, "mosquitto_new", f.create) &&
           Resolve(library, "mosquitto_destroy", f.destroy) && Resolve(library, "mosquitto_int_option", f.int_option) &&
           Resolve(library, "mosquitto_will_set", f.will_set) &&
           Resolve(library, "mosquitto_username_pw_set", f.username_pw_set) &&
           Resolve(library, "mosquitto_tls_set", f.tls_set) &&
           Resolve(library, "mosquitto_reconnect_delay_set", f.reconnect_delay_set) &&
           Resolve(library, "mosquitto_connect_callback_set", f.connect_callback_set) &&
           Resolve(library, "mosquitto_disconnect_callback_set", f.disconnect_callback_set) &&
           Resolve(library, "mosquitto_message_callback_set", f.message_callback_set) &&
           Resolve(library, "mosquitto_connect_async", f.connect_async) &&
           Resolve(library, "mosquitto_loop_start", f.loop_start) && Resolve(library, "mosquitto_loop_stop", f.loop_stop) &&
           Resolve(library, "mosquitto_disconnect", f.disconnect) && Resolve(library, "mosquitto_subscribe", f.subscribe) &&
           Resolve(library, "mosquitto_publish", f.publish);
}

}  // namespace

// The library is set up once for the whole program, before any client.
const MosquittoFunctions* LoadMosquitto(QString& error)
{
    static QLibrary library(QStringLiteral("mosquitto"), 1);
    static MosquittoFunctions functions{};
    static const bool loaded = library.load() && ResolveAll(library, functions) && functions.lib_init() == MOSQ_ERR_SUCCESS;
    if (!loaded)
        error = QStringLiteral("cannot load libmosquitto: %1").arg(library.errorString());
    return loaded ? &functions : nullptr;
}

// The "Networking.." family: the 17 network built-ins over the socket table, and the script side of
// the live-wallpaper link (stubs on this platform).
#pragma once

// Clears the 64 socket slots and registers the network built-ins in their order.
void Network_RegisterFunctions();
// Registers wallpaper_set_config and wallpaper_set_subscriptions, which print that the feature is
// not supported here.
void Wallpaper_RegisterFunctions();
// Registers the read-only built-in variables wallpaper_config and wallpaper_subscription_data; reading
// either prints that the feature is not supported here and yields no value.
void Wallpaper_RegisterVariables();

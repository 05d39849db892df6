// Destroying instances from scripts, layers and the rollback layer: the managed-object guard, the
// rollback deferral, and the destroy protocol with or without the Destroy event. An instance's
// Destroy and Clean Up events run at most once. Main thread.
#pragma once

#include <cstdint>

class Instance;
class QFLObject;

// Destroys one instance. A managed instance while the managed read-only guard is up raises "Unable
// to destroy managed object during draw or destroy event and before the rollback start event."
// (inside a try the destroy goes on). Dead and deactivated instances are left alone. Unless
// `immediate`, a managed instance in a rollback session only waits for a deferred destroy (its
// rollback frame and the Destroy-event choice kept). Otherwise with `runDestroyEvent` the destroy
// protocol (Destroy, Clean Up, dead); without it Clean Up alone, then dead.
void Instance_Destroy(Instance* instance, bool runDestroyEvent, bool immediate);
// Instance_Destroy on every instance the target yields (live ones; the walk includes no deactivated
// ones).
void Instance_DestroyTarget(QFLObject* self, QFLObject* other, int32_t target, bool runDestroyEvent, bool immediate);

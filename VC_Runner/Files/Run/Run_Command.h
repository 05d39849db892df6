// The engine-side cores of the instance built-ins that change an instance's lifecycle.
#pragma once

class QFLObject;

// The destroy protocol, once per instance: a non-instance raises "not an instance"; an instance
// whose destroy has started is left alone; otherwise destroy-started is set, the Destroy and Clean Up
// events run, then the dead flag, the dead-instance count and the list-dirty byte of the list that
// holds it (deactivated or active). The instance stays in the lists until the dead instances are
// removed.
void Command_InstanceDestroy(QFLObject* object);

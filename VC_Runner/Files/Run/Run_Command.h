// The engine-side cores of the instance and room built-ins: creating instances at a depth or on a
// layer (PreCreate, the create struct, the created flag, Create), destroying and changing them,
// destroying or changing every instance at a point, asking for a room change, running the game-end
// code and asking for a restart. Room requests only set the pending room code; the change happens
// after the frame.
#pragma once

#include <cstdint>

class Instance;
class QFLObject;

// A new instance of the object in the current room at (x, y) and the depth; null without a current
// room, and null after "Creating instance for non-existing object: <index>" for a missing object.
// With an owner the instance is marked as a sequence's; the create struct's values (and methods,
// rebound to the new instance) are its variables before Create runs.
Instance* Command_InstanceCreateDepth(int32_t objectIndex, int32_t depth, QFLObject* owner, QFLObject* createStruct,
                                      float x, float y);
// The same on the layer of that id; a missing layer prints "Specified layer does not exist\n".
Instance* Command_InstanceCreateLayer(int32_t objectIndex, int32_t layerId, QFLObject* owner,
                                      QFLObject* createStruct, float x, float y);
// The same on the layer of that name (case ignored); a missing layer raises "instance_create_layer
// :: specified layer \"<name>\" does not exist".
Instance* Command_InstanceCreateLayerByName(int32_t objectIndex, const char* layerName, QFLObject* owner,
                                            QFLObject* createStruct, float x, float y);
// Copies the struct's members into the instance's variables (nothing for null); a method bound to
// the struct is copied bound to the instance, and the struct's own method is rebound too.
void Command_ApplyCreateStruct(Instance* instance, QFLObject* createStruct);

// The destroy protocol, once per instance: a non-instance raises "not an instance"; an instance
// whose destroy has started is left alone; otherwise destroy-started is set, the Destroy and Clean Up
// events run, then the dead flag, the dead-instance count and the list-dirty byte of the list that
// holds it (deactivated or active). The instance stays in the lists until the dead instances are
// removed.
void Command_InstanceDestroy(QFLObject* object);
// instance_change: "Asking to change into non-existing object: <index>" for a missing object;
// nothing for the instance's own object; with events Destroy and Clean Up (unless its destroy has
// started), the change, PreCreate and Create.
void Command_InstanceChange(QFLObject* object, int32_t objectIndex, bool performEvents);
// Destroys (as the destroy protocol's last steps) / changes every active instance containing the
// point.
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(int32_t objectIndex, bool performEvents, float x, float y);

// Room requests. While the game ends (-100, -400) they print "Unable to change room when exiting
// the game\n" and keep the code. A missing room makes the code -400 and raises "Unexisting room
// number: <index>".
void Command_RoomGoto(int32_t room);
// "Moving to previous room before the first room." / "Moving to next room after the last room."
// at the ends of the room order; the code is -400 when the error returns inside a try.
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();
// Runs the game-end code list once per game, never from inside itself.
void Command_RunGameEndScripts();
// Whether the game-end code list runs now.
bool Command_GameEndRunning();
// Makes the list runnable again (a new game's data).
void Command_ResetGameEnd();
// The pending room code -200; "Game restarted" for the remote debugger.
void Command_GameRestart();

// Resets every list macro to nothing; the generator then defines the ones a pass needs.
#undef QF_GLOBAL
#undef QF_MEMBER
#undef QF_BUILTIN_VARIABLE
#undef QF_BUILTIN
#undef QF_BUILTIN_NAMED
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE
#define QF_GLOBAL(name)
#define QF_MEMBER(name)
#define QF_BUILTIN_VARIABLE(name)
#define QF_BUILTIN(name)
#define QF_BUILTIN_NAMED(id, text)
#define QF_SCRIPT(name)
#define QF_CONSTRUCTOR(name)
#define QF_METHOD(name, position, owner, file)
#define QF_EVENT(object, event, number)
#define QF_GLOBAL_SCRIPT(name)
#define QF_ROOM_CODE(room, event)

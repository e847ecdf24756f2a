// The X11 keeper's entry (platform/keeper_shared/entry.h): pelorin.scr
// execs it for a run of the saver on X11 outside xscreensaver.
#include "platform/keeper/keeper.h"

int main(int argc, char** argv) {
    return pelorin::keeper::keeper_main(argc, argv, "pelorin-keeper", pelorin::keeper::run_keeper);
}

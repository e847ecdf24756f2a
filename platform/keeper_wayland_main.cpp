// The Wayland keeper's entry (platform/keeper_shared/entry.h): pelorin.scr
// execs it for a run of the saver under a Wayland compositor.
#include "platform/keeper_wayland/keeper.h"

int main(int argc, char** argv) {
    return pelorin::keeper::keeper_main(argc, argv, "pelorin-keeper-wayland",
                                        pelorin::keeper_wayland::run_keeper);
}

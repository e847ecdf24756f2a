// The program's resources as the platform finds them.
#include "win16.h"

extern const RESSTRING SaverStringTable[];
extern const WORD SaverStringCount;
extern const RESICON SaverIcons[];
extern const WORD SaverIconCount;
extern const RESDIALOG* const SaverDialogTable;
extern const WORD SaverDialogCount;
extern const char ModuleDescription[];

// The counts and the dialog pointer are copied by value from other files, so they must be
// constants already set when this initialiser runs.
const RESOURCES ProgramResources = {SaverStringTable, SaverStringCount, SaverIcons,       SaverIconCount,
                                    SaverDialogTable, SaverDialogCount, ModuleDescription};

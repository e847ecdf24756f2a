// Dialog templates.
#include "res/scr.h"
#include "win16.h"

extern const RESDIALOG* const SaverDialogTable = nullptr;
extern const WORD SaverDialogCount = 0;

#pragma once

// The empty state moved to ui/common when the video canvas came to share it; this keeps the
// detail view's include working until that file is next edited.
#include "ui/common/empty_state.h"

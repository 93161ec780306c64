// Between the dialog models and whoever answers them.
#pragma once

#include "Snapshot.h"

namespace dialog::internal {

// The installed handler's answer, else the answer script's next line when it
// is meant for this dialog; Action::None() when neither answers.
Action AskHost(const Snapshot& snapshot);

}  // namespace dialog::internal

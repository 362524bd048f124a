// Where Kelvara keeps what should outlive one session of a person's work
// (the autosave): $XDG_STATE_HOME/kelvara, or ~/.local/state/kelvara when
// that is not set, as the XDG base directory rules ask. A relative path in
// either variable is ignored, as those rules also ask.
#pragma once

#include <filesystem>

// Throws std::runtime_error when neither XDG_STATE_HOME nor HOME is an
// absolute path. Creates nothing.
std::filesystem::path StateFolder();

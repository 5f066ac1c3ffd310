#pragma once

#include "core/AppSettings.h"
#include "support/Required.h"

namespace nolvea {

// One setting as a control binds it: how it is read, written, and told to have changed. Written
// whole or not at all (`{.get = &AppSettings::playSounds, .set = &AppSettings::setPlaySounds,
// .changed = &AppSettings::playSoundsChanged}`); `Arg` is the setter's parameter.
template <typename T, typename Arg = T> struct BoundSetting {
    Required<T (AppSettings::*)() const> get;
    Required<void (AppSettings::*)(Arg)> set;
    Required<void (AppSettings::*)()> changed;

    T read(const AppSettings& s) const { return (s.**get)(); }
    void write(AppSettings& s, Arg value) const { (s.**set)(value); }
};

} // namespace nolvea

/*
 * Plays the application's short cues from a fixed table of sound names and volumes that is checked
 * at compile time against the enum order. Each sound is loaded from the platform sound library on
 * first use and cached by name, and `forget` empties the cache so that the next play loads it
 * again. A play is skipped when the settings turn sounds off, when no library is installed, or
 * when the sound fails to load.
 */
#include "audio/Sounds.h"

#include "core/AppSettings.h"
#include "platform/Platform.h"
#include "platform/SoundLibrary.h"
#include "support/Required.h"

#include <QHash>

#include <memory>

namespace nolvea {

namespace {

using Cue = Sounds::Cue;

// Everything fixed about one cue; every field is written in each row.
struct CueRow {
    Required<Cue> cue;
    Required<const char*> sound; // its name in the sound library
    Required<float> volume;
};

// Indexed by Sounds::Cue.
constexpr CueRow kCues[] = {
    {.cue = Cue::start, .sound = "Tink", .volume = 0.25f},
    {.cue = Cue::stop, .sound = "Pop", .volume = 0.25f},
    {.cue = Cue::success, .sound = "Glass", .volume = 0.18f},
    {.cue = Cue::failure, .sound = "Basso", .volume = 0.30f},
    {.cue = Cue::cancel, .sound = "Bottle", .volume = 0.30f},
};

constexpr bool cuesFollowTheEnum() {
    for (int i = 0; i < int(std::size(kCues)); ++i)
        if (int(*kCues[i].cue) != i) return false;
    // The row count is fixed at five, so adding or removing a row without editing this check fails
    // the build.
    return std::size(kCues) == 5;
}
static_assert(cuesFollowTheEnum(), "one row per cue, in the order of Sounds::Cue");

const CueRow& cueRow(Cue cue) {
    // No range check: the static_assert above is what keeps every `Cue` value inside the table.
    return kCues[int(cue)];
}

// Loaded sounds by name; used on the main thread only.
QHash<QString, std::shared_ptr<SystemSound>>& cache() {
    // Never freed, so the cache outlives static destruction at exit.
    static auto* sounds = new QHash<QString, std::shared_ptr<SystemSound>>;
    return *sounds;
}

} // namespace

QString Sounds::soundName(Cue cue) {
    return QString::fromLatin1(*cueRow(cue).sound);
}

float Sounds::volume(Cue cue) {
    return cueRow(cue).volume;
}

void Sounds::play(Cue cue) {
    if (!AppSettings::shared().playSounds()) return;
    const QString name = soundName(cue);
    std::shared_ptr<SystemSound> sound = cache().value(name);
    if (!sound) {
        auto library = Platform::find<SoundLibrary>();
        if (!library) return;
        sound = library->load(name);
        if (!sound) return;
        cache().insert(name, sound);
    }
    // A cue that is already playing is stopped and started again instead of playing twice at once.
    if (sound->isPlaying()) sound->stop();
    sound->setVolume(volume(cue));
    // The volume is set on every play because the cached sound is shared by name.
    sound->play();
}

void Sounds::forget() {
    cache().clear();
}

} // namespace nolvea

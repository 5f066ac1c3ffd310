/*
 * Plays each of five named sounds through QtSoundLibrary at a quarter volume, waiting up to five
 * seconds for each to start and then to end; a name outside that set loads nothing.
 */
#include "platform/linux/QtSoundLibrary.h"

#include "support/Async.h"
#include "support/Missing.h"
#include "support/VirtualMicrophone.h"

#include <gtest/gtest.h>

using namespace nolvea;

// The five bundled sounds are short playable WAV files that the audio server plays.
TEST(QtSoundLibrary, BundledSoundsPlay) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    QtSoundLibrary library;
    for (const char* name : {"Tink", "Pop", "Glass", "Basso", "Bottle"}) {
        auto sound = library.load(QString::fromLatin1(name));
        ASSERT_TRUE(sound) << name;
        sound->setVolume(0.25f);
        sound->play();
        // Waiting for the start first keeps a sound that never plays from passing the next check,
        // which waits for playback to be over.
        EXPECT_TRUE(test::spinUntil([&] { return sound->isPlaying(); }, 5000)) << name;
        EXPECT_TRUE(test::spinUntil([&] { return !sound->isPlaying(); }, 5000)) << name;
    }
    EXPECT_FALSE(library.load(QStringLiteral("Sosumi")));
}

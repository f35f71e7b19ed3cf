#include <QApplication>
#include <gtest/gtest.h>

#include "platform/large_allocations.h"
#include "platform/process_end.h"
#include "platform/startup.h"
#include "support/scratch_settings.h"
#include "support/sound_recorder.h"

namespace {

int runTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does it before every run) needs no assets; decoding them all would
    // make the listing slow enough to time out on a busy machine.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // No test touches the player's own records or reaches for a sound card the machine lacks.
    const ScratchSettings scratch;
    installSilentSoundEffects();
    if (!Startup::prepareForTests())
        return 2;
    return RUN_ALL_TESTS();
}

}

// Test programs choose the offscreen platform themselves when none is set, so they run (and are
// listed by CTest) on a machine without a display.
int main(int argc, char** argv)
{
    // The game's process hands large blocks back to the system the same way, and ends the same way.
    keepLargeAllocationsMapped();
    endProcess(runTests(argc, argv));
}

// Reads the focused text once over the accessibility bus, as a hotkey press does, and prints
// what it found: the text, or "nada". Lets a test watch a reading that could end the process.
#include "platform/linux/AtspiAccessibilityReader.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    nolvea::AtspiAccessibilityReader reader;
    const auto found = reader.focusedText(0, std::chrono::milliseconds(500));
    std::printf("%s\n", found ? found->value.value_or(QString()).toUtf8().constData() : "nada");
    return 0;
}

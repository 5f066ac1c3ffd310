// Reads the focused text once over the accessibility bus, as a hotkey press does, and prints
// what it found: the text, or "nada". Lets a test watch a reading that could end the process.
#include "platform/linux/AtspiAccessibilityReader.h"
#include "support/Detached.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

QCoro::Task<> readOnce(nolvea::AtspiAccessibilityReader& reader) {
    const auto found = co_await reader.focusedText(0, std::chrono::milliseconds(500));
    std::printf("%s\n", found ? found->value.value_or(QString()).toUtf8().constData() : "nada");
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    nolvea::AtspiAccessibilityReader reader;
    QTimer::singleShot(0,
                       [&reader] { nolvea::detach(readOnce(reader), QStringLiteral("leitura")); });
    return app.exec();
}

/*
 * Runs one developer command chosen by its kind and reports on the console whether it passed.
 * `run` sends each kind to its own routine. The model, server and preview routines are awaited,
 * while the icon and background renderers run at once. Each renderer returns the names of the
 * files it could not write, and `reportUnwritten` turns that list into console errors, passing
 * only when the list is empty.
 */
#include "app/SelfTest.h"

#include "app/Console.h"
#include "app/DevFlags.h"
#include "support/Error.h"
#include "ui/brand/AppIconView.h"
#include "ui/preview/DMGBackground.h"
#include "ui/preview/PreviewRenderer.h"
#include "updates/Updater.h"

#include <QDir>
#include <QFileInfo>

namespace nolvea {

QCoro::Task<bool> SelfTest::run(DevCommand command, QStringList args) {
    using Kind = DevCommand::Kind;
    try {
        switch (command.kind) {
        case Kind::dictation:
            co_return co_await dictation(command.value);
        case Kind::agent: {
            // The agent runs first so that the follow-ups continue its conversation; `followUps`
            // is the left operand of `&&`, so it runs even when the first request failed, and both
            // must pass.
            const bool passed = co_await agent(command.value, command.selection);
            co_return co_await followUps(DevFlags::followUps(args)) && passed;
        }
        case Kind::mcp:
            // The follow-ups go to `mcp` so that they run while its test server is still attached.
            co_return co_await mcp(command.value, command.command, command.serverArgs,
                                   DevFlags::followUps(args));
        case Kind::tts:
            co_return co_await tts(command.value);
        case Kind::anthropicFormat:
            co_return anthropicFormat();
        case Kind::idle:
            co_return co_await idle();
        case Kind::renderIcon:
            co_return renderIcon(command.value);
        case Kind::renderDMGBackground:
            co_return renderDMGBackground(command.value);
        case Kind::renderPreviews:
            co_return co_await renderPreviews(command.value);
        case Kind::update:
            co_return co_await update(Updater::shared(), command.download);
        }
    } catch (const std::exception& e) {
        // A routine reports its own failures; anything that still escapes ends the mode here.
        Console::line(QString::fromUtf8("ERRO: ") + describe(e));
    }
    // Reached when an exception escaped, or when the kind matches none of the cases above; either
    // way the mode fails.
    co_return false;
}

namespace {

// Names every file a renderer could not write: whether all were written.
bool reportUnwritten(const QStringList& failed, const QString& folder) {
    // Example: {"a.png"} prints one error and returns false, while an empty list prints nothing
    // and passes.
    for (const QString& name : failed)
        Console::error(QString::fromUtf8("Não deu para gravar %1 em %2.").arg(name, folder));
    return failed.isEmpty();
}

} // namespace

bool SelfTest::renderIcon(const QString& folder) {
    return reportUnwritten(AppIconView::renderIconset(folder), folder);
}

bool SelfTest::renderDMGBackground(const QString& folder) {
    return reportUnwritten(DMGBackground::render(folder), folder);
}

QCoro::Task<bool> SelfTest::renderPreviews(QString folder) {
    const QStringList failed = co_await PreviewRenderer::render(folder);
    // The path as it was typed: a relative one stays relative.
    Console::line(QString::fromUtf8("Prévias salvas em ") + folder);
    // The folder line is printed even when some files failed, and the errors follow it.
    co_return reportUnwritten(failed, folder);
}

} // namespace nolvea

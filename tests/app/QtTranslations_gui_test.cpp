// Qt's own words, loaded as the program loads them at start: the buttons of the credentials
// file dialog and the menu of a text field speak Brazilian Portuguese.
#include "app/QtTranslations.h"
#include "platform/linux/DialogFilePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace nolvea;

namespace {

// What a button or a menu entry says, without its shortcut letter and key.
QString shown(QString text) {
    text.remove(u'&');
    return text.section(u'\t', 0, 0);
}

TEST(QtTranslations, TheFileDialogAndAFieldsMenuSpeakPortuguese) {
    ASSERT_TRUE(QtTranslations::install(*QCoreApplication::instance()))
        << "Qt's catalogue is missing (qt6-translations-l10n, scripts/setup)";

    // The dialog as the Google credentials are picked with it, read while it is open.
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible()) buttons << shown(b->text());
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    DialogFilePicker picker;
    EXPECT_EQ(
        picker.pickFile({.title = QStringLiteral("Escolha o arquivo de credenciais do Google"),
                         .message = QStringLiteral("O arquivo client_secret_….json"),
                         .suffixes = {QStringLiteral("json")}}),
        std::nullopt);
    EXPECT_TRUE(buttons.contains("Abrir")) << buttons.join(" | ").toStdString();
    EXPECT_TRUE(buttons.contains("Cancelar")) << buttons.join(" | ").toStdString();

    // The menu that every text field opens.
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << shown(a->text());
    for (const char* entry : {"Desfazer", "Copiar", "Colar", "Selecionar tudo"})
        EXPECT_TRUE(entries.contains(entry))
            << entry << " in " << entries.join(" | ").toStdString();
}

} // namespace

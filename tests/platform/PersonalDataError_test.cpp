// The words of the desktop's stores and of the phone's program, however long, reach the card,
// the log and the model as a few hundred characters inside the error's own sentence.
#include "platform/PersonalDataError.h"

#include "support/PeerText.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Kind = PersonalDataError::Kind;

TEST(PersonalDataError, AnotherProgramsHugeWordsAreCut) {
    const QString huge(1 << 20, u'ã');
    const struct {
        Kind kind;
        const char* ending; // what the sentence says after the words
    } cases[] = {
        {Kind::messageRefused, "…). Nenhuma mensagem foi enviada."},
        {Kind::storeFailed, "ã…"},
        {Kind::noNotificationService, "ã…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const PersonalDataError error(c.kind, huge);
        EXPECT_EQ(error.detail().size(), PeerText::kCharacters + 1);
        EXPECT_LT(error.message().size(), PeerText::kCharacters + 200);
        EXPECT_TRUE(error.message().endsWith(QString::fromUtf8(c.ending)))
            << error.message().right(60).toStdString();
    }
    EXPECT_EQ(PersonalDataError(Kind::readOnly, QStringLiteral("Trabalho")).detail(), "Trabalho");
}

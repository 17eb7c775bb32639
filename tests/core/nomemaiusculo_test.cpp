#include "nomemaiusculo.h"

#include <gtest/gtest.h>

namespace {

// The same text as QString::toUpper, ASCII or not; a name already in upper
// case comes back as the very same text.
TEST(NomeMaiusculo, GivesWhatToUpperGives)
{
    const QString casos[] = {
        QStringLiteral("PK_PedidoNota"), QStringLiteral("fk_empresa"), QStringLiteral("PK_ITEM"),
        QStringLiteral(""),              QStringLiteral("a1_b2$z"),    QStringLiteral("Ação"),
        QStringLiteral("straße"),        QStringLiteral("ÇÃO_x"),      QString(),
    };
    for (const QString& nome : casos)
        EXPECT_EQ(KxNomeMaiusculo(nome), nome.toUpper()) << nome.toStdString();
    const QString maiusculo = QStringLiteral("PK_ITEM") + QString::number(1);
    EXPECT_EQ(KxNomeMaiusculo(maiusculo).constData(), maiusculo.constData());
}

} // namespace

// The period frame offscreen: the server's day in both dates, a typed date
// given to its calendar on leaving, the empty mask left alone, a text that is
// no date refused when read.
#include "fraperiodo.h"

#include "kxconnection.h"
#include "kxedit.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QDateEdit>

#include <gtest/gtest.h>

namespace {

TEST(FraPeriodo, InicializaDataDigitadaMascaraVaziaEDataInvalida)
{
    TKxTestDatabase db;
    TfraPeriodo frame;
    frame.Inicializa();
    const QDate hoje = GetDefaultConnection()->DATE();
    EXPECT_EQ(frame.GetDataInicial(), hoje);
    EXPECT_EQ(frame.GetDataFinal(), hoje);
    EXPECT_EQ(frame.dtpDataInicial->date(), hoje);
    EXPECT_EQ(frame.dtpDataFinal->date(), hoje);

    frame.dataInicial->setText(QStringLiteral("01/02/2013"));
    frame.dataInicialExit();
    EXPECT_EQ(frame.dtpDataInicial->date(), QDate(2013, 2, 1));
    EXPECT_EQ(frame.GetDataInicial(), QDate(2013, 2, 1));

    frame.dtpDataFinal->setDate(QDate(2013, 3, 31));
    EXPECT_EQ(frame.dataFinal->text(), QStringLiteral("31/03/2013"));

    frame.dataFinal->setText(TfraPeriodo::MascaraVazia);
    EXPECT_NO_THROW(frame.dataFinalExit());
    EXPECT_EQ(frame.dtpDataFinal->date(), QDate(2013, 3, 31));
    EXPECT_THROW(frame.GetDataFinal(), EKxError);

    frame.dataInicial->setText(QStringLiteral("31/02/2013"));
    EXPECT_THROW(frame.dataInicialExit(), EKxError);
}

} // namespace

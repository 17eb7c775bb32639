// The look-up combo of a foreign key: a row chosen in its list is written to
// the field at once, so the control the focus goes to next, which may check
// that field as it takes the focus (the stock place asks for the company
// chosen just before), finds it filled.
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(LookupCombo, AChosenRowReachesTheFieldBeforeTheControlIsLeft)
{
    TKxClientDataSet empresas;
    empresas.FieldDefs() = {{QStringLiteral("PK_EMPRESAS"), ftInteger}, {QStringLiteral("NOME"), ftString, 30}};
    empresas.CreateDataSet();
    for (const auto& [chave, nome] : {std::pair{1, "MATRIZ"}, std::pair{2, "FILIAL"}}) {
        empresas.Append();
        empresas.FieldByName(QStringLiteral("PK_EMPRESAS"))->SetAsInteger(chave);
        empresas.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(nome));
        empresas.Post();
    }
    TKxDataSource lista;
    lista.SetDataSet(&empresas);

    TKxClientDataSet linhas;
    linhas.FieldDefs() = {{QStringLiteral("FK_EMPRESA"), ftInteger}};
    linhas.CreateDataSet();
    TKxDataSource fonte;
    fonte.SetDataSet(&linhas);

    TLabelDBLookupCmb combo;
    combo.KeyField = QStringLiteral("PK_EMPRESAS");
    combo.ListField = QStringLiteral("NOME");
    combo.SetListSource(&lista);
    combo.SetDataSource(&fonte);
    combo.SetDataField(QStringLiteral("FK_EMPRESA"));

    linhas.Append();
    TKxScriptedMessageSink caixas;
    combo.setCurrentIndex(1);
    emit combo.activated(1);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger(), 2);
    EXPECT_TRUE(caixas.Texts().isEmpty());

    // Another choice replaces it; the row stays in insertion.
    combo.setCurrentIndex(0);
    emit combo.activated(0);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger(), 1);
    EXPECT_EQ(linhas.State(), dsInsert);
}

} // namespace

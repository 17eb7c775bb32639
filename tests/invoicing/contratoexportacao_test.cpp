// The switching of the kinds of record exported to the outside order
// system: the kinds a new database lists, and the switch of every kind in
// one transaction.
#include "contratoexportacaohandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

class ContratoExportacaoTest : public ::testing::Test {
protected:
    QString Estados()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(), QStringLiteral("SELECT PK_CONTRATOEXPORTACAO, ATIVO FROM CONTRATOEXPORTACAO "
                                                   "ORDER BY PK_CONTRATOEXPORTACAO")))
            linhas << kxsql::Text(linha[0]) + QLatin1Char('=') + kxsql::Text(linha[1]).trimmed();
        return linhas.join(QLatin1Char(' '));
    }

    TKxTestDatabase m_db;
};

TEST_F(ContratoExportacaoTest, NewDatabaseListsTheSixKindsInactive)
{
    auto lista = TContratoExportacaoHandle::ListaContratos();
    QStringList linhas;
    for (lista->First(); !lista->Eof(); lista->Next())
        linhas << lista->FieldByName(QString::fromUtf8("Código"))->AsString() + QLatin1Char(' ') +
                      lista->FieldByName(QString::fromUtf8("Descrição"))->AsString().trimmed() + QLatin1Char(' ') +
                      lista->FieldByName(QStringLiteral("ATIVO"))->AsString();
    EXPECT_EQ(linhas.join(QLatin1Char('|')),
              QStringLiteral("20 NotaVenda 0|30 Clientes 0|40 MateriaPrima 0|50 Produto 0|60 Empresa 0|"
                             "70 TipoMateriaPrima 0"));
    EXPECT_FALSE(TContratoExportacaoHandle::TipoAtivo(30));
}

TEST_F(ContratoExportacaoTest, EveryKindIsSwitchedTogether)
{
    using E = TContratoExportacaoHandle::TEstado;
    TContratoExportacaoHandle::GravaContratos({E{20, true}, E{30, true}, E{40, false}, E{50, true}, E{60, false},
                                               E{70, true}});
    EXPECT_EQ(Estados(), QStringLiteral("20=1 30=1 40=0 50=1 60=0 70=1"));
    EXPECT_TRUE(TContratoExportacaoHandle::TipoAtivo(30));

    // All unticked at Finish: all inactive.
    QVector<E> nenhum;
    for (int tipo : {20, 30, 40, 50, 60, 70})
        nenhum << E{tipo, false};
    TContratoExportacaoHandle::GravaContratos(nenhum);
    EXPECT_EQ(Estados(), QStringLiteral("20=0 30=0 40=0 50=0 60=0 70=0"));
}

// The rows were written one statement each, so a failure half-way left some
// kinds switched and the others not.
TEST_F(ContratoExportacaoTest, FailureOnTheThirdUpdateLeavesEveryKindAsBefore)
{
    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET ATIVO = '1' WHERE PK_CONTRATOEXPORTACAO IN (20, 50)",
                  "CREATE EXCEPTION E_TESTE_EXPORTACAO 'falha forjada'",
                  "CREATE TRIGGER T_TESTE_EXPORTACAO FOR CONTRATOEXPORTACAO BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CONTRATOEXPORTACAO = 40) THEN EXCEPTION E_TESTE_EXPORTACAO; END"});
    const QString antes = Estados();
    using E = TContratoExportacaoHandle::TEstado;
    EXPECT_ANY_THROW(TContratoExportacaoHandle::GravaContratos(
        {E{20, false}, E{30, true}, E{40, true}, E{50, false}, E{60, true}, E{70, true}}));
    EXPECT_EQ(Estados(), antes);
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

} // namespace

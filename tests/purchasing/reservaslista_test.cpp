// The lists the requisition-reservation and request-release screens show:
// each item's open reservation (only the requisition's own), filled to what
// is still to serve or emptied; the requests still to release up to a date.
#include "rmhandle.h"
#include "schandle.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// The column of every row, as "n" with no trailing zeros.
QStringList Coluna(TKxDataSource* ds, const char* campo)
{
    QStringList valores;
    TKxClientDataSet* dados = ds->DataSet();
    // The loop walks from First to Eof and leaves the dataset at Eof. QString::number prints 4.0
    // as "4", so whole quantities compare as plain integers.
    for (dados->First(); !dados->Eof(); dados->Next())
        valores << QString::number(dados->FieldByName(QString::fromLatin1(campo))->AsFloat());
    return valores;
}

class ReservasListaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Requisition 900: item 9001 of 10 with 4 served and 6 reserved of
        // which 2 consumed (a sales-order reservation of the same number is
        // not its own); item 9002 of 5 with nothing reserved.
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, "
            "FK_LOCALESTOQUEORIGEM, EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) "
            "VALUES (900, 1, 2, 1, '2026-03-01', 'ANA', 1, '0', '0')",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, FK_RMITEMSTATUS, "
            "QUANTATENDIDA) VALUES (9001, 900, 'P1', 'UN', 10, 1, 4)",
            "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, FK_RMITEMSTATUS, "
            "QUANTATENDIDA) VALUES (9002, 900, 'P1', 'UN', 5, 1, 0)",
            "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
            "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 9001, 'P1', 1, 6, 2, 'RM')",
            "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
            "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (2, 9001, 'P1', 1, 50, 0, 'PV')",
        });
        RunTimeSession()->SetCompany(1);
    }

    TKxTestDatabase m_db;
    // The data sources are created with new and parented to this object, so Qt deletes them with
    // it. Members are destroyed in reverse order, so m_dono and its children go before m_db.
    QObject m_dono;
};

TEST_F(ReservasListaTest, ReservationsOpenAndAreFilledOrEmptied)
{
    auto* ds = new TKxDataSource(&m_dono);
    // The reservation list of requisition 900 is opened into ds. The list's dataset is reached
    // through ds->DataSet().
    TRMHandle::AbreReservas(900, ds);
    ASSERT_NE(ds->DataSet(), nullptr);
    auto* lista = dynamic_cast<TKxDataSet*>(ds->DataSet());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->parent(), &m_dono) << "the data source's owner frees the list";
    EXPECT_EQ(Coluna(ds, "PK_RMITEM"), QStringList({"9001", "9002"}));
    // Item 9001 shows its own reservation net of consumption: 6 - 2 = 4. The sales-order
    // reservation of 50 is left out. Item 9002 has no reservation and shows 0.
    EXPECT_EQ(Coluna(ds, "QTDRESERVA"), QStringList({"4", "0"}));

    // Filling sets each row to what is still to serve: 10 - 4 = 6 for item 9001 and 5 - 0 = 5 for
    // item 9002.
    TRMHandle::PreencheQtdReserva(true, ds);
    EXPECT_EQ(Coluna(ds, "QTDRESERVA"), QStringList({"6", "5"}));
    // Emptying sets every row's quantity to 0.
    TRMHandle::PreencheQtdReserva(false, ds);
    EXPECT_EQ(Coluna(ds, "QTDRESERVA"), QStringList({"0", "0"}));
}

TEST_F(ReservasListaTest, RequestsToReleaseAreTheCompanysOpenOrWaitingUpToTheDate)
{
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (901, 1, 5, '2026-03-01', 1)",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (902, 1, 5, '2026-03-02', 6)",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (903, 1, 5, '2026-03-01', 2)",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (904, 1, 5, '2026-03-09', 1)",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (905, 2, 5, '2026-03-01', 1)",
    });
    auto* ds = new TKxDataSource(&m_dono);
    // The cut-off date is 2026-03-05. 901 is open and 902 has status 6, both dated on or before
    // the cut-off. 903 has status 2, 904 is dated 03-09 and 905 belongs to company 2, so none of
    // them is listed.
    TScHandle::AbreSolicitacoesALiberar(1, ds, QDate(2026, 3, 5));
    ASSERT_NE(ds->DataSet(), nullptr);
    EXPECT_EQ(Coluna(ds, "PK_SC"), QStringList({"901", "902"}));
}

} // namespace

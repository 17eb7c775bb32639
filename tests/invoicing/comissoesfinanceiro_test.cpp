// Commissions due become one payable title per seller, in one transaction.
#include "comissoeshandle.h"
#include "faturamento.h"

#include "fintestes.h"
#include "kxdataset.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Sellers 200 (A: payment day 0), 201 (B: paid on issue, day 10) and 202 (C:
// paid on receipt, day 5); receivable titles 601 and 603 settled (situation
// 10), 602 still open.
class ComissoesFinanceiroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        InstalaFaturamento();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (202, 'VENDEDOR C', '1')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
            "DIAPAGAMENTOCOMISSAO) VALUES (20, 200, 4, '2', 0)",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
            "DIAPAGAMENTOCOMISSAO) VALUES (21, 201, 4, '2', 10)",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
            "DIAPAGAMENTOCOMISSAO) VALUES (22, 202, 4, '3', 5)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTVENCIMENTO, VALORPARCELA, "
            "FK_SITUACAO, DTLIQUIDACAO) VALUES (601, 1, 100, '1/1', '2027-03-10', 100, 10, '2027-03-10')",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTVENCIMENTO, VALORPARCELA, "
            "FK_SITUACAO) VALUES (602, 1, 100, '1/2', '2027-04-10', 100, 1)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTVENCIMENTO, VALORPARCELA, "
            "FK_SITUACAO, DTLIQUIDACAO) VALUES (603, 1, 100, '1/3', '2027-05-10', 100, 10, '2027-03-11')",
        });
    }

    void Comissao(int chave, int vendedor, const char* valor, int titulo = 0)
    {
        m_db.Execute({QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, REFERENCIA, DATACOBRANCA, "
                                     "DATAGERACAO, HORAGERACAO, VALORCOBRANCA, VALORBASECOMISSAO, VALORCOMISSAO, "
                                     "PARCELA, FK_EMPRESA) VALUES (%1, %2, 'NOTA 1', '2027-03-12', '2027-03-12', "
                                     "'10:00', 100, 100, %3, 1, 1)")
                          .arg(chave)
                          .arg(vendedor)
                          .arg(QString::fromLatin1(valor))});
        if (titulo > 0)
            m_db.Execute({QStringLiteral("INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) "
                                         "VALUES (%1, %1, %2)")
                              .arg(chave)
                              .arg(titulo)});
    }

    // Both lists as the wizard passes them: every commission without a payable
    // link, by seller; the receipt list gets the sellers paid on receipt.
    void Gera()
    {
        const QString base = QStringLiteral(
            "SELECT COM.* FROM COMISSAO COM INNER JOIN FATCLIFORVEND CFV ON CFV.FK_CLIFOR = COM.FK_VENDEDOR "
            "WHERE NOT EXISTS (SELECT 1 FROM COMISSAOLINKCPAG L WHERE L.FK_COMISSAO = COM.PK_COMISSAO) "
            "AND CFV.PAGTOCOMISSAO %1 ORDER BY COM.FK_VENDEDOR, COM.PK_COMISSAO");
        std::unique_ptr<TKxDataSet> emissao = TSqlComando{base.arg(QStringLiteral("<> '3'")), {}}.CriaQuery();
        std::unique_ptr<TKxDataSet> baixa = TSqlComando{base.arg(QStringLiteral("= '3'")), {}}.CriaQuery();
        emissao->Open();
        baixa->Open();
        TComissoesHandle handle(true);
        handle.SetDataFinalEmissao(QDate(2027, 3, 31));
        handle.SetDataFinalBaixa(QDate(2027, 3, 31));
        TKxTransacao tx;
        handle.GeraFinanceiro(emissao.get(), baixa.get());
        tx.Commit();
    }

    // "seller value document kind/origin/id description" of every payable, by seller.
    QStringList Titulos()
    {
        QStringList r;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(),
                 QStringLiteral("SELECT FK_CLIFOR || ' ' || CAST(CAST(VALORPARCELA AS NUMERIC(18,2)) AS VARCHAR(20)) "
                                "|| ' ' || TRIM(NUMDOCTO) || ' ' || FK_TIPODOC || '/' || FK_ORIGEMDOC || '/' || "
                                "FK_ORIGEMDOCID || ' ' || TRIM(DESCRICAO) FROM FINCPAG ORDER BY FK_CLIFOR"),
                 {}))
            r << linha[0].toString().trimmed();
        return r;
    }

    QString Coluna(const char* sql) { return fintestes::Coluna(m_db.Connection(), QString::fromLatin1(sql)); }

    TKxTestDatabase m_db;
};

} // namespace

TEST_F(ComissoesFinanceiroTest, UmTituloPorVendedorQueTemDiaDePagamento)
{
    Comissao(700, 200, "5");
    Comissao(701, 201, "10");
    Comissao(702, 201, "2.5");
    Comissao(710, 202, "3", 601);
    Comissao(711, 202, "4", 602);  // its title is still open
    Comissao(712, 202, "6", 603);
    Gera();
    EXPECT_EQ(Titulos(), (QStringList{QStringLiteral("201 12.50 COM_201_702 400/90/702 COMISSAO"),
                                      QStringLiteral("202 9.00 COM_202_712 400/90/712 COMISSAO")}));
    EXPECT_EQ(Coluna("SELECT LIST(FK_COMISSAO, ',') FROM (SELECT FK_COMISSAO FROM COMISSAOLINKCPAG "
                     "ORDER BY FK_COMISSAO)"),
              QStringLiteral("701,702,710,712"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM COMISSAOLINKCPAG L INNER JOIN FINCPAG P ON P.PK_CPAG = L.FK_CPAG "
                     "AND P.FK_CLIFOR = (SELECT FK_VENDEDOR FROM COMISSAO WHERE PK_COMISSAO = L.FK_COMISSAO)"),
              QStringLiteral("4"));
    // Without an appropriation in the preference, no apportionment row.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAPROPRATEIO"), QStringLiteral("0"));

    // A second run pays nothing twice.
    Gera();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("2"));
}

TEST_F(ComissoesFinanceiroTest, GrupoCujaUltimaComissaoJaEstaPagaNaoGeraTitulo)
{
    Comissao(701, 201, "10");
    Comissao(702, 201, "2.5");
    m_db.Execute({"INSERT INTO COMISSAOLINKCPAG (PK_COMISSAOLINKCPAG, FK_COMISSAO, FK_CPAG) VALUES (90, 702, 9000)"});
    // The list the caller passes still holds the paid commission.
    std::unique_ptr<TKxDataSet> lista =
        TSqlComando{QStringLiteral("SELECT * FROM COMISSAO ORDER BY FK_VENDEDOR, PK_COMISSAO"), {}}.CriaQuery();
    lista->Open();
    TComissoesHandle handle(true);
    TKxTransacao tx;
    handle.GeraFinanceiro(lista.get(), nullptr);
    tx.Commit();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("0"));
}

TEST_F(ComissoesFinanceiroTest, ApropriacaoDaPreferenciaGeraORateio)
{
    m_db.Execute({"INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (77, 'COM', 'COMISSOES')",
                  "UPDATE FATPREFERENCIA SET FK_APROPFINAN_CPAG = 77 WHERE PK_PREFERENCIA = "
                  "(SELECT FK_PREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1)"});
    Comissao(701, 201, "10");
    Gera();
    EXPECT_EQ(Coluna("SELECT FK_APROPFINAN || '/' || CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINCPAGAPROPRATEIO"),
              QStringLiteral("77/10.00"));
}

// A refused title of the second seller leaves no title of the first: the
// whole run rolls back.
TEST_F(ComissoesFinanceiroTest, ErroNoSegundoVendedorDesfazOPrimeiro)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (203, 'VENDEDOR D', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (204, 'VENDEDOR E', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
        "DIAPAGAMENTOCOMISSAO) VALUES (23, 203, 4, '2', 10)",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
        "DIAPAGAMENTOCOMISSAO) VALUES (24, 204, 4, '2', 10)",
    });
    Comissao(701, 201, "10");
    Comissao(720, 203, "-3");  // a title of a negative value is refused
    Comissao(730, 204, "7");
    const QString erro = fintestes::MensagemDe([this] { Gera(); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("-Erro na geração de lançamentos em Contas a Pagar: ")))
        << erro.toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("0"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM COMISSAOLINKCPAG"), QStringLiteral("0"));
}

TEST(ComissoesVencimento, DiaDePagamentoNoMesOuNoSeguinte)
{
    struct TCaso {
        int dia;
        QDate servidor;
        QDate finalMes;
        QDate esperado;
    };
    const std::vector<TCaso> casos = {
        {10, {2027, 3, 15}, {2027, 3, 31}, {2027, 4, 10}},
        {20, {2027, 3, 15}, {2027, 3, 31}, {2027, 3, 20}},
        {15, {2027, 3, 15}, {2027, 3, 31}, {2027, 3, 15}},
        {31, {2027, 7, 20}, {2027, 6, 30}, {2027, 7, 30}},
        {31, {2027, 7, 31}, {2027, 6, 30}, {2027, 8, 31}},
        // Restored in a month of 30 days: its last day.
        {31, {2027, 8, 31}, {2027, 9, 30}, {2027, 9, 30}},
        {31, {2027, 6, 30}, {2027, 7, 31}, {2027, 6, 30}},
        {10, {2027, 12, 20}, {2027, 12, 31}, {2028, 1, 10}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 em %2").arg(caso.dia).arg(caso.servidor.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(TComissoesHandle::CalculaVencimento(caso.dia, 2, caso.servidor, caso.finalMes, QDate()),
                  caso.esperado);
        EXPECT_EQ(TComissoesHandle::CalculaVencimento(caso.dia, 3, caso.servidor, QDate(), caso.finalMes),
                  caso.esperado);
    }
}

// The wizard that pays commissions through payable titles, offscreen: the
// lists of the filter and seller range, one title per seller on "Finalizar",
// nothing paid twice, and a refused title undoing the whole run.
#include "faturamento.h"
#include "frmgerarfinanceirocomissoes.h"

#include "dcmetamanager.h"
#include "fintestes.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gerarfinanceirocomissoes_test {

// Seller 201 is paid on the note's issue (day 10), 202 on the title's receipt
// (day 5). Note 900 of company 1 has item 910; commissions 701 and 702 of
// 201 come from that item, 710 of 202 from title 601, settled in March 2027,
// and 711 of 202 from title 602, settled in April.
class GerarFinanceiroComissoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        fintestes::SessaoPadrao();
        InstalaFaturamento();
        m_db.Execute({
            "UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '0'",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (201, 'VENDEDOR B', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (202, 'VENDEDOR C', '1', 'A')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
            "DIAPAGAMENTOCOMISSAO) VALUES (21, 201, 4, '2', 10)",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, "
            "DIAPAGAMENTOCOMISSAO) VALUES (22, 202, 4, '3', 5)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
            "VALUES (900, 1, 100, '900', '1')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, QUANTIDADE, VLRUNITARIO, TOTALLIQUIDO) "
            "VALUES (910, 900, 1, 100, 100)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTVENCIMENTO, VALORPARCELA, "
            "FK_SITUACAO, DTLIQUIDACAO) VALUES (601, 1, 100, '900/1', '2027-03-10', 100, 10, '2027-03-10')",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTVENCIMENTO, VALORPARCELA, "
            "FK_SITUACAO, DTLIQUIDACAO) VALUES (602, 1, 100, '900/2', '2027-04-10', 100, 10, '2027-04-10')",
        });
        Comissao(701, 201, "10");
        Comissao(702, 201, "2.5");
        Comissao(710, 202, "3", 601);
        Comissao(711, 202, "4", 602);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        Abre();
    }
    void TearDown() override
    {
        tela->hide();
        tela.reset();
    }

    // Commission of the item, or of the title when one is given.
    void Comissao(int chave, int vendedor, const char* valor, int titulo = 0)
    {
        m_db.Execute({QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, REFERENCIA, DATACOBRANCA, "
                                     "DATAGERACAO, HORAGERACAO, VALORCOBRANCA, VALORBASECOMISSAO, VALORCOMISSAO, "
                                     "PARCELA, FK_EMPRESA) VALUES (%1, %2, 'NF: 900', '2027-03-12', '2027-03-12', "
                                     "'10:00', 100, 100, %3, 1, 1)")
                          .arg(chave)
                          .arg(vendedor)
                          .arg(QString::fromLatin1(valor))});
        if (titulo > 0)
            m_db.Execute({QStringLiteral("INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) "
                                         "VALUES (%1, %1, %2)")
                              .arg(chave)
                              .arg(titulo)});
        else
            m_db.Execute({QStringLiteral("INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, "
                                         "FK_ITEMPEDIDONOTA) VALUES (%1, %1, 910)")
                              .arg(chave)});
    }

    void Abre()
    {
        tela = std::make_unique<TfrmGerarFinanceiroComissoes>();
        tela->CreateForm();
        tela->show();
        for (QDateEdit* data : {tela->dtEmissaoInicial, tela->dtBaixaInicial})
            data->setDate(QDate(2027, 3, 1));
        for (QDateEdit* data : {tela->dtEmissaoFinal, tela->dtBaixaFinal})
            data->setDate(QDate(2027, 3, 31));
    }

    void Vendedores(qint64 inicial, qint64 final)
    {
        TKxField* campoInicial = tela->lcVendedorInicial->GetField();
        TKxField* campoFinal = tela->lcVendedorFinal->GetField();
        ASSERT_NE(campoInicial, nullptr);
        ASSERT_NE(campoFinal, nullptr);
        TKxClientDataSet* filtros = campoInicial->DataSet();
        if (filtros->State() != dsEdit && filtros->State() != dsInsert)
            filtros->Edit();
        for (auto [campo, valor] : {std::pair{campoInicial, inicial}, std::pair{campoFinal, final}}) {
            if (valor)
                campo->SetAsLargeInt(valor);
            else
                campo->Clear();
        }
    }

    static QStringList Chaves(TKxDataSet* lista)
    {
        QStringList chaves;
        if (!lista)
            return chaves;
        for (lista->First(); !lista->Eof(); lista->Next())
            chaves << lista->FieldByName(QStringLiteral("PK_COMISSAO"))->AsString();
        return chaves;
    }

    QString Coluna(const char* sql) { return fintestes::Coluna(m_db.Connection(), QString::fromLatin1(sql)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TfrmGerarFinanceiroComissoes> tela;
};

}  // namespace gerarfinanceirocomissoes_test

using gerarfinanceirocomissoes_test::GerarFinanceiroComissoesTest;

// The second page lists the commissions due of the range: paid on issue by
// the note's company and collection date, paid on receipt by the title's
// settlement; a first seller alone lists nobody.
TEST_F(GerarFinanceiroComissoesTest, ListasDaFaixaDeVendedores)
{
    struct TCaso {
        qint64 inicial;
        qint64 final;
        QStringList emissao;
        QStringList baixa;
    };
    const std::vector<TCaso> casos = {
        {0, 0, {"701", "702"}, {"710"}},
        {201, 202, {"701", "702"}, {"710"}},
        {202, 202, {}, {"710"}},
        {201, 0, {}, {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(caso.inicial).arg(caso.final).toStdString());
        Vendedores(caso.inicial, caso.final);
        tela->CarregaComissoes();
        EXPECT_EQ(Chaves(tela->ListaEmissao()), caso.emissao);
        EXPECT_EQ(Chaves(tela->ListaBaixa()), caso.baixa);
    }

    TKxScriptedMessageSink mensagens;
    Vendedores(202, 201);
    EXPECT_FALSE(tela->ValidaVendedorFinal());
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Vendedor final menor que vendedor inicial")});
}

// "Finalizar" pays each seller with one title and closes; the commissions it
// paid are not listed again.
TEST_F(GerarFinanceiroComissoesTest, FinalizarGeraUmTituloPorVendedor)
{
    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsComissoes);
    EXPECT_EQ(Chaves(tela->ListaEmissao()), (QStringList{"701", "702"}));
    TKxScriptedMessageSink mensagens;
    tela->btnFinish->click();
    EXPECT_TRUE(mensagens.Texts().isEmpty()) << mensagens.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Coluna("SELECT LIST(T, ';') FROM (SELECT FK_CLIFOR || ' ' || TRIM(NUMDOCTO) || ' ' || "
                     "CAST(VALORPARCELA AS NUMERIC(18,2)) AS T FROM FINCPAG ORDER BY FK_CLIFOR)"),
              QStringLiteral("201 COM_201_702 12.50;202 COM_202_710 3.00"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM COMISSAOLINKCPAG"), QStringLiteral("3"));
    EXPECT_FALSE(tela->isVisible());

    tela.reset();
    Abre();
    tela->CarregaComissoes();
    EXPECT_TRUE(Chaves(tela->ListaEmissao()).isEmpty());
    EXPECT_TRUE(Chaves(tela->ListaBaixa()).isEmpty());
}

// A title the payables refuse shows the error, leaves no title nor link of
// the seller paid before it, and keeps the wizard open on its lists.
TEST_F(GerarFinanceiroComissoesTest, TituloRecusadoDesfazTudoEMantemOAssistente)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_CPAG 'titulo recusado'",
                  "CREATE TRIGGER T_TESTE_CPAG FOR FINCPAG BEFORE INSERT AS "
                  "BEGIN IF (NEW.FK_CLIFOR = 202) THEN EXCEPTION E_TESTE_CPAG; END"});
    tela->Navega(2);
    TKxScriptedMessageSink mensagens;
    tela->btnFinish->click();
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.contains(QStringLiteral("titulo recusado")))
        << mensagens.Last().Text.toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), QStringLiteral("0"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM COMISSAOLINKCPAG"), QStringLiteral("0"));
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsComissoes);
    EXPECT_EQ(Chaves(tela->ListaEmissao()), (QStringList{"701", "702"}));
}

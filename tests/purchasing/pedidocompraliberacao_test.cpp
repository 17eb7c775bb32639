// The batch release of purchase orders: the supplier and order lists, the
// chosen suppliers, and the run that releases order by order, stops at the
// first refusal keeping what it released, and judges the limit again on the
// total each order holds when it is released.
#include "pedidocompraliberacaohandle.h"

#include "compras.h"
#include "pedidoentradafacade.h"

#include "calculoimpostositem.h"
#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Suppliers 100 and 200; user 10. Orders of company 1 waiting for release:
// 50 (supplier 100, 90,00, today), 51 (supplier 200, 100,00, today), 52
// (supplier 100, 80,00, in ten days); order 53 of company 2.
class PedidoCompraLiberacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (100, 'ALFA', 'ALFA', '1', 'J', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (200, 'BETA', 'BETA', '1', 'J', 'A')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA ALFA', 'RJ')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (2001, 200, 1, '1', '1', 'RUA BETA', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', FK_INDICE = 1",
        });
        Pedido(50, 1, 100, "90", 0);
        Pedido(51, 1, 200, "100", 0);
        Pedido(52, 1, 100, "80", 10);
        Pedido(53, 2, 100, "10", 0);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 10;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
    }

    void TearDown() override
    {
        FreeCheckAcess();
        TCalculoImpostosItem::InstalaFabrica(m_fabrica);
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    void Pedido(int chave, int empresa, int fornecedor, const char* total, int dias)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, "
                           "NUMERO, TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, "
                           "FK_ENDCOMERCIAL) "
                           "VALUES (%1, %2, %3, 1, 1, '0000%1', '1', CURRENT_DATE + %4, %5, '1', '1', %6)")
                .arg(chave)
                .arg(empresa)
                .arg(fornecedor)
                .arg(dias)
                .arg(QString::fromLatin1(total))
                .arg(fornecedor == 100 ? 1001 : 2001),
            QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (%1, '1')").arg(chave),
            QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, "
                           "FK_COMPRADOR) VALUES (%1, 1, CURRENT_DATE + 30, 3)")
                .arg(chave),
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(chave * 10),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, "
                           "FK_MACRO, FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO, "
                           "DESCRICAORED, FK_OPERFISICA, STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
                           "VALUES (%1, %2, 'P1', 1, 'M1', 'UN', 1, 10, 10, 1, 'PARAFUSO', 'PARAF', 1, 'C', '0', %1)")
                .arg(chave * 10)
                .arg(chave),
            QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (%1, 0)").arg(chave * 10),
            QStringLiteral("INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(chave * 10),
        });
    }

    // Limit type 15 in use, user 10 up to the value.
    void Limite(int final)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, "
                                     "FK_ALCADATIPO) VALUES (15, 'NIVEL', 'NIVEL', 0, %1, 15)")
                          .arg(final),
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (15, 15, 10)",
                      "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (15, 15)"});
        FreeCheckAlcada();
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    static QStringList Coluna(TKxDataSet* dados, const char* campo)
    {
        QStringList valores;
        for (dados->First(); !dados->Eof(); dados->Next())
            valores << dados->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
        return valores;
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(PedidoCompraLiberacaoTest, SuppliersUpToTheDateOrdersOfChosenSuppliersWhateverTheirDate)
{
    TPedidoCompraLiberacaoHandle handle;
    handle.Empresa = 1;
    handle.SetDataProcessamento(GetDefaultConnection()->DATE());
    handle.CarregaFornecedores();
    EXPECT_EQ(Coluna(handle.QryFornecedores(), "pk_cliFor"), QStringList({"100", "200"}));

    handle.TodosFornecedores = false;
    EXPECT_THROW(handle.CarregaPedidos(), EKxError);
    try {
        handle.CarregaPedidos();
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), TPedidoCompraLiberacaoHandle::MsgFornecedorNaoInformado);
    }
    handle.MarcaFornecedor(100, true);
    handle.MarcaFornecedor(100, true);
    handle.MarcaFornecedor(300, false);
    EXPECT_EQ(handle.Fornecedores(), QStringList({"100"}));
    handle.CarregaPedidos();
    EXPECT_EQ(Coluna(handle.QryPedidos(), "pk_pedidoNota"), QStringList({"50", "52"})) << "the later order too";

    handle.TodosFornecedores = true;
    handle.CarregaPedidos();
    EXPECT_EQ(Coluna(handle.QryPedidos(), "pk_pedidoNota"), QStringList({"50", "51", "52"}));
}

TEST_F(PedidoCompraLiberacaoTest, RunStopsAtTheFirstRefusalKeepingWhatItReleased)
{
    struct Caso {
        const char* Nome;
        int Limite;            // 0: limits not in use
        const char* Mudanca;   // made by another workstation after the list was read
        const char* Status;    // of 50, 51, 52 afterwards
        bool Recusa;
    };
    const Caso casos[] = {
        {"limits not in use", 0, "", "3 3 3", false},
        {"another workstation cancelled 51", 0, "UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 7 WHERE PK_PEDIDONOTA = 51",
         "3 7 1", true},
        {"within the limit, exactly", 100, "", "3 3 3", false},
        {"51 grew beyond the limit", 100, "UPDATE PEDIDONOTA SET TOTALGERAL = 100.01 WHERE PK_PEDIDONOTA = 51", "3 1 1",
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM WFALCADACOOPERADOR", "DELETE FROM WFALCADAUSO", "DELETE FROM WFALCADA",
                      "DELETE FROM LOGTABLE", "UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 1",
                      "UPDATE PEDIDONOTA SET TOTALGERAL = 100 WHERE PK_PEDIDONOTA = 51"});
        FreeCheckAlcada();
        if (caso.Limite > 0)
            Limite(caso.Limite);
        TPedidoCompraLiberacaoHandle handle;
        handle.Empresa = 1;
        handle.CarregaPedidos();
        if (*caso.Mudanca)
            m_db.Execute({QString::fromLatin1(caso.Mudanca)});
        int passos = 0;
        bool recusou = false;
        QString mensagem;
        try {
            handle.LiberaMarcados({50, 51, 52}, [&] { ++passos; });
        } catch (const EKxError& erro) {
            recusou = true;
            mensagem = erro.Message();
        }
        EXPECT_EQ(recusou, caso.Recusa) << mensagem.toStdString();
        EXPECT_EQ(Texto("SELECT LIST(FK_PEDIDOENTRADASTATUS, ' ') FROM (SELECT FK_PEDIDOENTRADASTATUS FROM "
                        "PEDIDOENTRADA WHERE PK_PEDIDONOTA IN (50, 51, 52) ORDER BY PK_PEDIDONOTA)"),
                  caso.Status);
        // The list is read again: only what still waits.
        EXPECT_EQ(handle.QryPedidos()->RecordCount(), QString::fromLatin1(caso.Status).count(QLatin1Char('1')) +
                                                            QString::fromLatin1(caso.Status).count(QLatin1Char('2')));
    }
}

} // namespace

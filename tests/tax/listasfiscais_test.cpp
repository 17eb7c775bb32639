// The list files of the tax situations and the CFOPs: a table written to a
// data packet reads back column for column into another database, and a load
// stores every row of the file or none of them.
#include "escolhaarquivo.h"
#include "fatsittributariadao.h"
#include "fatsittributariafacade.h"
#include "fatsittributariahandle.h"
#include "naturezaoperacaodao.h"
#include "naturezaoperacaofacade.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

int Conta(const QString& tabela)
{
    return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
}

// The file dialogs answer the given name (empty: cancelled) and record what was asked.
class DialogoRoteirizado {
public:
    explicit DialogoRoteirizado(QString resposta)
        : m_resposta(std::move(resposta))
    {
        m_anterior = TEscolhaArquivo::Instala([this](bool salvar, const QString& titulo, const QString& nome) {
            Pedidos << QStringLiteral("%1|%2|%3").arg(salvar ? QStringLiteral("salvar") : QStringLiteral("abrir"),
                                                      titulo, nome);
            return m_resposta;
        });
    }
    ~DialogoRoteirizado() { TEscolhaArquivo::Instala(m_anterior); }
    QStringList Pedidos;

private:
    QString m_resposta;
    TEscolhaArquivo::TDialogo m_anterior;
};

// The wait box as the headless side shows it.
class AguardeGravado {
public:
    AguardeGravado()
    {
        m_anterior = KxSetWaitSink({[this](const QString& texto, int max) { Mostrados << texto + QLatin1Char('/') +
                                                                                               QString::number(max);
                                        ++Abertos; },
                                    [this] { ++Passos; }, [this] { --Abertos; }});
    }
    ~AguardeGravado() { KxSetWaitSink(m_anterior); }
    QStringList Mostrados;
    int Abertos = 0;
    int Passos = 0;

private:
    TKxWaitSink m_anterior;
};

class ListasFiscaisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/listasfiscais-") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
        m_db.Execute({
            // Only these three situations, in place of the official ones the database comes with.
            "DELETE FROM FATSITTRIBUTARIA",
            "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, CALCIPI, OUTROSICMS, ICMSSTRET, "
            "MOTIVODESICMS) VALUES ('000', 'TRIBUTADA INTEGRALMENTE', '1', '1', '0', '0', 0)",
            "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, ICMSSTRET, MOTIVODESICMS) "
            "VALUES ('060', 'ICMS COBRADO ANTERIORMENTE', '0', '1', 0)",
            "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, ICMSDIFERIDO, MOTIVODESICMS) "
            "VALUES ('140', 'ISENTA', '0', '1', 7)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, DESCRICAODETALHADA, SERVICO, COMPOEFAT, APROVEITADBCR) "
            "VALUES ('5102', 'VENDA', 'VENDA DE MERCADORIA ADQUIRIDA\r\nDE TERCEIROS', '0', '1', '0')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('5933', 'SERVICO', '1')",
        });
    }

    QString Arquivo(const QString& nome) const { return m_pasta + QLatin1Char('/') + nome; }

    // The whole table through the facade's save, into `arquivo`.
    void SalvaSituacoes(const QString& arquivo)
    {
        DialogoRoteirizado dialogo(arquivo);
        TKxScriptedMessageSink mensagens;
        TFatSitTributariaFacade::SalvarArquivo();
        ASSERT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O Arquivo ") + arquivo +
                                                 QStringLiteral(" com a lista situações tributárias foi salvo "
                                                                "corretamente!")});
        EXPECT_EQ(dialogo.Pedidos, QStringList{QStringLiteral("salvar||FatSitTribut.fst")});
    }

    // The screen's one-row set, as the tax-situation screen hands it over.
    TKxDataSet* Situacao()
    {
        if (!m_situacao)
        {
            m_situacao.reset(TKxDataSet::CreateQuery(TFatSitTributariaDAO::GetSelectPorChave()));
            m_situacao->Name = QStringLiteral("qFatSitTributaria");
        }
        return m_situacao.get();
    }

    TKxTestDatabase m_db;
    QString m_pasta;
    std::unique_ptr<TKxDataSet> m_situacao;
};

TEST_F(ListasFiscaisTest, ThreeTaxSituationsReadBackIntoAnEmptyTable)
{
    const QString arquivo = Arquivo(QStringLiteral("FatSitTribut.fst"));
    SalvaSituacoes(arquivo);
    m_db.Execute({"DELETE FROM FATSITTRIBUTARIA"});

    DialogoRoteirizado dialogo(arquivo);
    TKxScriptedMessageSink mensagens;
    AguardeGravado aguarde;
    TFatSitTributariaFacade::CarregarArquivo(Situacao());
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O Arquivo ") + arquivo +
                                             QStringLiteral(" com a lista de situações tributárias foi carregado "
                                                            "corretamente!")});
    EXPECT_EQ(dialogo.Pedidos, QStringList{QStringLiteral("abrir|Abrir Arquivo de Lista de Situações "
                                                          "Tributárias|FatSitTribut.fst")});
    EXPECT_EQ(aguarde.Mostrados, QStringList{QStringLiteral("Aguarde: Carregando dados do arquivo/3")});
    EXPECT_EQ(aguarde.Passos, 3);
    EXPECT_EQ(aguarde.Abertos, 0);

    // Every row with its own code and its flags.
    EXPECT_EQ(Conta(QStringLiteral("FATSITTRIBUTARIA")), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CALCICMS || CALCIPI || ICMSSTRET || ICMSDIFERIDO || MOTIVODESICMS "
                                   "FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '000'"))
                  .toString(),
              QStringLiteral("11000"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO || '|' || ICMSDIFERIDO || '|' || MOTIVODESICMS "
                                   "FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '140'"))
                  .toString(),
              QStringLiteral("ISENTA|1|7"));
    // The screen's set is left closed and back on its one-row statement.
    EXPECT_FALSE(Situacao()->Active());
    EXPECT_EQ(Situacao()->CommandText(), TFatSitTributariaDAO::GetSelectPorChave());
}

TEST_F(ListasFiscaisTest, ALoadThatMeetsStoredCodesStoresNothing)
{
    const QString arquivo = Arquivo(QStringLiteral("repetidas.fst"));
    SalvaSituacoes(arquivo);
    // "140" is new to the table; "000" and "060" are there already.
    m_db.Execute({"DELETE FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '140'",
                  "UPDATE FATSITTRIBUTARIA SET DESCRICAO = 'COMO ESTAVA' WHERE PK_SITTRIBUTARIA = '000'"});

    DialogoRoteirizado dialogo(arquivo);
    TKxScriptedMessageSink mensagens;
    AguardeGravado aguarde;
    try {
        TFatSitTributariaFacade::CarregarArquivo(Situacao());
        FAIL() << "loaded over the stored codes";
    } catch (const EKxError& erro) {
        // The repeated code is told in the apply's own form.
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("Query: qFatSitTributaria | Erro: ")))
            << erro.Message().toStdString();
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("'000'"))) << erro.Message().toStdString();
    }
    EXPECT_EQ(mensagens.Count(), 0);
    EXPECT_EQ(aguarde.Abertos, 0);
    EXPECT_EQ(Conta(QStringLiteral("FATSITTRIBUTARIA")), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '140'")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '000'")).toString(),
              QStringLiteral("COMO ESTAVA"));
    // The screen still opens one code after the failure.
    EXPECT_FALSE(Situacao()->Active());
    EXPECT_EQ(Situacao()->CommandText(), TFatSitTributariaDAO::GetSelectPorChave());
    Situacao()->SetParamByName(QStringLiteral("PK_SITTRIBUTARIA"), QStringLiteral("060"));
    Situacao()->Open();
    EXPECT_EQ(Situacao()->RecordCount(), 1);
}

TEST_F(ListasFiscaisTest, AFileThatFailsPartWayLeavesTheTableAsItWas)
{
    // The second row's reason is no number: the rows before it must not be kept.
    const QString arquivo = Arquivo(QStringLiteral("quebrada.fst"));
    QFile file(arquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
               "<FIELD attrname=\"PK_SITTRIBUTARIA\" fieldtype=\"string\" WIDTH=\"3\"/>"
               "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"60\"/>"
               "<FIELD attrname=\"MOTIVODESICMS\" fieldtype=\"string\" WIDTH=\"5\"/>"
               "</FIELDS><PARAMS/></METADATA><ROWDATA>"
               "<ROW PK_SITTRIBUTARIA=\"201\" DESCRICAO=\"PRIMEIRA\" MOTIVODESICMS=\"0\"/>"
               "<ROW PK_SITTRIBUTARIA=\"202\" DESCRICAO=\"SEGUNDA\" MOTIVODESICMS=\"XYZ\"/>"
               "</ROWDATA></DATAPACKET>");
    file.close();

    AguardeGravado aguarde;
    std::unique_ptr<TKxDataSet> todos(TKxDataSet::CreateQuery(TFatSitTributariaDAO::GetSelectTodos()));
    todos->Open();
    EXPECT_THROW(TFatSitTributariaHandle::CarregaArquivo(todos.get(), arquivo), EKxError);
    EXPECT_EQ(aguarde.Abertos, 0);
    EXPECT_EQ(todos->ChangeCount(), 0);
    EXPECT_EQ(Conta(QStringLiteral("FATSITTRIBUTARIA")), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = '201'")).toInt(), 0);
}

TEST_F(ListasFiscaisTest, ACancelledDialogChangesNothing)
{
    DialogoRoteirizado dialogo{QString()};
    TKxScriptedMessageSink mensagens;
    TFatSitTributariaFacade::SalvarArquivo();
    TNaturezaOperacaoFacade::SalvarArquivo();
    Situacao()->SetParamByName(QStringLiteral("PK_SITTRIBUTARIA"), QStringLiteral("000"));
    Situacao()->Open();
    TFatSitTributariaFacade::CarregarArquivo(Situacao());
    EXPECT_EQ(dialogo.Pedidos.size(), 3);
    EXPECT_EQ(mensagens.Count(), 0);
    // The screen's record stays open as it was.
    EXPECT_TRUE(Situacao()->Active());
    EXPECT_EQ(Situacao()->RecordCount(), 1);
    EXPECT_TRUE(QDir(m_pasta).entryList(QDir::Files).filter(QStringLiteral(".nop")).isEmpty());
}

TEST_F(ListasFiscaisTest, TheCfopListReadsBackItsLongDescriptionsAndFlags)
{
    // The list of the two codes made here, without the official table a new
    // database ships.
    m_db.Execute({"DELETE FROM FATCFOP WHERE PK_CFOP NOT IN ('5102', '5933')"});
    const QString arquivo = Arquivo(QStringLiteral("NaturezaOperacao.nop"));
    {
        DialogoRoteirizado dialogo(arquivo);
        TKxScriptedMessageSink mensagens;
        TNaturezaOperacaoFacade::SalvarArquivo();
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O Arquivo ") + arquivo +
                                                 QStringLiteral(" com a lista de CFOPs foi salvo corretamente!")});
        EXPECT_EQ(dialogo.Pedidos, QStringList{QStringLiteral("salvar||NaturezaOperacao.nop")});
    }
    m_db.Execute({"DELETE FROM FATCFOP"});
    std::unique_ptr<TKxDataSet> cfop(TKxDataSet::CreateQuery(TNaturezaOperacaoDAO::GetSelectPorChave()));
    {
        DialogoRoteirizado dialogo(arquivo);
        TKxScriptedMessageSink mensagens;
        TNaturezaOperacaoFacade::CarregarArquivo(cfop.get());
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O Arquivo ") + arquivo +
                                                 QStringLiteral(" com a lista de CFOPs foi carregado corretamente!")});
    }
    EXPECT_EQ(Conta(QStringLiteral("FATCFOP")), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAODETALHADA FROM FATCFOP WHERE PK_CFOP = '5102'")).toString(),
              QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA\r\nDE TERCEIROS"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COMPOEFAT || APROVEITADBCR || SERVICO FROM FATCFOP WHERE PK_CFOP = '5102'"))
                  .toString(),
              QStringLiteral("100"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SERVICO FROM FATCFOP WHERE PK_CFOP = '5933'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(cfop->CommandText(), TNaturezaOperacaoDAO::GetSelectPorChave());

    // Loaded again over the same codes: refused whole.
    m_db.Execute({"DELETE FROM FATCFOP WHERE PK_CFOP = '5933'"});
    DialogoRoteirizado dialogo(arquivo);
    EXPECT_THROW(TNaturezaOperacaoFacade::CarregarArquivo(cfop.get()), EKxError);
    EXPECT_EQ(Conta(QStringLiteral("FATCFOP")), 1);
}

}  // namespace

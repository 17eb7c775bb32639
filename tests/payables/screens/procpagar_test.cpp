// The payables wizards' title list over a small fixture: the period kinds and
// their order, the value range, supplier and account filters, a document
// number typed with a quote, and the tick-all buttons' selection events.
#include "../cpag_fixture.h"
#include "procemissaochequecopia.h"
#include "procpagar.h"

#include "kxdbgrid.h"
#include "kxprintertext.h"
#include "printcheque.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace cpagtest;

class ProcPagarTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (201, 'OUTRO FORNECEDOR', "
                      "'0', '1')",
                      "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES "
                      "(2, 1, '999-9', 'BANCO')"});
        // Due dates in March; payment forecasts in reverse order to the due dates.
        Novo(1, "A-1", "100.00", QDate(2026, 3, 5), QDate(2026, 3, 25), 200, 1, 1);
        Novo(2, "a'2", "250.00", QDate(2026, 3, 10), QDate(2026, 3, 20), 201, 2, 9);
        Novo(3, "A'20", "40.00", QDate(2026, 3, 15), QDate(2026, 3, 15), 200, 2, 1);
        Novo(4, "B-4", "500.00", QDate(2026, 4, 10), QDate(2026, 3, 1), 201, 1, 1);
        // Neither listed situation: never shown.
        Novo(5, "A'99", "70.00", QDate(2026, 3, 12), QDate(2026, 3, 12), 200, 1, 3);
    }

    void Novo(qint64 chave, const char* numero, const char* valor, const QDate& vencimento, const QDate& previsao,
              qint64 fornecedor, int conta, int situacao)
    {
        Titulo t;
        t.chave = chave;
        t.numero = QString::fromUtf8(numero);
        t.valor = valor;
        t.vencimento = vencimento;
        t.fornecedor = fornecedor;
        t.conta = conta;
        t.situacao = situacao;
        NovoTitulo(t);
        kxsql::Exec(C(), "UPDATE FINCPAG SET DTPREVISAOPAG = :P WHERE PK_CPAG = :K", {{"P", previsao}, {"K", chave}});
    }

    static QList<qint64> Chaves(TprocPagar& p)
    {
        QList<qint64> chaves;
        auto* ds = p.dbg->DataSet();
        if (!ds->Active())
            return chaves;
        for (ds->First(); !ds->Eof(); ds->Next())
            chaves << ds->FieldByName(QStringLiteral("PK_CPAG"))->Value().toLongLong();
        return chaves;
    }
};

struct Caso {
    const char* nome;
    bool vencimento;
    double valorIni;
    double valorFim;
    qint64 fornecedor;
    qint64 conta;
    QList<qint64> esperado;
};

TEST_F(ProcPagarTest, CarregaTitulosAplicaOsFiltros)
{
    const QList<Caso> casos = {
        {"previsão de pagamento, ordem da previsão", false, 0, 0, 0, 0, {4, 3, 2, 1}},
        {"vencimento, ordem do vencimento, abril fora", true, 0, 0, 0, 0, {1, 2, 3}},
        {"faixa de valores", false, 50, 300, 0, 0, {2, 1}},
        {"faixa com um limite 0 é ignorada", false, 0, 300, 0, 0, {4, 3, 2, 1}},
        {"faixa com o outro limite 0 é ignorada", false, 50, 0, 0, 0, {4, 3, 2, 1}},
        {"fornecedor", false, 0, 0, 201, 0, {4, 2}},
        {"conta", false, 0, 0, 0, 2, {3, 2}},
        {"fornecedor e conta", true, 0, 0, 200, 2, {3}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TprocPagar p;
    p.CreateForm();
        p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
        (c.vencimento ? p.rbVencimento : p.rbPagamento)->setChecked(true);
        p.SetFaixaValor(c.valorIni, c.valorFim);
        p.ForEspecifico->setChecked(c.fornecedor != 0);
        p.SetFornecedor(c.fornecedor);
        if (c.conta) {
            p.SetContaCorrente(c.conta);
            p.FK_CONTACORRENTEBAIXA->setText(QString::number(c.conta));
        }
        p.CarregaTitulos();
        EXPECT_EQ(Chaves(p), c.esperado);
    }
}

TEST_F(ProcPagarTest, DocumentoComAspasIgnoraOsOutrosFiltrosEVemDoMaisNovo)
{
    TKxScriptedMessageSink mensagens;
    TprocPagar p;
    p.CreateForm();
    // Every other filter would leave nothing.
    p.SetPeriodo(QDate(2020, 1, 1), QDate(2020, 1, 31));
    p.SetFaixaValor(1, 2);
    p.ForEspecifico->setChecked(true);
    p.SetFornecedor(999);
    p.SetContaCorrente(7);
    p.FK_CONTACORRENTEBAIXA->setText(QStringLiteral("7"));
    p.chkDocEspecifico->setChecked(true);
    p.NumDocto->setText(QStringLiteral("  a'2 "));
    p.CarregaTitulos();
    EXPECT_EQ(Chaves(p), (QList<qint64>{2, 3}));
    EXPECT_TRUE(mensagens.Texts().isEmpty());
}

TEST_F(ProcPagarTest, MarcarTodosUmEventoPorLinhaMudadaDesmarcarNenhum)
{
    TprocPagar p;
    p.CreateForm();
    p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    p.CarregaTitulos();
    ASSERT_EQ(Chaves(p).size(), 4);
    int eventos = 0;
    p.dbg->OnAfterSelect = [&eventos](TKxDbGrid*) { ++eventos; };
    p.dbg->DataSet()->First();
    p.dbg->DataSet()->Next();
    p.dbg->SetRowSelected(true);
    eventos = 0;
    p.MarcaTodos(true);
    EXPECT_EQ(eventos, 3);
    EXPECT_EQ(p.dbg->SelectedCount(), 4);
    // The current row is where it was.
    EXPECT_EQ(p.dbg->DataSet()->RecNo(), 2);
    eventos = 0;
    p.btDesmarcarTodos->click();
    EXPECT_EQ(eventos, 0);
    EXPECT_EQ(p.dbg->SelectedCount(), 0);
}

TEST_F(ProcPagarTest, FalhaDaConsultaAvisaEDeixaAListaFechada)
{
    TKxScriptedMessageSink mensagens;
    TprocPagar p;
    p.CreateForm();
    p.FiltroAdicional = QStringLiteral("cp.COLUNA_QUE_NAO_EXISTE = 1");
    p.CarregaTitulos();
    EXPECT_FALSE(p.dbg->DataSet()->Active());
    ASSERT_EQ(mensagens.Texts().size(), 1);
    EXPECT_TRUE(mensagens.Texts().first().startsWith(QString::fromUtf8("Erro no filtro dos títulos !\r\n>> ")));
}

TEST_F(ProcPagarTest, PaginaDeSelecaoCarregaAListaEEsperaOAvancar)
{
    TprocPagar p;
    p.CreateForm();
    EXPECT_FALSE(p.btContinuar->isEnabled());
    // The period the process was created with stays when the list loads.
    p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    p.pgcProcess->setCurrentWidget(p.tbsSelRegistros);
    EXPECT_EQ(Chaves(p), (QList<qint64>{4, 3, 2, 1}));
    EXPECT_FALSE(p.btContinuar->isEnabled());
    p.btVoltar->click();
    EXPECT_TRUE(p.btContinuar->isEnabled());
}

// Recorded cheques listed for copies: cheque 50 pays titles 1 and 3 (supplier
// 200) and 2 (supplier 201) in one write-off; 51 was cancelled and 52 is a
// borderô of the same write-off.
class ChequeCopiaTest : public ProcPagarTest {
protected:
    void SetUp() override
    {
        ProcPagarTest::SetUp();
        m_db.Execute({"INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, FK_CONTACORRENTE, "
                      "DTPAGAMENTO, VALORDOCTOPAG) VALUES (10, 20, 22, 1, '2026-03-10', 390)",
                      "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (1, 1, 10)",
                      "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (2, 2, 10)",
                      "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (3, 3, 10)",
                      "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                      "SITUACAOCHEQUE, FAVORECIDO, FK_TIPODOC) VALUES (50, '124', 390, 1, '2026-03-10', 1, 'X', 20)",
                      "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                      "SITUACAOCHEQUE, FAVORECIDO, FK_TIPODOC) VALUES (51, '125', 390, 1, '2026-03-10', 3, 'X', 20)",
                      "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                      "SITUACAOCHEQUE, FAVORECIDO, FK_TIPODOC) VALUES (52, '126', 390, 1, '2026-03-10', 1, 'X', 125)",
                      "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (1, 50, 10)",
                      "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (2, 51, 10)",
                      "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (3, 52, 10)"});
    }

    static QList<qint64> Cheques(TprocEmissaoChequeCopia& p)
    {
        QList<qint64> chaves;
        TKxDataSet* ds = p.qTitulosEmissaoCheques;
        if (!ds->Active())
            return chaves;
        for (ds->First(); !ds->Eof(); ds->Next())
            chaves << ds->FieldByName(QStringLiteral("PK_CHEQUE"))->Value().toLongLong();
        return chaves;
    }
};

TEST_F(ChequeCopiaTest, ChequeListadoUmaVezPorQualquerFornecedorSemCanceladosNemBorderos)
{
    struct Caso {
        const char* nome;
        qint64 fornecedor;
        qint64 conta;
        const char* numero;
        QList<qint64> esperado;
    };
    const QList<Caso> casos = {
        {"todos da conta", 0, 1, nullptr, {50}},
        {"primeiro fornecedor", 200, 1, nullptr, {50}},
        {"segundo fornecedor", 201, 1, nullptr, {50}},
        {"outra conta", 0, 2, nullptr, {}},
        {"número com aspa", 0, 1, "12'", {}},
        {"número", 0, 0, "12", {50}},
    };
    TKxScriptedMessageSink mensagens;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TprocEmissaoChequeCopia p;
        p.CreateForm();
        p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
        p.ForEspecifico->setChecked(c.fornecedor != 0);
        p.SetFornecedor(c.fornecedor);
        p.SetContaCorrente(c.conta);
        if (c.numero) {
            p.chkDocEspecifico->setChecked(true);
            p.NumDocto->setText(QString::fromUtf8(c.numero));
        }
        p.CarregaTitulos();
        EXPECT_EQ(Cheques(p), c.esperado);
    }
    EXPECT_TRUE(mensagens.Texts().isEmpty());
    // Listing changes nothing.
    EXPECT_EQ(kxsql::Select(C(), "SELECT COUNT(*) FROM FINCHEQUE WHERE SITUACAOCHEQUE = 1")[0][0].toInt(), 2);
}

TEST_F(ChequeCopiaTest, FolhaDeCopiaDaContaRecusadaPeloNome)
{
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET LAYOUTCOPIACHQ = 'COPIACHEQUE.RTM' WHERE PK_CONTACORRENTE = 1");
    TprocEmissaoChequeCopia p;
    p.CreateForm();
    p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    p.SetContaCorrente(1);
    p.CarregaTitulos();
    p.MarcaTodos(true);
    bool chamado = false;
    p.AntesDeImprimir = [&chamado](TPrintCheque&) { chamado = true; };
    const QString texto = MensagemDe([&p] { p.ImprimeCopias(); });
    EXPECT_TRUE(texto.startsWith(QLatin1Char('-'))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("COPIACHEQUE.RTM"))) << texto.toStdString();
    EXPECT_FALSE(chamado);
}

TEST_F(ChequeCopiaTest, CopiaNoLayoutDoChequeNadaGrava)
{
    m_db.Execute({"UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') "
                  "MATCHING (PK_BANCOS)",
                  "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO) "
                  "VALUES (10, '237', '1234', '5')",
                  "UPDATE ALLCONTACORRENTE SET FK_AGENCIABANCARIA = 10, FK_LAYOUT = '{L}' WHERE PK_CONTACORRENTE = 1",
                  "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO, DATA) VALUES ('{L}', 'CHEQUE', 'CHEQUE', "
                  "'<ROOT><TypePrinter ValueType=\"String\" Value=\"M\"/></ROOT>')"});
    const auto antes = kxsql::Select(C(), "SELECT PK_CHEQUE, NUMCHEQUE, SITUACAOCHEQUE FROM FINCHEQUE ORDER BY 1");
    QTemporaryDir pasta;
    const QString saida = QDir(pasta.path()).filePath(QStringLiteral("copias.prn"));
    TKxPrinterText::SetSelecaoImpressoraHook([](const QString&, QString&, int&) { return true; });
    TprocEmissaoChequeCopia p;
    p.CreateForm();
    p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    p.SetContaCorrente(1);
    p.CarregaTitulos();
    p.MarcaTodos(true);
    p.AntesDeImprimir = [&saida](TPrintCheque& cheque) {
        cheque.IgnorarImpressao = false;
        cheque.Impressora().FileName = saida;
    };
    EXPECT_EQ(MensagemDe([&p] { p.ImprimeCopias(); }), QString::fromUtf8("<sem exceção>"));
    TKxPrinterText::SetSelecaoImpressoraHook(nullptr);
    QFile arquivo(saida);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(arquivo.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("(390,00)"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TREZENTOS E NOVENTA REAIS"))) << texto.toStdString();
    EXPECT_EQ(kxsql::Select(C(), "SELECT PK_CHEQUE, NUMCHEQUE, SITUACAOCHEQUE FROM FINCHEQUE ORDER BY 1"), antes);
    EXPECT_EQ(p.dbg->SelectedCount(), 0);
}

TEST_F(ChequeCopiaTest, LocalizarChequeMarcaALinhaEOsPaineisContam)
{
    TprocEmissaoChequeCopia p;
    p.CreateForm();
    p.SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
    p.SetContaCorrente(1);
    p.CarregaTitulos();
    EXPECT_EQ(p.StatusPainel1->text(), QString::fromUtf8("  001 cheque(s) pendente(s) p/ emissão ..."));
    EXPECT_EQ(p.StatusPainel2->text(), QStringLiteral(" 0 reg(s). selecionado(s)"));
    EXPECT_FALSE(p.btnLocalizar->isEnabled());
    EXPECT_FALSE(p.btnImprimirCopiaCheques->isEnabled());
    TKxScriptedMessageSink mensagens;
    p.breNumCheque->setText(QStringLiteral("125"));
    p.btnLocalizar->click();
    EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8("Cheque 125 não localizado !")});
    EXPECT_EQ(p.dbg->SelectedCount(), 0);
    p.breNumCheque->setText(QStringLiteral(" 124 "));
    p.btnLocalizar->click();
    EXPECT_EQ(p.dbg->SelectedCount(), 1);
    EXPECT_EQ(p.StatusPainel2->text(), QStringLiteral(" 1 reg(s). selecionado(s)"));
    EXPECT_TRUE(p.btnImprimirCopiaCheques->isEnabled());
}

} // namespace

// The batch write-off screen, offscreen: approval limits on the selection
// (the exact value, colours, "Marcar Todos" stopping at the first title
// beyond the limit), a single write-off cancelled, and the cheque and borderô
// wizards opened on the batch just written off.
#include "../cpag_fixture.h"
#include "proccpagbaixalote.h"

#include "procbordero.h"
#include "procemissaocheque.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "mancpagdocbaixa.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace cpagtest;

class CPagBaixaLoteTelaTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        TCooperador* user = GetCooperador();
        user->SetId(1);
        user->SetStatus(QStringLiteral("2"));
        user->SetAdminLogin(false);
        FreeCheckAcess();
        CheckAcess()->Carrega(1, user->IsAdmin(), false);
        FreeCheckAlcada();
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
        TipoDoc(20, false);
        TipoDoc(125, false);
        // Listed in this order (payment forecast).
        const struct {
            qint64 chave;
            const char* valor;
            int dia;
        } titulos[] = {{1, "80.00", 1}, {2, "3000.00", 2}, {3, "1000.99", 3}, {4, "2000.00", 4}, {5, "60.00", 5}};
        for (const auto& t : titulos) {
            Titulo titulo;
            titulo.chave = t.chave;
            titulo.numero = QStringLiteral("B-%1").arg(t.chave);
            titulo.valor = t.valor;
            NovoTitulo(titulo);
            kxsql::Exec(C(), "UPDATE FINCPAG SET DTPREVISAOPAG = :P WHERE PK_CPAG = :K",
                        {{"P", QDate(2026, 3, t.dia)}, {"K", t.chave}});
        }
    }

    void TearDown() override
    {
        KxSetModalRunner(m_runner);
        FreeCheckAcess();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    // Limit 0 to 1,000.00 for user 1; title 2 asked for and authorised, title 4
    // asked for only.
    void Alcadas()
    {
        m_db.Execute({"INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                      "VALUES (1, 'NIVEL', 'NIVEL', 0, 1000, 1)",
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 1)",
                      "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 1)",
                      "INSERT INTO WFAUTORIZACAO (PK_AUTORIZACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
                      "SELECT 1, PK_ATIVIDADE, 20, 2 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTFINBAIXAPAG'",
                      "INSERT INTO WFAUTORIZACAOITEM (PK_AUTORIZACAOITEM, FK_AUTORIZACAO, ID_DOC, STATUS, "
                      "VALOR_AUTORIZADO) VALUES (1, 1, 2, '1', 3000)",
                      "INSERT INTO WFAUTORIZACAODEST (PK_AUTORIZACAODEST, FK_AUTORIZACAO, DESTINATARIO, "
                      "ID_DESTINATARIO) VALUES (1, 1, 0, 1)",
                      "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
                      "SELECT 1, PK_ATIVIDADE, 20, 1 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTFINBAIXAPAG'",
                      "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, VALOR_SOLICITADO) "
                      "VALUES (1, 1, 4, 2000)",
                      "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
                      "SELECT 2, PK_ATIVIDADE, 20, 1 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTFINBAIXAPAG'",
                      "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, VALOR_SOLICITADO) "
                      "VALUES (2, 2, 2, 3000)"});
        FreeCheckAlcada();
    }

    std::unique_ptr<TProcCPagBaixaLote> Abre()
    {
        auto p = std::make_unique<TProcCPagBaixaLote>();
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->CreateForm();
        p->SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
        p->pgcProcess->setCurrentWidget(p->tbsSelRegistros);
        return p;
    }

    static void Seleciona(TProcCPagBaixaLote& p, std::initializer_list<qint64> chaves)
    {
        TKxClientDataSet* ds = p.dbg->DataSet();
        for (qint64 chave : chaves) {
            ASSERT_TRUE(ds->Locate(QStringLiteral("PK_CPAG"), chave));
            p.dbg->SetRowSelected(true);
        }
    }

    static QList<qint64> Selecionados(TProcCPagBaixaLote& p)
    {
        QList<qint64> chaves;
        TKxClientDataSet* ds = p.dbg->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (p.dbg->GetRowSelected())
                chaves << ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        return chaves;
    }

    void BaixaComForma(TProcCPagBaixaLote& p, int forma)
    {
        Seleciona(p, {1, 5});
        TKxDataSet* lote = p.qGeralAux;
        lote->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(forma);
        lote->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(1);
        lote->FieldByName(QStringLiteral("DTPAGAMENTO"))->SetAsDate(QDate(2026, 3, 10));
        EXPECT_EQ(lote->FieldByName(QStringLiteral("VALORLOTE"))->AsFloat(), 140.0);
        TKxScriptedMessageSink sink{IDYES};
        p.BaixarLote();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Confirma a baixa dos títulos selecionados?")});
    }

    TKxModalRunner m_runner;
};

TEST_F(CPagBaixaLoteTelaTest, AlcadaPeloValorExatoCoresEMarcarTodosParaNoPrimeiroFora)
{
    Alcadas();
    auto p = Abre();
    ASSERT_TRUE(p->AlcadaEmUso());
    EXPECT_TRUE(p->btReverAutorizacao->isEnabled());
    const struct {
        qint64 chave;
        QColor cor;
    } cores[] = {{1, Qt::darkGreen}, {2, Qt::darkGreen}, {3, Qt::red}, {4, Qt::blue}, {5, Qt::darkGreen}};
    for (const auto& c : cores) {
        SCOPED_TRACE(c.chave);
        EXPECT_EQ(p->CorDoTitulo(c.chave), c.cor);
    }
    // 1,000.99 against a limit of 1,000.00 is refused.
    {
        TKxScriptedMessageSink sink;
        p->btMarcarTodos->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("-O Título está fora da Alçada do Colaborador!")});
    }
    EXPECT_EQ(Selecionados(*p), (QList<qint64>{1, 2}));
    EXPECT_EQ(p->ValorSelecionado(), Dec("3080.00"));
    EXPECT_EQ(p->StatusPainel2->text(), QStringLiteral(" 2 selecionado(s)"));
    // A title waiting for its authorisation still cannot be chosen.
    EXPECT_EQ(MensagemDe([&] { Seleciona(*p, {4}); }),
              QString::fromUtf8("-O Título está fora da Alçada do Colaborador!"));
    EXPECT_EQ(Selecionados(*p), (QList<qint64>{1, 2}));
    EXPECT_EQ(p->ValorSelecionado(), Dec("3080.00"));
}

TEST_F(CPagBaixaLoteTelaTest, BaixaIndividualCanceladaNadaMuda)
{
    auto p = Abre();
    Seleciona(*p, {1});
    EXPECT_TRUE(p->btnBaixaIndividual->isEnabled());
    EXPECT_FALSE(p->btnBaixar->isEnabled());
    QStringList telas;
    KxSetModalRunner([&telas](QDialog* d) {
        if (auto* baixa = qobject_cast<TmanCPagDocBaixa*>(d)) {
            telas << QStringLiteral("baixa");
            baixa->show();
            baixa->btnCancelarClick();
        }
        return d->result();
    });
    TKxScriptedMessageSink sink;
    p->btnBaixaIndividual->click();
    EXPECT_EQ(telas, QStringList{"baixa"});
    EXPECT_EQ(sink.Texts(), QStringList());
    EXPECT_EQ(p->ContaImpressao(), 0);
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCPAG"), "1,1,1,1,1");
    EXPECT_FALSE(p->btnImprimirCheque->isEnabled());
}

TEST_F(CPagBaixaLoteTelaTest, ChequeAbreAEmissaoNaDataENaContaDoLote)
{
    auto p = Abre();
    EXPECT_FALSE(p->btnImprimirCheque->isEnabled());
    BaixaComForma(*p, 20);
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM (SELECT FK_SITUACAO FROM FINCPAG ORDER BY PK_CPAG)"),
              "20,1,1,1,20");
    EXPECT_EQ(Conta("FINCHEQUE"), 0);
    EXPECT_EQ(p->dbg->SelectedCount(), 0);
    EXPECT_EQ(p->dbg->DataSet()->RecordCount(), 3);
    ASSERT_TRUE(p->btnImprimirCheque->isEnabled());
    QList<qint64> baixas;
    QDate inicio;
    qint64 conta = 0;
    p->AntesDeAbrir = [&](QDialog* d) {
        auto* emissao = qobject_cast<TprocEmissaoCheque*>(d);
        ASSERT_NE(emissao, nullptr);
        inicio = emissao->DataInicial();
        conta = emissao->ContaEmissao();
        TKxDataSet* ds = emissao->qTitulosEmissaoCheques;
        for (ds->First(); !ds->Eof(); ds->Next())
            baixas << ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    };
    p->btnImprimirCheque->click();
    EXPECT_EQ(inicio, QDate(2026, 3, 10));
    EXPECT_EQ(conta, 1);
    EXPECT_EQ(baixas, (QList<qint64>{1, 5}));
}

TEST_F(CPagBaixaLoteTelaTest, BorderoAbreOAssistenteNaDataDoLoteTudoMarcado)
{
    auto p = Abre();
    BaixaComForma(*p, 125);
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM (SELECT FK_SITUACAO FROM FINCPAG ORDER BY PK_CPAG)"),
              "22,1,1,1,22");
    EXPECT_FALSE(p->btnImprimirCheque->isEnabled());
    ASSERT_TRUE(p->btnImprimirBordero->isEnabled());
    QDate inicio;
    int pagina = -1;
    p->AntesDeAbrir = [&](QDialog* d) {
        auto* bordero = qobject_cast<TprocBordero*>(d);
        ASSERT_NE(bordero, nullptr);
        inicio = TprocBordero::Data(bordero->DtInicial);
        pagina = bordero->pgcProcess->currentIndex();
    };
    TKxScriptedMessageSink sink;
    p->btnImprimirBordero->click();
    EXPECT_EQ(inicio, QDate(2026, 3, 10));
    EXPECT_EQ(pagina, 1);
}

} // namespace

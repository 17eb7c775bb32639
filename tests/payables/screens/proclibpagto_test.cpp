// The release request of payable titles, offscreen: the mode the limits in
// use fix, colours by the exact value, the two selection refusals, a request
// sent and granted, and Avançar waiting for a supplier.
#include "../cpag_fixture.h"
#include "proclibpagto.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace cpagtest;

const char* const kJaLiberado = "-O Título já se encontra liberado ou está dentro da Alçado do Colaborador!";
const char* const kJaSolicitado = "-Já foi solicitado autorização para este título!";

class ProcLibPagtoTest : public CPagTest {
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
        FreeCheckAutorizacao();
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
        // Listed in this order (payment forecast): 1 within the limit, 2 just
        // beyond it by its cents, 3 already asked for, 4 beyond it.
        const struct {
            qint64 chave;
            const char* valor;
        } titulos[] = {{1, "80.00"}, {2, "1000.40"}, {3, "2000.00"}, {4, "3000.00"}};
        for (const auto& t : titulos) {
            Titulo titulo;
            titulo.chave = t.chave;
            titulo.numero = QStringLiteral("L-%1").arg(t.chave);
            titulo.valor = t.valor;
            titulo.vencimento = QDate(2026, 3, 20);
            NovoTitulo(titulo);
            kxsql::Exec(C(), "UPDATE FINCPAG SET DTPREVISAOPAG = :P WHERE PK_CPAG = :K",
                        {{"P", QDate(2026, 3, int(t.chave))}, {"K", t.chave}});
        }
    }

    void TearDown() override
    {
        TCheckAutorizacao::Telas = {};
        KxSetModalRunner(m_runner);
        FreeCheckAcess();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    // User 1 may pay from 0 to 1,000.00 alone under the limit of `tipo`;
    // title 3 was asked for in the mode's activity.
    void Alcadas(int tipo, int tipoDoc, const char* atividade)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, "
                                     "FK_ALCADATIPO) VALUES (1, 'NIVEL', 'NIVEL', 0, 1000, %1)")
                          .arg(tipo),
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 1)",
                      QStringLiteral("INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, %1)").arg(tipo),
                      QStringLiteral("INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, "
                                     "FK_COOPERADOR) SELECT 900, PK_ATIVIDADE, %1, 1 FROM WFATIVIDADE WHERE "
                                     "UPPER(APELIDO) = UPPER('%2')")
                          .arg(tipoDoc)
                          .arg(QLatin1String(atividade)),
                      "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, VALOR_SOLICITADO) "
                      "VALUES (900, 900, 3, 2000)"});
        FreeCheckAlcada();
    }

    // User 2's grant of `titulo` for the supplier-payment file.
    void Concede(qint64 titulo)
    {
        m_db.Execute({"INSERT INTO WFAUTORIZACAO (PK_AUTORIZACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
                      "SELECT 900, PK_ATIVIDADE, 22, 2 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTFINPAGFORENVIO'",
                      QStringLiteral("INSERT INTO WFAUTORIZACAOITEM (PK_AUTORIZACAOITEM, FK_AUTORIZACAO, ID_DOC, "
                                     "STATUS, VALOR_AUTORIZADO) VALUES (900, 900, %1, '1', 5000)")
                          .arg(titulo),
                      "INSERT INTO WFAUTORIZACAODEST (PK_AUTORIZACAODEST, FK_AUTORIZACAO, DESTINATARIO, "
                      "ID_DESTINATARIO) VALUES (900, 900, 0, 1)"});
    }

    std::unique_ptr<TprocLibPagto> Abre()
    {
        auto p = std::make_unique<TprocLibPagto>();
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->CreateForm();
        p->SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
        p->pgcProcess->setCurrentWidget(p->tbsSelRegistros);
        return p;
    }

    static void Seleciona(TprocLibPagto& p, std::initializer_list<qint64> chaves)
    {
        TKxClientDataSet* ds = p.dbg->DataSet();
        for (qint64 chave : chaves) {
            ASSERT_TRUE(ds->Locate(QStringLiteral("PK_CPAG"), chave));
            p.dbg->SetRowSelected(true);
        }
    }

    static QList<qint64> Selecionados(TprocLibPagto& p)
    {
        QList<qint64> chaves;
        TKxClientDataSet* ds = p.dbg->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (p.dbg->GetRowSelected())
                chaves << ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        return chaves;
    }

    TKxModalRunner m_runner;
};

TEST_F(ProcLibPagtoTest, ModoFixadoPeloTipoUmEmUso)
{
    const struct {
        bool tipoUmEmUso;
        const char* legenda;
        int tipo;
        int tipoDoc;
        const char* atividade;
    } casos[] = {
        {true, "Solicitação de Liberação de Pagamento", 1, 20, "actFinBaixaPag"},
        // Type 3 itself is not in use either: the file's activity all the same.
        {false, "Solicitação de Liberação de Pagamento Escritural", 3, 22, "actFinPagForEnvio"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.legenda);
        m_db.Execute({"DELETE FROM WFALCADAUSO"});
        if (caso.tipoUmEmUso)
            m_db.Execute({"INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 1)"});
        FreeCheckAlcada();
        auto p = Abre();
        EXPECT_EQ(p->windowTitle(), QString::fromUtf8(caso.legenda));
        EXPECT_EQ(p->TipoAlcada(), caso.tipo);
        EXPECT_EQ(p->TipoDoc(), caso.tipoDoc);
        EXPECT_EQ(p->Atividade(), QString::fromLatin1(caso.atividade));
        ASSERT_NE(p->grpBanco, nullptr);
        EXPECT_TRUE(p->grpBanco->isHidden());
    }
}

TEST_F(ProcLibPagtoTest, CoresPeloValorExatoERecusasDaSelecao)
{
    Alcadas(3, 22, "actFinPagForEnvio");
    auto p = Abre();
    ASSERT_EQ(p->dbg->DataSet()->RecordCount(), 4);
    EXPECT_FALSE(p->PodeContinuar());
    EXPECT_FALSE(p->btSolicitar->isEnabled());
    const struct {
        qint64 chave;
        QColor cor;
    } cores[] = {{1, Qt::darkGreen}, {2, Qt::red}, {3, Qt::blue}, {4, Qt::red}};
    for (const auto& c : cores) {
        SCOPED_TRACE(c.chave);
        EXPECT_EQ(p->CorDoTitulo(c.chave), c.cor);
    }
    EXPECT_FALSE(p->DentroDaAlcada(2)) << "1.000,40 is beyond a limit of 1.000,00";

    // "Marcar Todos" stops at once on the green first title.
    {
        TKxScriptedMessageSink sink;
        p->btMarcarTodos->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(kJaLiberado)});
    }
    EXPECT_EQ(Selecionados(*p), QList<qint64>{});
    EXPECT_FALSE(p->btSolicitar->isEnabled());

    EXPECT_EQ(MensagemDe([&] { Seleciona(*p, {2}); }), QString::fromUtf8("<sem exceção>"));
    EXPECT_TRUE(p->btSolicitar->isEnabled());
    EXPECT_EQ(MensagemDe([&] { Seleciona(*p, {3}); }), QString::fromUtf8(kJaSolicitado));
    EXPECT_EQ(Selecionados(*p), (QList<qint64>{2, 3})) << "a title already asked for stays ticked";
    EXPECT_EQ(MensagemDe([&] { Seleciona(*p, {1}); }), QString::fromUtf8(kJaLiberado));
    EXPECT_EQ(Selecionados(*p), (QList<qint64>{2, 3}));
}

TEST_F(ProcLibPagtoTest, SolicitacaoEnviadaEConcedidaFicaVerde)
{
    Alcadas(3, 22, "actFinPagForEnvio");
    auto p = Abre();
    QStringList linhas;
    int atividadeTipo = 0;
    TCheckAutorizacao::Telas.Solicitacao = [&](TCheckAutorizacao& checker) {
        atividadeTipo = checker.TipoDoc() * 10 + checker.TipoAlcada();
        EXPECT_EQ(checker.Atividade(), QStringLiteral("actFinPagForEnvio"));
        for (const TCheckAutorizacao::TDocumento& d : checker.Documentos())
            linhas << QStringLiteral("%1|%2|%3|%4").arg(d.IdDoc).arg(d.NumDoc, d.Valor.ToString(), d.InfoDoc);
        return checker.EnviaParaDestinatarios({2}, QString()) > 0;
    };
    Seleciona(*p, {2, 4});
    p->btSolicitar->click();
    EXPECT_EQ(atividadeTipo, 223);
    const QString info = QStringLiteral("Fornecedor: 200 - FORNECEDOR TESTE, Vencto: 20/03/2026, Prev.Pagto: %1");
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("2|L-2|1000.4000|") + info.arg("02/03/2026"),
                                   QStringLiteral("4|L-4|3000.0000|") + info.arg("04/03/2026")}));
    // Evaluated again: both now wait, and nothing stays ticked.
    EXPECT_EQ(Selecionados(*p), QList<qint64>{});
    EXPECT_EQ(p->CorDoTitulo(2), QColor(Qt::blue));
    EXPECT_EQ(p->CorDoTitulo(4), QColor(Qt::blue));

    Concede(2);
    p->btReverAutorizacao->click();
    EXPECT_EQ(p->CorDoTitulo(2), QColor(Qt::darkGreen));
    EXPECT_EQ(p->CorDoTitulo(4), QColor(Qt::blue));
}

TEST_F(ProcLibPagtoTest, SolicitacaoNaoEnviadaMantemASelecao)
{
    Alcadas(3, 22, "actFinPagForEnvio");
    auto p = Abre();
    TCheckAutorizacao::Telas.Solicitacao = [](TCheckAutorizacao&) { return false; };
    Seleciona(*p, {4});
    p->btSolicitar->click();
    EXPECT_EQ(Selecionados(*p), QList<qint64>{4});
    EXPECT_EQ(p->CorDoTitulo(4), QColor(Qt::red));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM WFSOLICITACAOITEM"), "1");
}

TEST_F(ProcLibPagtoTest, AvancarSoComFornecedor)
{
    auto p2 = std::make_unique<TprocLibPagto>();
    p2->setAttribute(Qt::WA_DeleteOnClose, false);
    p2->CreateForm();
    EXPECT_TRUE(p2->btContinuar->isEnabled());
    p2->FK_CliFor->OnExit(p2->FK_CliFor);
    EXPECT_FALSE(p2->btContinuar->isEnabled());
    p2->SetFornecedor(200);
    p2->NumDocto->OnExit(p2->NumDocto);
    EXPECT_TRUE(p2->btContinuar->isEnabled());
}

}  // namespace

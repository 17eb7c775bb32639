// The supplier-payment remittance wizard, offscreen: the first page's checks
// and preview name, ticking under the approval limits and the situations,
// "Marcar Todos" stopping where a title fails, the choice recorded when the
// titles page is left, and the file written with no way back.
#include "../pagforfixture.h"
#include "procpagforenvio.h"

#include "dmpagforenv.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "selectfolder.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace procpagforenvio_test {

using namespace pagforteste;
using fintestes::MensagemDe;

const Col kLayout[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 6, "N", "#ARQ_SEQUENCIA", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 2, 17, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 18, 32, "N", "#TITULO_VALOR", 2},
    {"9", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"9", 2, 7, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
};

const char* const kForaAlcada = "-O Título está fora da Alçada do Colaborador!";

// Due in April, listed in this order: 1 and 2 approved with instructions (2
// beyond a limit of 1.000,00 by its cents), 3 waiting for approval, 4
// approved without instruction, 5 released to the bank by an earlier choice.
const QList<Titulo> kTitulos = {
    {1, 201, "100.00", "0", "2026-04-01", 1, "0", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    {2, 202, "1000.40", "0", "2026-04-02", 1, "0", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    {3, 201, "50.00", "0", "2026-04-03", 23, "0", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
    {4, 202, "70.00", "0", "2026-04-04", 1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {5, 201, "30.00", "0", "2026-04-05", 2, "1", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
};

class ProcPagForEnvio : public PagForBase {
protected:
    void SetUp() override
    {
        PagForBase::SetUp();
        if (HasFatalFailure())
            return;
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
        Perfil(1, 237, Definicao(kLayout, 40, "AAAAMMDD", "#MODO_PAGAMENTO\n01=Credito em conta\n"), QString(),
               QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO=12345678\r\n"));
        m_db.Execute({"UPDATE FINPAGFORDEF SET ARQ_SEQUENCIA = 41"});
        kxsql::Exec(C(), QStringLiteral("UPDATE FINPAGFORDEF SET ARQ_CAMINHO = :P"), {{"P", m_pasta.path()}});
        Titulos(kTitulos);
    }

    void TearDown() override
    {
        KxSetModalRunner(m_runner);
        FreeCheckAcess();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    // User 1 may pay up to 1.000,00 alone under limits of type 3.
    void Alcadas()
    {
        m_db.Execute({"INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                      "VALUES (1, 'NIVEL', 'NIVEL', 0, 1000, 3)",
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 1)",
                      "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 3)"});
        FreeCheckAlcada();
    }

    std::unique_ptr<TprocPagForEnvio> Abre()
    {
        auto p = std::make_unique<TprocPagForEnvio>();
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->CreateForm();
        p->AtualizaNome(QDate(2026, 3, 7));
        for (TKxEdit* e : {p->dtInicial, p->dtFinal})
            e->setText(e == p->dtInicial ? QStringLiteral("01/04/2026") : QStringLiteral("30/04/2026"));
        p->SetContaBaixa(1);
        return p;
    }

    // Opens the titles page.
    std::unique_ptr<TprocPagForEnvio> AbreTitulos()
    {
        auto p = Abre();
        p->btContinuar->click();
        EXPECT_EQ(p->pgcProcess->currentIndex(), 1);
        return p;
    }

    static void Posiciona(TprocPagForEnvio& p, qint64 chave)
    {
        ASSERT_TRUE(p.DataModule()->qTitulo->Locate(QStringLiteral("PK_CPAG"), chave));
    }

    static QString Clica(TprocPagForEnvio& p, qint64 chave)
    {
        Posiciona(p, chave);
        return MensagemDe([&] { p.MarcaAtual(true); });
    }

    QString Situacoes() const
    {
        return Coluna("SELECT LIST(PK_CPAG || ':' || FK_SITUACAO, ' ') FROM (SELECT * FROM FINCPAG ORDER BY PK_CPAG)");
    }

    TKxModalRunner m_runner;
};

TEST_F(ProcPagForEnvio, PrimeiraPaginaConfereDatasContaPerfilEPasta)
{
    auto p = Abre();
    EXPECT_EQ(p->edtNomeArquivo->text(), QStringLiteral("PG070342.rem"));
    EXPECT_EQ(p->kxDir->text(), m_pasta.path());
    EXPECT_TRUE(p->PodeContinuar());

    p->SetContaBaixa(0);
    EXPECT_FALSE(p->PodeContinuar()) << "the account is 0";
    p->SetContaBaixa(1);
    p->dtFinal->setText(QStringLiteral("31/02/2026"));
    p->dtFinal->OnExit(p->dtFinal);
    EXPECT_FALSE(p->PodeContinuar()) << "not a date";
    p->dtFinal->setText(QStringLiteral("30/04/2026"));
    p->dtFinal->OnExit(p->dtFinal);
    EXPECT_TRUE(p->PodeContinuar());

    p->kxDir->setText(m_pasta.filePath(QStringLiteral("nao-existe")));
    EXPECT_EQ(MensagemDe([&] { p->VerificaPasta(); }), QString::fromUtf8("-Pasta não encontrada!"));
    {
        TKxScriptedMessageSink sink;
        p->btContinuar->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("-Pasta não encontrada!")});
    }
    EXPECT_EQ(p->pgcProcess->currentIndex(), 0);
    KxSetSelectFolderHook([this](const QString&) { return m_pasta.path(); });
    p->btnPasta->click();
    KxSetSelectFolderHook(nullptr);
    EXPECT_EQ(p->DataModule()->Diretorio, m_pasta.path());
}

TEST_F(ProcPagForEnvio, AlcadaColoreERecusaEMarcarTodosParaNoTituloFora)
{
    Alcadas();
    auto p = AbreTitulos();
    ASSERT_TRUE(p->UsaAlcada);
    EXPECT_FALSE(p->pnlLegenda->isHidden());
    ASSERT_EQ(p->DataModule()->qTitulo->RecordCount(), 5);
    const QColor cores[] = {Qt::darkGreen, Qt::red, Qt::darkGray, Qt::darkGreen, Qt::darkGreen};
    for (int linha = 0; linha < 5; ++linha) {
        SCOPED_TRACE(linha);
        EXPECT_EQ(p->CorDoTitulo(linha), cores[linha]);
    }
    EXPECT_EQ(Clica(*p, 2), QString::fromUtf8(kForaAlcada)) << "1.000,40 is beyond 1.000,00";
    EXPECT_EQ(Clica(*p, 3), QString::fromUtf8("-O Título está na situação \"%1\" e não pode ser enviado ao banco!")
                                .arg(Coluna("SELECT TRIM(DESCRICAO) FROM FINSITUACAO WHERE PK_SITUACAO = 23")));
    EXPECT_EQ(p->Marcados(), QList<qint64>{});
    Posiciona(*p, 5);
    {
        TKxScriptedMessageSink sink;
        p->btMarcarTodos->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(kForaAlcada)});
    }
    EXPECT_EQ(p->Marcados(), QList<qint64>{1}) << "the marking stops at the title beyond the limit";
    EXPECT_EQ(p->TotalPagar, fintestes::Dec("100.00"));
    EXPECT_EQ(p->DataModule()->qTitulo->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt(), 5)
        << "the current row stays";
    EXPECT_TRUE(p->PodeContinuar());
}

TEST_F(ProcPagForEnvio, MarcarTodosPassaPelosAguardandoEParaSemInstrucao)
{
    auto p = AbreTitulos();
    EXPECT_FALSE(p->UsaAlcada);
    EXPECT_TRUE(p->pnlLegenda->isHidden());
    EXPECT_FALSE(p->PodeContinuar());
    {
        TKxScriptedMessageSink sink;
        p->btMarcarTodos->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Informações inválidas!")});
    }
    EXPECT_EQ(p->Marcados(), (QList<qint64>{1, 2})) << "3 passed over, 4 without instruction stops it";
    EXPECT_EQ(p->TotalPagar, fintestes::Dec("1100.40"));
    EXPECT_EQ(p->StatusBar->text(), QStringLiteral("Pagar: ") + FormatMoney(1100.40));
    EXPECT_EQ(Clica(*p, 5), QString::fromUtf8("<sem exceção>"));
    Posiciona(*p, 2);
    p->MarcaAtual(false);
    EXPECT_EQ(p->Marcados(), (QList<qint64>{1, 5}));
    EXPECT_EQ(p->TotalPagar, fintestes::Dec("130.00"));
    p->btDesmarcarTodos->click();
    EXPECT_EQ(p->Marcados(), QList<qint64>{});
    EXPECT_EQ(p->TotalPagar, fintestes::Dec("0"));
    EXPECT_FALSE(p->PodeContinuar());
}

TEST_F(ProcPagForEnvio, SairDosTitulosGravaAEscolhaEGeraOArquivo)
{
    auto p = AbreTitulos();
    // A title ticked without its instruction (past the tick check) keeps the user here.
    Posiciona(*p, 4);
    p->dbg->SetRowSelected(true);
    {
        TKxScriptedMessageSink sink;
        p->btContinuar->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(
                                    "Atenção, Os titulos a seguir estão sem as Informações necessarias: \r\nNF-004, ")});
    }
    EXPECT_EQ(p->pgcProcess->currentIndex(), 1);
    EXPECT_EQ(Situacoes(), QStringLiteral("1:1 2:1 3:23 4:1 5:2")) << "nothing recorded";
    p->dbg->SetRowSelected(false);

    // Back to the first page: 5, released earlier and now unticked, returns
    // to pending; 3 waits for its approval still.
    EXPECT_EQ(Clica(*p, 1), QString::fromUtf8("<sem exceção>"));
    p->btVoltar->click();
    EXPECT_EQ(p->pgcProcess->currentIndex(), 0);
    EXPECT_EQ(Situacoes(), QStringLiteral("1:2 2:1 3:23 4:1 5:1"));
    EXPECT_EQ(Coluna("SELECT LIST(FK_CPAG || ' ' || DESCRICAO, ' | ') FROM (SELECT * FROM FINCPAGOCORRENCIA "
                     "ORDER BY FK_CPAG)"),
              QString::fromUtf8("1 TÍTULO LIBERADO AO BANCO > PG070342.rem | "
                                "5 TÍTULO RETORNADO COMO PENDENTE > PG070342.rem"));

    // On again: the titles are selected anew; 1 (released) and 2 go.
    p->btContinuar->click();
    ASSERT_EQ(p->pgcProcess->currentIndex(), 1);
    EXPECT_EQ(p->Marcados(), QList<qint64>{});
    EXPECT_EQ(Clica(*p, 1), QString::fromUtf8("<sem exceção>"));
    EXPECT_EQ(Clica(*p, 2), QString::fromUtf8("<sem exceção>"));
    TKxScriptedMessageSink sink;
    p->btContinuar->click();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Processo Terminado!")});
    ASSERT_EQ(p->pgcProcess->currentIndex(), 3);
    EXPECT_EQ(Situacoes(), QStringLiteral("1:2 2:2 3:23 4:1 5:1"));
    EXPECT_EQ(Coluna("SELECT LIST(FK_CPAG || ':' || SITUACAO, ' ') FROM (SELECT * FROM FINCPAGINSTRPAGTO ORDER BY "
                     "FK_CPAG)"),
              QStringLiteral("1:2 2:2 3:0 5:0"));
    EXPECT_EQ(p->edtQtdTotal->text(), QStringLiteral("2"));
    EXPECT_EQ(p->edtSequencia->text(), QStringLiteral("42"));
    const QByteArray bytes = Le(QDir(m_pasta.path()).filePath(p->edtArquivo->text()));
    const QList<QByteArray> l = Linhas(bytes, 40);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(Pos(l[1], 2, 32), QByteArray("0000000000000001000000000010000"));
    EXPECT_EQ(Pos(l[2], 2, 32), QByteArray("0000000000000002000000000100040"));
    EXPECT_EQ(Pos(l[3], 2, 7), QByteArray("000002"));
    EXPECT_FALSE(p->PodeVoltar());
    EXPECT_TRUE(p->btVoltar->isHidden());
}

}  // namespace procpagforenvio_test

namespace procpagforenvio_test {

// An instruction its own checks refuse leaves its title unticked, with the
// first error shown.
TEST_F(ProcPagForEnvio, InstrucaoInvalidaDesmarcaOTitulo)
{
    m_db.Execute({"UPDATE FINCPAGINSTRPAGTO SET TIPOMOVIMENTO = NULL WHERE FK_CPAG = 1"});
    auto p = AbreTitulos();
    TKxScriptedMessageSink sink;
    EXPECT_EQ(Clica(*p, 1), QString::fromUtf8("<sem exceção>"));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text.trimmed(), QStringLiteral("Tipo de Movimento deve ser preenchido!"));
    EXPECT_EQ(p->Marcados(), QList<qint64>{});
    EXPECT_EQ(p->TotalPagar, fintestes::Dec("0"));
    EXPECT_FALSE(p->PodeContinuar());
}

}  // namespace procpagforenvio_test

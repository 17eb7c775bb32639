// The return-to-client wizard walked offscreen from the menu's transfer
// action to the issue: the start page's refusals, the pending-quantity
// refusal, the note screen cancelled and then saved, the note committed, and
// Finalizar sending an NF-e series to the sending screen and issuing any
// other under the series' lock; abandoning a saved note cancels it.
#include "frmdevolucaoretornocliente.h"
#include "frmdevolucaoretornoselfornecedores.h"

#include "../retornocliente_fixture.h"

#include "arquivoexclusivo.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "notasaida.h"
#include "retornodevolucaoclientehandle.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace frmdevolucaoretornocliente_test {
namespace {

// Whether another holder has the lock file: a second open description
// cannot take it while the series is locked.
bool Travada(const QString& caminho)
{
    const int fd = ::open(caminho.toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const bool travada = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!travada)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return travada;
}

class DevolucaoRetornoClienteTest : public RetornoClienteFixture {
protected:
    void SetUp() override
    {
        RetornoClienteFixture::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('55', 'NFE', '55')",
                      // The transfer formula is one the operation offers for exits.
                      "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1' WHERE PK_OPERNOTA = 9",
                      "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'TRF'",
                      "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
                      "VALUES (1, 9, 'TRF', 'TRF')",
                      QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta.path())});
        m_hooks = TfrmDevolucaoRetornoCliente::Hooks;
        auto& h = TfrmDevolucaoRetornoCliente::Hooks;
        h.TelaNota = [this](TNotaSaida*) {
            ++m_telas;
            return m_respostas.isEmpty() ? -2 : m_respostas.takeFirst();
        };
        h.EnvioNFe = [this](qint64 nota) { m_enviadas << nota; };
        h.Imprime = [this](TNotaSaida* nota) {
            const QString serie = nota->GetFieldAsString(TNota::fk_serieNota).trimmed();
            m_impressas << nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
            m_travadaNaEmissao = Travada(TArquivoExclusivo::NomeArquivo(m_pasta.path(), serie, 1));
        };
        h.CancelaNota = [this](TNotaSaida* nota) { m_canceladas << nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota); };
        h.SelecionaFornecedores = [](int, const QDate&, const QDate&) { return QStringLiteral("100"); };
        h.EditaMaterialTransformado = {};
    }

    void TearDown() override { TfrmDevolucaoRetornoCliente::Hooks = m_hooks; }

    // The wizard opened by the transfer action, its filter filled but the
    // destination client, on March 2026 and the series given.
    std::unique_ptr<TfrmDevolucaoRetornoCliente> Transferencia(const QString& serie)
    {
        m_acao.setObjectName(QStringLiteral("actTransferenciaMaterial"));
        m_acao.setText(QStringLiteral("Transferencia Material para Filiais"));
        auto form = std::make_unique<TfrmDevolucaoRetornoCliente>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->Acao = &m_acao;
        form->CreateForm();
        form->show();
        form->dtEmissaoInicial->setDate(QDate(2026, 3, 1));
        form->dtEmissaoFinal->setDate(QDate(2026, 3, 31));
        TKxDataSet* filtro = form->Temp();
        filtro->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(serie);
        filtro->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(9);
        return form;
    }

    static void Digita(TfrmDevolucaoRetornoCliente& form, qint64 item, const char* quantidade)
    {
        TKxDataSet* itens = form.Handle()->Itens();
        ASSERT_TRUE(itens->Locate(QStringLiteral("pk_itemPedidoNota"), item));
        itens->Edit();
        itens->FieldByName(QStringLiteral("qtdDevolver"))->SetAsBCD(Dec(quantidade));
        form.QuantDevolvidaExit();
    }

    // Through the start page and the quantities to the saved note.
    qint64 AteANotaSalva(TfrmDevolucaoRetornoCliente& form)
    {
        TKxScriptedMessageSink caixas;
        form.BtnVariosForClick();
        form.Temp()->FieldByName(QStringLiteral("fk_CliForDestinatario"))->SetAsInteger(300);
        form.Navega(2);
        EXPECT_EQ(form.Pages->currentWidget(), form.tbsNotasDeEntrada);
        Digita(form, 1001, "9");
        m_respostas = {-1};
        form.Navega(2);
        EXPECT_EQ(form.Pages->currentWidget(), form.TabSheet2);
        EXPECT_EQ(caixas.Texts(), QStringList{});
        return form.Handle()->GetPkNotaGerada();
    }

    QTemporaryDir m_pasta;
    QAction m_acao;
    TfrmDevolucaoRetornoCliente::THooks m_hooks;
    QList<int> m_respostas;
    int m_telas = 0;
    QList<qint64> m_enviadas, m_impressas, m_canceladas;
    bool m_travadaNaEmissao = false;
};

TEST_F(DevolucaoRetornoClienteTest, TransferenciaDoFiltroANotaSalva)
{
    std::unique_ptr<TfrmDevolucaoRetornoCliente> form = Transferencia(QStringLiteral("1"));
    EXPECT_EQ(form->Modo(), TfrmDevolucaoRetornoCliente::ModoTransferencia);
    EXPECT_TRUE(form->fk_CliForTranferencia->isVisible());
    EXPECT_TRUE(form->BtnVariosFor->isVisible());

    TKxScriptedMessageSink caixas;
    form->Navega(2);
    EXPECT_EQ(form->Pages->currentWidget(), form->tsBegin);
    EXPECT_EQ(caixas.Texts(), QStringList{"-Para realizar uma transferência é necessario selecionar um Cliente"});

    form->BtnVariosForClick();
    EXPECT_EQ(form->FornecedoresVarios(), QStringLiteral("100"));
    form->Temp()->FieldByName(QStringLiteral("fk_CliForDestinatario"))->SetAsInteger(300);
    form->Navega(2);
    ASSERT_EQ(form->Pages->currentWidget(), form->tbsNotasDeEntrada);
    // Status 7 (note 11) is left out of a transfer.
    EXPECT_EQ(form->qtdNotas->text(), QStringLiteral("2 nota(s)"));

    // 11 of 10 is refused where it is typed, and again when moving on.
    EXPECT_EQ(MensagemDe([&] { Digita(*form, 1001, "11"); }),
              QStringLiteral("-Quantidade a Faturar superior a quantidade pendente!"));
    caixas.Clear();
    form->Navega(2);
    EXPECT_EQ(form->Pages->currentWidget(), form->tbsNotasDeEntrada);
    EXPECT_EQ(caixas.Texts(), QStringList{"-Quantidade a Faturar superior a quantidade pendente!"});
    EXPECT_EQ(m_telas, 0);

    Digita(*form, 1001, "9");
    // The note screen cancelled: the note stays in memory, the wizard where it was.
    m_respostas = {-2, -1};
    form->Navega(2);
    EXPECT_EQ(form->Pages->currentWidget(), form->tbsNotasDeEntrada);
    form->Navega(2);
    ASSERT_EQ(form->Pages->currentWidget(), form->TabSheet2);
    EXPECT_EQ(m_telas, 2);
    EXPECT_FALSE(form->btnBack->isEnabled());
    EXPECT_TRUE(form->NotaGerada());
    EXPECT_FALSE(form->Handle()->TransacaoAberta());

    const qint64 nota = form->Handle()->GetPkNotaGerada();
    const QVariantMap n{{QStringLiteral("N"), nota}};
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_CLIFOR FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"), n), 300);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :N"), n), 1);
    EXPECT_EQ(Decimal(QStringLiteral("SELECT L.QUANTIDADE FROM ITEMNOTALINK L JOIN ITEMPEDIDONOTA I "
                                     "ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA WHERE I.FK_PEDIDONOTA = :N "
                                     "AND L.FK_ITEMNOTADEST = 1001"),
                      n),
              Dec("9"));
}

// Finalizar: an NF-e series goes to the sending screen and is never issued
// here; another series is issued while its lock is held.
TEST_F(DevolucaoRetornoClienteTest, FinalizarPelaSerie)
{
    const struct {
        const char* serie;
        bool nfe;
    } casos[] = {{"55", true}, {"1", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.serie);
        m_enviadas.clear();
        m_impressas.clear();
        m_travadaNaEmissao = false;
        std::unique_ptr<TfrmDevolucaoRetornoCliente> form = Transferencia(QString::fromLatin1(caso.serie));
        const qint64 nota = AteANotaSalva(*form);
        ASSERT_GT(nota, 0);
        form->Navega(2);
        ASSERT_EQ(form->Pages->currentWidget(), form->TabSheet3);
        TKxScriptedMessageSink caixas;
        form->btnFinish->click();
        EXPECT_EQ(m_enviadas, caso.nfe ? QList<qint64>{nota} : QList<qint64>{});
        EXPECT_EQ(m_impressas, caso.nfe ? QList<qint64>{} : QList<qint64>{nota});
        EXPECT_EQ(m_travadaNaEmissao, !caso.nfe);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(caixas.Count(), 0);
        EXPECT_TRUE(m_canceladas.isEmpty());
    }
}

// Closing with a saved note asks first: No keeps the wizard, Yes cancels the note.
TEST_F(DevolucaoRetornoClienteTest, AbandonarANotaSalvaCancelaANota)
{
    std::unique_ptr<TfrmDevolucaoRetornoCliente> form = Transferencia(QStringLiteral("1"));
    const qint64 nota = AteANotaSalva(*form);
    {
        TKxScriptedMessageSink caixas({IDNO});
        form->close();
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(caixas.Count(), 1);
        EXPECT_TRUE(caixas.Last().Text.startsWith(QStringLiteral("Foi gerada uma nota de Saída")));
    }
    EXPECT_TRUE(m_canceladas.isEmpty());
    TKxScriptedMessageSink caixas({IDYES});
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(m_canceladas, QList<qint64>{nota});
}

// The start page of a plain return refuses, in order, what is missing.
TEST_F(DevolucaoRetornoClienteTest, FiltroRecusaOQueFalta)
{
    m_acao.setObjectName(QStringLiteral("actDevolucaoRetornoCliente"));
    TfrmDevolucaoRetornoCliente form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.Acao = &m_acao;
    form.CreateForm();
    form.show();
    EXPECT_FALSE(form.RdoOperRealizar->isVisible());
    EXPECT_EQ(form.OperacaoRealizar(), 0);
    TKxDataSet* filtro = form.Temp();
    filtro->FieldByName(QStringLiteral("fk_serienota"))->Clear();
    const struct {
        const char* campo;
        QVariant valor;
        const char* mensagem;
    } passos[] = {
        {"fk_CliFor", 100, "-Selecione o Fornecedor!"},
        {"fk_serienota", QStringLiteral("1"), "-Série inválida!"},
        {"fk_operNota", 9, "-Finalidade inválida!"},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.mensagem);
        TKxScriptedMessageSink caixas;
        form.Navega(2);
        EXPECT_EQ(form.Pages->currentWidget(), form.tsBegin);
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8(passo.mensagem)});
        filtro->FieldByName(QString::fromLatin1(passo.campo))->SetValue(passo.valor);
    }
    // Nothing in the default period (the last 60 days).
    TKxScriptedMessageSink caixas;
    form.Navega(2);
    EXPECT_EQ(caixas.Texts(), QStringList{"-Não foram encontradas Notas para o filtro informado !"});
    form.dtEmissaoInicial->setDate(QDate(2026, 3, 1));
    form.dtEmissaoFinal->setDate(QDate(2026, 3, 31));
    form.Navega(2);
    EXPECT_EQ(form.Pages->currentWidget(), form.tbsNotasDeEntrada);
}

// The supplier picker answers the ticked suppliers of the period.
TEST_F(DevolucaoRetornoClienteTest, SeletorDeFornecedores)
{
    TFrmDevolucaoRetornoSelFornecedores seletor;
    seletor.Carrega(1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    TKxDataSet* fornecedores = seletor.Fornecedores();
    ASSERT_EQ(fornecedores->RecordCount(), 2);
    seletor.Localiza(QStringLiteral("out"));
    EXPECT_EQ(fornecedores->FieldByName(QStringLiteral("pk_clifor"))->AsLargeInt(), 400);
    seletor.dbgFornecedor->SetRowSelected(true);
    seletor.Finaliza();
    EXPECT_EQ(seletor.Resultado(), QStringLiteral("400"));
}

} // namespace
} // namespace frmdevolucaoretornocliente_test

// The outgoing-note screen offscreen: the rules that offer each operation,
// the status search, and a note typed, saved, reloaded and issued.
#include "../emissao_fixture.h"

#include "franotasaidaitem.h"
#include "frmnotasaida.h"
#include "frmnotasaidaacoes.h"
#include "frmnotasaidadados.h"
#include "frmnotasaidapesquisa.h"
#include "invoicingscreens.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "screenregistry.h"
#include "frmcomissaoporitemnotafiscal.h"
#include "frmcomissaopornotafiscal.h"
#include "frmshowerros.h"
#include "itemnotasaida.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>

#include <memory>

namespace test_frmnotasaida {
namespace {

TEST(NotaSaidaAcoesRegras, EachActionFollowsStatusAndSeries)
{
    struct Caso {
        const char* nome;
        TEstadoNotaSaida estado;
        QStringList habilitadas;
        QStringList visiveis;
        QStringList ocultas;
    };
    auto estado = [](int status, bool nfe = false) {
        TEstadoNotaSaida e;
        e.Ativa = true;
        e.Status = status;
        e.SerieNFe = nfe;
        return e;
    };
    TEstadoNotaSaida editando = estado(1);
    editando.Editando = true;
    TEstadoNotaSaida aberta9FuturaNFe = estado(9, true);
    aberta9FuturaNFe.EntregaFutura = true;
    TEstadoNotaSaida autorizada = estado(2, true);
    autorizada.Recibo = autorizada.Protocolo = autorizada.Autorizada = true;
    TEstadoNotaSaida canceladaNFe = autorizada;
    canceladaNFe.Status = 4;
    canceladaNFe.ProtocoloCancelamento = true;
    TEstadoNotaSaida gerada = estado(1);
    gerada.NotaGerada = true;
    gerada.Modo = 2;
    TEstadoNotaSaida geradaDePedido = gerada;
    geradaDePedido.LinkPedido = true;
    const Caso casos[] = {
        {"open note of a printed series", estado(1),
         {"actNotaSaidaImprimir", "actNotaSaidaCancelamento", "actRPS", "actComissoesNota"},
         {"actNotaSaidaImprimir", "actRPS", "actNotaSaidaCancelamento", "actComissoesNota", "actImpResumoPreFat"},
         {"actInfoNFe", "actEnviaNfeSped", "actMDFe"}},
        {"billed note reprints", estado(3),
         {"actNotaSaidaReimpressao", "actNotaSaidaCancelamento", "actComissoesNota"}, {}, {}},
        {"cancelled note", estado(10), {}, {}, {}},
        {"a note being edited offers no operation", editando, {}, {}, {"actEnviaNfeSped"}},
        {"NF-e before sending; future delivery adjusts taxes", aberta9FuturaNFe,
         {"actNotaSaidaImprimir", "actAjusteImposto", "actEnviaNfeSped", "actNotaSaidaCancelamento",
          "actComissoesNota"},
         {"actEnviaNfeSped", "actNotaSaidaCancelamento", "actInfoNFe"},
         {"actNotaSaidaImprimir", "actRPS", "actRetornoNfeSped", "actImprimeDanfe", "actCancelaNfeSped",
          "actImpResumoPreFat"}},
        // Enabled by status, yet hidden: an authorised NF-e is cancelled at the authority.
        {"NF-e authorised", autorizada,
         {"actNotaSaidaReimpressao", "actCancelaNfeSped", "actNotaSaidaCancelamento", "actComissoesNota",
          "actMDFe"},
         {"actRetornoNfeSped", "actImprimeDanfe", "actCancelaNfeSped", "actCCe", "actMDFe"},
         {"actEnviaNfeSped", "actNotaSaidaCancelamento", "actNotaSaidaImprimir", "actRPS"}},
        {"NF-e cancelled at the authority", canceladaNFe, {}, {"actImprimeDanfe"},
         {"actCancelaNfeSped", "actRetornoNfeSped", "actEnviaNfeSped", "actCCe", "actMDFe"}},
        {"handed over without order items: only the issue", gerada, {"actNotaSaidaImprimir"}, {}, {}},
        {"handed over from an order: nothing", geradaDePedido, {}, {}, {}},
    };
    const QStringList todas{"actNotaSaidaImprimir", "actPreviewNota", "actNotaSaidaReimpressao",
                            "actNotaSaidaConsultaFin", "actNotaSaidaCancelamento", "actNotaSaidaConsultaPed",
                            "actComissoesNota", "actAjusteImposto", "actRPS", "actEnviaNfeSped",
                            "actCancelaNfeSped", "actNaturezaExtraNotaSaida", "actMDFe"};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QHash<QString, TRegraAcao> regras = TNotaSaidaAcoes::Regras(caso.estado);
        // The status actions exactly as listed; the consultations whenever a note is shown.
        for (const QString& nome : {QStringLiteral("actNotaSaidaImprimir"), QStringLiteral("actNotaSaidaReimpressao"),
                                    QStringLiteral("actNotaSaidaCancelamento"), QStringLiteral("actAjusteImposto"),
                                    QStringLiteral("actComissoesNota"), QStringLiteral("actMDFe")})
            EXPECT_EQ(regras.value(nome).Habilitada, caso.habilitadas.contains(nome)) << nome.toStdString();
        for (const QString& nome : caso.habilitadas)
            EXPECT_TRUE(regras.value(nome).Habilitada) << nome.toStdString();
        for (const QString& nome : caso.visiveis)
            EXPECT_TRUE(regras.value(nome).Visivel) << nome.toStdString();
        for (const QString& nome : caso.ocultas)
            EXPECT_FALSE(regras.value(nome).Visivel) << nome.toStdString();
        if (caso.estado.Editando || caso.estado.NotaGerada) {
            for (const QString& nome : todas) {
                if (!caso.habilitadas.contains(nome) && nome != QLatin1String("actNaturezaExtraNotaSaida")) {
                    EXPECT_FALSE(regras.value(nome).Habilitada) << nome.toStdString();
                }
            }
        }
    }
}

TEST(NotaSaidaPesquisa, StatusBoxesBecomeOneConditionJoinedByOr)
{
    struct Caso {
        QVector<bool> marcados;
        const char* condicao;
    };
    const Caso casos[] = {
        {{false, false, false, false}, ""},
        {{true, false, false, true},
         " AND (ns.fk_notaSaidaStatus in ('1','9') OR ns.fk_notaSaidaStatus in ('9'))"},
        {{false, true, true, false},
         " AND (ns.fk_notaSaidaStatus in ('2','3','5','6','7','8','11','12') OR ns.fk_notaSaidaStatus in ('4','10'))"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(TNotaSaidaPesquisa::CondicaoStatus(caso.marcados), QString::fromLatin1(caso.condicao));
}

class FrmNotaSaidaTest : public EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "UPDATE ALLCLIFOR SET CLIENTE = '1', SITUACAO = 'A' WHERE PK_CLIFOR = 100",
            QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta.path()),
            // The operation's own formula, whatever the product.
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1' WHERE PK_OPERNOTA = 1",
            "UPDATE FATMACRO SET MACROATIVA = '1' WHERE PK_MACRO = 'M1'",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
            "VALUES (1, 1, 'M1', 'M1')",
        });
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        RegisterInvoicingScreens();
        TfrmShowErros::ModalRunner() = [this](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                m_erros << dialog->LV->topLevelItem(i)->text(1) + QLatin1Char(' ') + dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        m_facade = TNotaSaidaAcoes::Facade;
        // The issue as the NF-e sending screen runs it: numbered and billed, nothing printed.
        TNotaSaidaAcoes::Facade.Imprimir = [this](TNotaSaida* nota) {
            m_emitidas << nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
            Emite(nota);
            return true;
        };
    }

    void TearDown() override
    {
        EXPECT_TRUE(m_erros.isEmpty()) << m_erros.join('|').toStdString();
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            m_tela.reset();
        }
        m_acao.reset();
        TfrmShowErros::ModalRunner() = nullptr;
        TNotaSaidaAcoes::Facade = m_facade;
        FreeCheckAcess();
        EmissaoTest::TearDown();
    }

    TfrmNotaSaida* Abre(QObject* nota = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actNotaSaida"));
        if (nota)
            m_acao->setData(QVariant::fromValue(nota));
        m_tela = std::make_unique<TfrmNotaSaida>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->SetAcao(m_acao.get());
        m_tela->CreateForm();
        m_tela->resize(1280, 900);
        m_tela->show();
        return m_tela.get();
    }

    void MostraNota(qint64 chave)
    {
        m_tela->LookUpForm->ValorSelecionado = QString::number(chave);
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    int Status(qint64 nota)
    {
        return int(Valor(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = %1").arg(nota)));
    }

    QTemporaryDir m_pasta;
    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TfrmNotaSaida> m_tela;
    TNotaSaidaAcoes::TFacade m_facade;
    QList<qint64> m_emitidas;
    QStringList m_erros;
};

TEST_F(FrmNotaSaidaTest, NoteTypedSavedReloadedAndIssued)
{
    TfrmNotaSaida* tela = Abre();
    MostraNota(-1);
    ASSERT_TRUE(tela->PaginaDadosAtual());
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_TRUE(tela->Nota()->IsEditing()) << caixas.Texts().join('|').toStdString();
    }
    TNotaSaida* nota = tela->Nota();
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
    nota->SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, 3);
    nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("1"));
    nota->SetFieldAsInteger(TPedidoNota::fk_endComercial, 1001);
    nota->SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1002);

    TfraNotaSaidaItem* itens = tela->fraItens;
    {
        TKxScriptedMessageSink caixas;
        itens->ToolNavigator->ButtonClick(nbNovo);
        TItemNotaSaida* item = nota->GetItems();
        ASSERT_TRUE(item->IsEditing()) << caixas.Texts().join('|').toStdString();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        EXPECT_TRUE(itens->FK_PRODUTOExit());
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("PARAFUSO"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 14);
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("30"));
        itens->ToolNavigator->ButtonClick(nbGravar);
        ASSERT_FALSE(item->IsEditing()) << caixas.Texts().join('|').toStdString() << m_erros.join('|').toStdString();
    }
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_FALSE(nota->IsEditing()) << caixas.Texts().join('|').toStdString() << m_erros.join('|').toStdString();
    }
    const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    ASSERT_GT(chave, 0);
    EXPECT_EQ(tela->PKAtual.toLongLong(), chave);
    EXPECT_EQ(Status(chave), 1);

    // Reloaded from the search, as the clerk finds it again.
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    MostraNota(chave);
    ASSERT_TRUE(tela->NotaAtiva());
    EXPECT_EQ(tela->Nota()->GetItems()->RecordCount(), 1);
    EXPECT_TRUE(tela->Acoes()->actNotaSaidaImprimir->isEnabled());
    EXPECT_FALSE(tela->Acoes()->actNotaSaidaReimpressao->isEnabled());

    {
        TKxScriptedMessageSink caixas({IDYES});
        tela->Acoes()->actNotaSaidaImprimir->trigger();
        EXPECT_EQ(m_emitidas, QList<qint64>{chave}) << caixas.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Status(chave), 2);
    EXPECT_EQ(Texto(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(chave)),
              QStringLiteral("000041"));
    // The screen shows what was stored: a billed note reprints, never issues again.
    EXPECT_FALSE(tela->Acoes()->actNotaSaidaImprimir->isEnabled());
    EXPECT_TRUE(tela->Acoes()->actNotaSaidaReimpressao->isEnabled());
}

TEST_F(FrmNotaSaidaTest, DeletingIsRefusedAndAStatus9NoteKeepsItsHeaderLocked)
{
    NotaPronta(60, 9);
    TfrmNotaSaida* tela = Abre();
    MostraNota(60);
    ASSERT_TRUE(tela->NotaAtiva());
    try {
        TKxScriptedMessageSink caixas({IDYES});
        tela->ToolNavigator1->ButtonClick(nbDeletar);
        ADD_FAILURE() << "a note was offered for deletion";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("-Operação não permitida!"));
    }
    EXPECT_EQ(Status(60), 9);
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbEditar);
    }
    ASSERT_TRUE(tela->Nota()->IsEditing());
    EXPECT_FALSE(tela->fraDados->grPedidoA->isEnabled());
    EXPECT_FALSE(tela->fraDados->Numero->isEnabled());
    EXPECT_TRUE(tela->fraDados->tbsPagamento->isEnabled());
}

// "Consulta Financeiro" shows the note's own receivable titles, in a window
// wide enough to read them.
TEST_F(FrmNotaSaidaTest, FinanceConsultationShowsTheNotesTitles)
{
    NotaPronta(60, 3);
    NotaPronta(61, 3);
    m_db.Execute({
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
        "DTEMISSAO, DTVENCIMENTO, VALORPARCELA) VALUES (901, 1, 100, '000060/1', 1, 215, 60, '2026-03-02', "
        "'2026-04-01', 60)",
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
        "DTEMISSAO, DTVENCIMENTO, VALORPARCELA) VALUES (902, 1, 100, '000060/2', 1, 215, 60, '2026-03-02', "
        "'2026-05-01', 60)",
        // Another note's title, and a payable-side origin with the same key.
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
        "DTEMISSAO, DTVENCIMENTO, VALORPARCELA) VALUES (903, 1, 100, '000061/1', 1, 215, 61, '2026-03-02', "
        "'2026-04-01', 120)",
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
        "DTEMISSAO, DTVENCIMENTO, VALORPARCELA) VALUES (904, 1, 100, 'OUTRO', 1, 220, 60, '2026-03-02', "
        "'2026-04-01', 7)",
    });
    TfrmNotaSaida* tela = Abre();
    MostraNota(60);
    ASSERT_TRUE(tela->NotaAtiva());
    QAction* acao = tela->Acoes()->actNotaSaidaConsultaFin;
    ASSERT_TRUE(acao->isEnabled());

    QStringList numeros;
    QSize tamanho;
    int colunas = 0;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
        auto* grade = dialogo->findChild<TKxDbGrid*>();
        if (!grade)
            return 0;
        dialogo->show();
        QAbstractItemModel* modelo = grade->model();
        colunas = modelo->columnCount();
        const int numero = grade->ColumnOfField(QStringLiteral("Número"));
        for (int linha = 0; linha < modelo->rowCount(); ++linha)
            numeros << modelo->data(modelo->index(linha, numero)).toString().trimmed();
        tamanho = dialogo->size();
        dialogo->hide();
        return 0;
    });
    TKxScriptedMessageSink caixas;
    acao->trigger();
    KxSetModalRunner(anterior);
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(numeros, (QStringList{"000060/1", "000060/2"}));
    EXPECT_EQ(colunas, 7);
    EXPECT_GE(tamanho.width(), 600);
    EXPECT_GE(tamanho.height(), 300);
}


// "Comissão" opens the sellers' dialog the company uses, for the note's key,
// client and issue date.
TEST_F(FrmNotaSaidaTest, CommissionOpensTheDialogOfTheConfiguredKind)
{
    TScreenRegistry::Register<TfrmComissaoPorNotaFiscal>();
    TScreenRegistry::Register<TfrmComissaoPorItemNotaFiscal>();
    NotaPronta(60, 3);
    const struct {
        const char* Configuracao;
        const char* Classe;
    } casos[] = {{"1", "TfrmComissaoPorNotaFiscal"}, {"0", "TfrmComissaoPorItemNotaFiscal"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Configuracao);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '%1'")
                          .arg(QString::fromLatin1(caso.Configuracao))});
        TfrmNotaSaida* tela = Abre();
        MostraNota(60);
        ASSERT_TRUE(tela->NotaAtiva());
        QAction* acao = tela->Acoes()->actComissoesNota;
        EXPECT_TRUE(acao->isVisible());
        ASSERT_TRUE(acao->isEnabled());
        QString classe;
        QVariantList valores;
        const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
            classe = QString::fromLatin1(dialogo->metaObject()->className());
            for (const char* nome : {"Documento", "Cliente", "Data", "Contrato"})
                valores << dialogo->property(nome);
            return 0;
        });
        TKxScriptedMessageSink caixas;
        acao->trigger();
        KxSetModalRunner(anterior);
        EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
        EXPECT_EQ(classe.toStdString(), caso.Classe);
        ASSERT_EQ(valores.size(), 4);
        EXPECT_EQ(valores[0].toLongLong(), 60);
        EXPECT_EQ(valores[1].toLongLong(), tela->Nota()->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
        EXPECT_EQ(valores[2].toDate(), tela->Nota()->GetFieldAsDateTime(TNota::dataEmissao).date());
        EXPECT_FALSE(valores[3].toBool());
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }
}


TEST_F(FrmNotaSaidaTest, AnNFeNotSentSaysSoBesideTheStatusUntilAuthorised)
{
    NotaPronta(61, 2);
    m_db.Execute({"UPDATE FATSERIENOTA SET MODELODOCTO = '55' WHERE PK_SERIENOTA = '1'",
                  "INSERT INTO NFE (PK_PEDIDONOTA, TEXTORETORNO) VALUES (61, 'Não enviada: certificado vencido')"});
    TfrmNotaSaida* tela = Abre();
    MostraNota(61);
    ASSERT_TRUE(tela->NotaAtiva());
    EXPECT_EQ(Status(61), 2);
    EXPECT_TRUE(tela->fraDados->SituacaoNFe->isVisible());
    EXPECT_EQ(tela->fraDados->SituacaoNFe->text(), QStringLiteral("NF-e: Não enviada: certificado vencido"));

    m_db.Execute({"UPDATE NFE SET TEXTORETORNO = 'Autorizado o uso da NF-e', NUMPROTOCOLOREC = '135260000000001' "
                  "WHERE PK_PEDIDONOTA = 61"});
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    MostraNota(61);
    ASSERT_TRUE(tela->NotaAtiva());
    EXPECT_FALSE(tela->fraDados->SituacaoNFe->isVisible());
}

} // namespace
} // namespace test_frmnotasaida

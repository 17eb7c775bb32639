#include "frmnotasaidaacoes.h"

#include "comissaodocumento.h"
#include "frmajusteimpostosnota.h"
#include "frmimprimirprefaturamento.h"
#include "frmconsultafinnotasnnf.h"
#include "frmnotasaida.h"
#include "importarnotasaidatxthandle.h"
#include "frmpreviewnf.h"
#include "notasaidaajustehandle.h"
#include "notasaidafacade.h"
#include "notasaidahandle.h"
#include "contratoexportacaohandle.h"
#include "frmpedidonotanaturezaextra.h"

#include "arquivoexclusivo.h"
#include "config.h"
#include "cooperador.h"
#include "empresa.h"
#include "finpreferencia.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "manchaveconsultor.h"
#include "nfeentrada.h"
#include "notasaida.h"
#include "notasaidadao.h"
#include "pedidonotamensagem.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QAction>
#include <QFileDialog>
#include <QToolBar>

TNotaSaidaAcoes::TFacade TNotaSaidaAcoes::Facade{
    [](TNotaSaida* nota) { return TNotaSaidaFacade::Imprimir(nota); },
    [](TNotaSaida* nota) { TNotaSaidaFacade::Reimprimir(nota, true, true, nullptr, true); },
    [](TNotaSaida* nota) { TNotaSaidaFacade::Reimprimir(nota, true, true, nullptr, false); },
    [](TNotaSaida* nota) { TNotaSaidaFacade::CancelaNota(nota); },
    [](TNotaSaida* nota) { TNotaSaidaHandle::CancelaNFe(nota); },
};

namespace frmnotasaidaacoes {

bool StatusEm(int status, std::initializer_list<int> lista)
{
    for (int s : lista) {
        if (s == status)
            return true;
    }
    return false;
}

// An interchange kind the installation exports, through its own transaction.
void ExportaNotaImportada(TNotaSaida* nota)
{
    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    if (!mensagens || mensagens->IsEmpty())
        return;
    mensagens->PushBookmark();
    mensagens->First();
    const bool importada = mensagens->GetFieldAsString(TPedidoNotaMensagem::obs).trimmed() == QLatin1String("1") &&
                           mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem).trimmed() ==
                               QLatin1String("Nota Importada") &&
                           mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem) == 1;
    mensagens->PopBookmark();
    if (importada)
        TContratoExportacaoHandle::ExportaRegistro(
            QStringLiteral("NotaVenda"), {QStringLiteral("codcli"), QStringLiteral("ordemVenda"), QStringLiteral("numeroNota")},
            {nota->GetFieldAsString(TPedidoNota::fk_clifor), nota->GetFieldAsString(TNotaSaida::seuPedido),
             nota->GetFieldAsString(TPedidoNota::numero)},
            20);
}

} // namespace frmnotasaidaacoes

TNotaSaidaAcoes::TNotaSaidaAcoes(TfrmNotaSaida* form, QToolBar* barra)
    : QObject(form), m_form(form), m_barra(barra)
{
    actNotaSaidaImprimir = Nova("actNotaSaidaImprimir", QStringLiteral("&Imprimir Nota"), &TNotaSaidaAcoes::Imprimir);
    actPreviewNota = Nova("actPreviewNota", QStringLiteral("Preview Nota"), &TNotaSaidaAcoes::Preview);
    actNotaSaidaReimpressao =
        Nova("actNotaSaidaReimpressao", QString::fromUtf8("Reimpressão"), &TNotaSaidaAcoes::Reimprimir);
    actNotaSaidaConsultaFin =
        Nova("actNotaSaidaConsultaFin", QStringLiteral("Consulta Financeiro"), &TNotaSaidaAcoes::ConsultaFinanceiro);
    actNotaSaidaCancelamento =
        Nova("actNotaSaidaCancelamento", QStringLiteral("Cancelar Nota"), &TNotaSaidaAcoes::Cancelar);
    actNotaSaidaConsultaPed =
        Nova("actNotaSaidaConsultaPed", QStringLiteral("Consulta Pedido Origem"), &TNotaSaidaAcoes::ConsultaPedidos);
    actComissoesNota = Nova("actComissoesNota", QString::fromUtf8("Comissão"), &TNotaSaidaAcoes::Comissao);
    actAjusteImposto = Nova("actAjusteImposto", QStringLiteral("Ajustes Impostos"), &TNotaSaidaAcoes::AjusteImpostos);
    actRPS = Nova("actRPS", QStringLiteral("RPS"), &TNotaSaidaAcoes::RPS);
    actNotaEletronica = Nova("actNotaEletronica", QString::fromUtf8("Nota Fiscal Eletrônica"), nullptr);
    actImpResumoPreFat =
        Nova("actImpResumoPreFat", QStringLiteral("Resumo de Faturamento"), &TNotaSaidaAcoes::ResumoPreFaturamento);
    actEnviaNfeSped = Nova("actEnviaNfeSped", QStringLiteral("Enviar NF-e"), &TNotaSaidaAcoes::EnviaNFe);
    actRetornoNfeSped = Nova("actRetornoNfeSped", QStringLiteral("Retorno da NF-e"), &TNotaSaidaAcoes::RetornoNFe);
    actImprimeDanfe = Nova("actImprimeDanfe", QStringLiteral("Imprimir DANFE"), nullptr);
    actCancelaNfeSped = Nova("actCancelaNfeSped", QStringLiteral("Cancelar NF-e"), &TNotaSaidaAcoes::CancelaNFe);
    actInfoNFe = Nova("actInfoNFe", QString::fromUtf8("Informações da NF-e"), nullptr);
    actCancelarNFSe = Nova("actCancelarNFSe", QStringLiteral("Cancelar NFS-e"), nullptr);
    actCCe = Nova("actCCe", QString::fromUtf8("Carta Correção - CC-e"), nullptr);
    actNaturezaExtraNotaSaida =
        Nova("actNaturezaExtraNotaSaida", QStringLiteral("Naturezas Extras"), &TNotaSaidaAcoes::NaturezasExtras);
    actMDFe = Nova("actMDFe", QStringLiteral("MDF-e (Transporte)"), nullptr);
    m_barra->removeAction(actNaturezaExtraNotaSaida);
    m_barra->removeAction(actMDFe);

    // The NF-e, MDF-e and service e-invoice screens of the note.
    auto gancho = [this](QAction* acao, std::function<void(TNotaSaida*)> executa) {
        connect(acao, &QAction::triggered, this, [this, executa] {
            KxProtege([&] {
                if (Nota())
                    executa(Nota());
            });
        });
    };
    const auto chave = [](TNotaSaida* nota) { return nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota); };
    gancho(actImprimeDanfe, [this, chave](TNotaSaida* nota) {
        ImprimeDanfeNota(chave(nota), nota->GetFieldAsDateTime(TNota::dataEmissao).date());
        DepoisNFe(false);
    });
    gancho(actInfoNFe, [chave](TNotaSaida* nota) { ExecutaInfoNFe(chave(nota), false); });
    gancho(actCCe, [chave](TNotaSaida* nota) { ExecutaCCe(chave(nota)); });
    gancho(actCancelarNFSe, [chave](TNotaSaida* nota) { ExecutaCancelarNFSe(chave(nota)); });
    gancho(actMDFe, [chave](TNotaSaida* nota) { ExecutaMDFeNota(chave(nota)); });
    gancho(actNotaEletronica, [chave](TNotaSaida* nota) {
        ExecutaConsultaNotaEletronica(nota->GetFieldAsString(TPedidoNota::numero).trimmed(),
                                      nota->GetFieldAsString(TNota::fk_serieNota).trimmed(), chave(nota));
    });

    actHackNota = new QAction(QStringLiteral("actHackNota"), form);
    actHackNota->setObjectName(QStringLiteral("actHackNota"));
    actHackNota->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    actHackNota->setShortcutContext(Qt::WindowShortcut);
    form->addAction(actHackNota);
    connect(actHackNota, &QAction::triggered, this, [this] { Executa(&TNotaSaidaAcoes::HackNota); });
    Aplica(TEstadoNotaSaida{});
}

TNotaSaidaAcoes::~TNotaSaidaAcoes() = default;

QAction* TNotaSaidaAcoes::Nova(const char* nome, const QString& legenda, void (TNotaSaidaAcoes::*metodo)())
{
    auto* acao = new QAction(legenda, this);
    acao->setObjectName(QString::fromLatin1(nome));
    m_barra->addAction(acao);
    if (metodo)
        connect(acao, &QAction::triggered, this, [this, metodo] { Executa(metodo); });
    return acao;
}

QList<QAction*> TNotaSaidaAcoes::Operacoes() const
{
    return {actNotaSaidaImprimir, actPreviewNota,     actNotaSaidaReimpressao, actNotaSaidaConsultaFin,
            actNotaSaidaCancelamento, actNotaSaidaConsultaPed, actComissoesNota, actAjusteImposto,
            actRPS,               actNotaEletronica,  actImpResumoPreFat,   actEnviaNfeSped,
            actRetornoNfeSped,    actImprimeDanfe,    actCancelaNfeSped,    actInfoNFe,
            actCancelarNFSe,      actCCe,             actNaturezaExtraNotaSaida, actMDFe};
}

TNotaSaida* TNotaSaidaAcoes::Nota() const
{
    return m_form->Nota();
}

void TNotaSaidaAcoes::Executa(void (TNotaSaidaAcoes::*metodo)())
{
    KxProtege([&] {
        (this->*metodo)();
    });
}

QHash<QString, TRegraAcao> TNotaSaidaAcoes::Regras(const TEstadoNotaSaida& e, const QHash<QString, TRegraAcao>& anterior)
{
    using frmnotasaidaacoes::StatusEm;
    QHash<QString, TRegraAcao> r = anterior;
    const bool pronta = e.Ativa && !e.Editando;
    auto habilita = [&r](const char* nome, bool valor) { r[QString::fromLatin1(nome)].Habilitada = valor; };
    auto mostra = [&r](const char* nome, bool valor) { r[QString::fromLatin1(nome)].Visivel = valor; };

    const bool podeImprimir = pronta && StatusEm(e.Status, {1, 9});
    habilita("actNotaSaidaImprimir", podeImprimir && e.Modo != 2);
    habilita("actNotaSaidaReimpressao", pronta && StatusEm(e.Status, {2, 3}));
    habilita("actNotaSaidaCancelamento", pronta && !StatusEm(e.Status, {4, 10}));
    if (e.Ativa)
        habilita("actNaturezaExtraNotaSaida",
                 e.SerieNFe ? e.Editando : e.Editando && (StatusEm(e.Status, {1, 9}) || e.Modo == 2));
    else
        habilita("actNaturezaExtraNotaSaida", false);
    habilita("actAjusteImposto", podeImprimir && e.EntregaFutura);
    for (const char* nome : {"actPreviewNota", "actNotaSaidaConsultaFin", "actNotaSaidaConsultaPed", "actRPS",
                             "actNotaEletronica", "actEnviaNfeSped", "actRetornoNfeSped", "actImprimeDanfe",
                             "actCancelaNfeSped", "actInfoNFe", "actCancelarNFSe", "actCCe", "actImpResumoPreFat"})
        habilita(nome, pronta);
    habilita("actComissoesNota", pronta && !StatusEm(e.Status, {4, 10}));
    mostra("actComissoesNota", true);

    if (pronta) {
        const bool envia = e.SerieNFe && !StatusEm(e.Status, {4, 10}) && (!e.Recibo || !e.Autorizada);
        mostra("actEnviaNfeSped", envia);
        mostra("actRetornoNfeSped", e.SerieNFe && e.Recibo && e.Status != 4);
        mostra("actImprimeDanfe", e.SerieNFe && (e.Protocolo || e.Contingencia));
        // Only an authorised NF-e has anything to cancel at the authority.
        mostra("actCancelaNfeSped", e.SerieNFe && e.Protocolo && !(e.Status == 4 && e.ProtocoloCancelamento));
        mostra("actCCe", e.SerieNFe && e.Protocolo && !StatusEm(e.Status, {4, 10}));
        mostra("actNotaSaidaImprimir", !e.SerieNFe);
        mostra("actNotaEletronica", !e.SerieNFe);
        mostra("actRPS", !e.SerieNFe);
        mostra("actImpResumoPreFat", !e.SerieNFe);
        mostra("actCancelarNFSe", !e.SerieNFe);
        mostra("actNotaSaidaCancelamento", e.SerieNFe ? envia : true);
        mostra("actInfoNFe", e.SerieNFe);
        // A manifest carries authorised NF-e only.
        const bool mdfe = e.SerieNFe && e.Protocolo && e.Status != 4;
        habilita("actMDFe", mdfe);
        mostra("actMDFe", mdfe);
    } else {
        mostra("actEnviaNfeSped", false);
        habilita("actMDFe", false);
        mostra("actMDFe", false);
    }

    if (e.NotaGerada) {
        for (auto it = r.begin(); it != r.end(); ++it)
            it->Habilitada = false;
        habilita("actNotaSaidaImprimir", podeImprimir && !e.LinkPedido);
    }
    return r;
}

void TNotaSaidaAcoes::Aplica(const TEstadoNotaSaida& estado)
{
    m_regras = Regras(estado, m_regras);
    for (QAction* acao : Operacoes()) {
        const TRegraAcao regra = m_regras.value(acao->objectName());
        acao->setEnabled(regra.Habilitada);
        acao->setVisible(regra.Visivel);
    }
}

void TNotaSaidaAcoes::DesabilitaTodas()
{
    for (QAction* acao : Operacoes())
        acao->setEnabled(false);
}

void TNotaSaidaAcoes::Imprimir()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    m_form->ValidaDesdobramentoIPI();
    std::unique_ptr<TArquivoExclusivo> trava =
        TNotaHandle::AbreArquivoExclusivo(nota->GetFieldAsString(TNota::fk_serieNota).trimmed());
    if (!trava)
        return;
    const bool comissaoPorNota = TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("ComissaoPorNotaFiscal"));
    TfinPreferencia preferencia;
    if (preferencia.CarregaPreferencia(QStringLiteral("CR"), nota->GetFieldAsInteger(TPedidoNota::fk_empresa)) == 0) {
        Mensagem(QString::fromUtf8("Não há preferência financeira informada no cadastro de empresa"));
        return;
    }
    if (preferencia.ContaCorrenteCRec() == 0) {
        Mensagem(QString::fromUtf8("Obrigatório informar conta corrente na preferência financeira"));
        return;
    }
    if (TNotaSaidaHandle::AlertaComissao(nota, comissaoPorNota) &&
        Pergunta(QString::fromUtf8("Comissão não foi lançada, confirma a liberação sem comissão ?")) != IDYES)
        return;
    TNotaSaidaHandle::VerificaSaldoEstoque(nota);
    const bool emitida = Facade.Imprimir(nota);
    trava.reset();
    if (emitida)
        frmnotasaidaacoes::ExportaNotaImportada(nota);
    m_form->RecarregaNota();
}

void TNotaSaidaAcoes::Cancelar()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    TPrefComercial* preferencia = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    const QDate hoje = GetDefaultConnection()->DATE();
    const int somenteMes = preferencia ? preferencia->IndexOfColumn(QStringLiteral("CANCNFSOMENTEMES")) : 0;
    if (somenteMes > 0 && !preferencia->IsEmpty() &&
        preferencia->GetFieldAsString(somenteMes).trimmed() == QLatin1String("1") &&
        nota->GetFieldAsDateTime(TNota::dataEmissao).date() < QDate(hoje.year(), hoje.month(), 1))
        throw EKxError(QString::fromUtf8("-Impossível cancelar fora do mês corrente!"));
    if (Pergunta(QStringLiteral("Deseja Cancelar a nota?")) != IDYES)
        return;
    Facade.CancelaNota(nota);
    m_form->RecarregaNota();
}

void TNotaSaidaAcoes::Reimprimir()
{
    if (TNotaSaida* nota = Nota())
        Facade.Reimprimir(nota);
}

void TNotaSaidaAcoes::Preview()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    if (m_form->SerieNFe()) {
        VisualizaDanfeNFe(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        return;
    }
    Facade.ReimprimeArquivo(nota);
    TFrmPreviewNF::Executa();
}

void TNotaSaidaAcoes::RPS()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    const int status = nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
    if (status == 1 || status == 9)
        Imprimir();
    else
        Facade.Reimprimir(nota);
}

void TNotaSaidaAcoes::ResumoPreFaturamento()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    std::unique_ptr<TKxDataSet> linhas = TNotaSaidaHandle::ResumoPreFaturamento(nota);
    if (!linhas || linhas->IsEmpty()) {
        Mensagem(QStringLiteral("Não existe contrato para imprimir"));
        return;
    }
    TFrmImprimirPreFaturamento::Executa(linhas.get());
}

void TNotaSaidaAcoes::DepoisNFe(bool recarrega)
{
    if (recarrega)
        m_form->RecarregaNota();
    else
        m_form->AtualizaEstado();
}

void TNotaSaidaAcoes::EnviaNFe()
{
    if (TNotaSaida* nota = Nota()) {
        ExecutaEnvioNFe(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        DepoisNFe(true);
    }
}

void TNotaSaidaAcoes::RetornoNFe()
{
    if (TNotaSaida* nota = Nota()) {
        ExecutaRetornoNFe(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        DepoisNFe(true);
    }
}

void TNotaSaidaAcoes::CancelaNFe()
{
    if (TNotaSaida* nota = Nota()) {
        Facade.CancelaNFe(nota);
        DepoisNFe(true);
    }
}

void TNotaSaidaAcoes::AjusteImpostos()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    try {
        TFrmAjusteImpostosNota::Executa(nota);
    } catch (...) {
        // What was stored is what the screen shows after a failed save.
        m_form->RecarregaNota();
        DesabilitaTodas();
        throw;
    }
    DesabilitaTodas();
}

void TNotaSaidaAcoes::ConsultaFinanceiro()
{
    if (TNotaSaida* nota = Nota())
        TFrmConsultaFinNotasNNF::Executa(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), 215);
}

void TNotaSaidaAcoes::ConsultaPedidos()
{
    if (TNotaSaida* nota = Nota())
        TFrmNotaSaidaPedidosNNF::Executa(nota);
}

void TNotaSaidaAcoes::Comissao()
{
    TNotaSaida* nota = Nota();
    if (!nota || !nota->Active() || nota->IsEmpty())
        return;
    AbreComissaoDocumento(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota),
                          nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor),
                          nota->GetFieldAsDateTime(TNota::dataEmissao).date(), false);
}

void TNotaSaidaAcoes::NaturezasExtras()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    TFrmPedidoNotaNaturezaExtra::Executa(nota);
}

void TNotaSaidaAcoes::HackNota()
{
    TNotaSaida* nota = Nota();
    // Switching the note's rules off is a system administrator's step, never
    // a mere holder of the consultant's key.
    if (!nota || !GetCooperador() || !GetCooperador()->IsAdmin())
        return;
    if (PedeChaveConsultor())
        nota->DisableValidation();
}

void TNotaSaidaAcoes::AjustaNota(const QString& numero, const QDate& emissao)
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    if (numero.trimmed().isEmpty()) {
        Mensagem(QString::fromUtf8("Informe o Número da nota."));
        m_form->FocaAjuste(true);
        return;
    }
    if (!emissao.isValid()) {
        Mensagem(QString::fromUtf8("Informe a data de emissão da nota."));
        m_form->FocaAjuste(false);
        return;
    }
    try {
        TNotaSaidaAjusteHandle::AjustaNota(nota, numero, emissao);
    } catch (...) {
        m_form->RecarregaNota();
        throw;
    }
    m_form->RecarregaNota();
}

bool TNotaSaidaAcoes::CopiaNota(qint64 chave)
{
    std::unique_ptr<TKxDataSet> origem = TNotaSaidaDAO::SqlDadosNotaCopia(int(chave)).CriaQuery();
    origem->Open();
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde, gerando copia da nota."));
        TKxTransacao transacao;
        TNotaSaidaHandle::CopiaNotaCancelada(origem.get());
        transacao.Commit();
    }
    Mensagem(QString::fromUtf8("Cópia da Nota gerada com sucesso!"));
    return true;
}

void TNotaSaidaAcoes::ImportaTexto()
{
    TNotaSaida* nota = Nota();
    if (!nota)
        return;
    const QString arquivo =
        QFileDialog::getOpenFileName(m_form, QString(), QString(), QStringLiteral("Arquivo de texto (*.txt)"));
    if (arquivo.isEmpty())
        return;
    ImportaNotaSaidaTXT(nota, arquivo);
}

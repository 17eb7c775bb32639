#include "frapedidosaidaoperacoes.h"

#include "comissaodocumento.h"

#include "frmpedidosaidanotasnnf.h"
#include "frmpedidosaidarmnnf.h"
#include "itemloteregistrohandle.h"
#include "pedidosaidafacade.h"
#include "pedidosaidahandle.h"
#include "pedidosaidaliberacaohandle.h"
#include "produtolotedao.h"
#include "telasdocumento.h"

#include "cliforgeneric.h"
#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "frmloginautorizacao.h"
#include "itempedidosaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "pedidonotaimposto.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "rm.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"
#include "sqlcomando.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace frapedidosaidaoperacoes {

const QString kQuebra = QStringLiteral("\n\r");

using telasdocumento::Preferencia;

// The login that may release a commission out of the cost band; "MAIORAL"
// unless the administrator chose another.
QString LoginLiberaFaixaCusto()
{
    QString login;
    try {
        login = GetConfigGeral()->GetValue(QStringLiteral("LoginLiberaComissaoFaixa")).toString().trimmed();
    } catch (const EKxError&) {
    }
    return login.isEmpty() ? QStringLiteral("MAIORAL") : login.toUpper();
}

// The billing wizard lives above sales: it is found by its class name.
void AtendePeloRegistro(int empresa, const QString& numero)
{
    Q_UNUSED(empresa);
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QStringLiteral("TfrmFaturarPedidoSaida"));
    if (!entrada)
        throw EKxError(QStringLiteral("-O atendimento de pedidos não está disponível."));
    std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
    auto* form = qobject_cast<TFormPadraoGeral*>(tela.get());
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->CreateForm();
    // The order's company is the session's: the screen lists no other.
    if (!numero.trimmed().isEmpty()) {
        if (auto* especifico = form->findChild<QCheckBox*>(QStringLiteral("chkPedidoEspecifico")))
            especifico->setChecked(true);
        if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("edtNumeroPedido")))
            edit->setText(numero.trimmed());
    }
    KxExecModal(form);
    form->DestroyForm();
}

void AbreClientePeloMenu(qint64 cliente)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("ACTTABGERCLICLIFOR")) : nullptr;
    if (!acao || !acao->isEnabled())
        return;
    if (TFormPadraoGeral::PilhaMensagens && TFormPadraoGeral::PilhaMensagens()) {
        TParamsArray parametros{QStringLiteral("CLIENTES"), cliente};
        TFormPadraoGeral::PilhaMensagens()->Push(TMsgObject(), QStringLiteral("ManCliFor"), parametros);
    }
    acao->trigger();
}

} // namespace frapedidosaidaoperacoes

TfraPedidoSaidaOperacoes::THooks TfraPedidoSaidaOperacoes::Hooks = [] {
    THooks hooks;
    hooks.Autorizacao = [](QString& login) {
        QString senha;
        QString cargo;
        return TFrmLoginAutorizacao::Autoriza(login, senha, cargo);
    };
    hooks.PedeTexto = [](const QString& titulo, const QString& prompt, QString& texto) {
        bool ok = false;
        texto = QInputDialog::getText(QApplication::activeWindow(), titulo, prompt, QLineEdit::Normal, texto, &ok);
        return ok;
    };
    hooks.AtenderPedido = &frapedidosaidaoperacoes::AtendePeloRegistro;
    hooks.AbreCliente = &frapedidosaidaoperacoes::AbreClientePeloMenu;
    return hooks;
}();

TfraPedidoSaidaOperacoes::TfraPedidoSaidaOperacoes(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraPedidoSaidaOperacoes"));
    auto* layout = new QVBoxLayout(this);
    tbOperacoes = new QToolBar(this);
    tbOperacoes->setObjectName(QStringLiteral("tbOperacoes"));
    tbOperacoes->setOrientation(Qt::Vertical);
    tbOperacoes->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tbOperacoes);
    layout->addStretch(1);
    auto acao = [this](const char* nome, const QString& legenda, void (TfraPedidoSaidaOperacoes::*manipulador)()) {
        QAction* a = tbOperacoes->addAction(legenda);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, [this, manipulador] {
            KxProtege([&] {
                if (manipulador)
                    (this->*manipulador)();
            });
        });
        return a;
    };
    actFinalizarPedidoSaida = acao("actFinalizarPedidoSaida", QStringLiteral("Finalizar Pedido"), &TfraPedidoSaidaOperacoes::FinalizarPedido);
    actCancelarPedidoSaida = acao("actCancelarPedidoSaida", QStringLiteral("Cancelar Pedido"), &TfraPedidoSaidaOperacoes::CancelarPedido);
    actLiberarPedido = acao("actLiberarPedido", QStringLiteral("Liberar Pedido"), &TfraPedidoSaidaOperacoes::LiberarPedido);
    actEstornaLiberacaoPedido = acao("actEstornaLiberacaoPedido", QStringLiteral("Estornar Liberação"), &TfraPedidoSaidaOperacoes::EstornarLiberacao);
    actAtendimentoPedidoVenda = acao("actAtendimentoPedidoVenda", QStringLiteral("Atender Pedido"), &TfraPedidoSaidaOperacoes::AtenderPedido);
    actConsultaNotasGeradas = acao("actConsultaNotasGeradas", QStringLiteral("Consulta Notas Geradas"), &TfraPedidoSaidaOperacoes::ConsultaNotasGeradas);
    actComissoesPedido = acao("actComissoesPedido", QStringLiteral("Comissão"), &TfraPedidoSaidaOperacoes::Comissao);
    actLiberarOrcamento = acao("actLiberarOrcamento", QStringLiteral("Liberar Orçamento"), &TfraPedidoSaidaOperacoes::LiberarOrcamento);
    actEstornarLiberacaoOrc = acao("actEstornarLiberacaoOrc", QStringLiteral("Estornar Liberação"), &TfraPedidoSaidaOperacoes::EstornarLiberacaoOrcamento);
    actGerarPedido = acao("actGerarPedido", QStringLiteral("Gerar Pedido"), &TfraPedidoSaidaOperacoes::GerarPedido);
    actCancelarOrcamento = acao("actCancelarOrcamento", QStringLiteral("Cancelar Orçamento"), &TfraPedidoSaidaOperacoes::CancelarOrcamento);
    actImprimirPedido = acao("actImprimirPedido", QStringLiteral("Imprimir Pedido"), &TfraPedidoSaidaOperacoes::Imprimir);
    actEmailPedido = acao("actEmailPedido", QStringLiteral("Enviar Pedido E-mail"), &TfraPedidoSaidaOperacoes::EnviarEmail);
    actConsultarRM = acao("actConsultarRM", QStringLiteral("Consultar RM"), &TfraPedidoSaidaOperacoes::ConsultarRM);
    actImpressTermica = acao("actImpressTermica", QStringLiteral("Imprimir Imp. Térmica"), &TfraPedidoSaidaOperacoes::ImprimirTermica);
    actPedidoGerado = acao("actPedidoGerado", QStringLiteral("Pedido Gerado"), &TfraPedidoSaidaOperacoes::PedidoGerado);
}

TfraPedidoSaidaOperacoes::~TfraPedidoSaidaOperacoes() = default;

TEstadoOperacoes TfraPedidoSaidaOperacoes::CalculaEstado(const TSituacaoOperacoes& s)
{
    TEstadoOperacoes e;
    auto direito = [&s](const char* apelido) { return s.Direito && s.Direito(QString::fromLatin1(apelido)); };
    const bool ocioso = s.Ativo && !s.Editando;
    const bool orcamento = EhOrcamento(s.Modo);
    auto entre = [&s](int de, int ate) { return s.Status >= de && s.Status <= ate; };

    e.Comissao.Visivel = true;
    e.Comissao.Habilitada =
        s.Modo != TModoPedidoSaida::OrcamentoPDV && direito("actComissoesPedido") && ocioso && s.Status == 1;
    e.Finalizar.Habilitada = ocioso && s.FinalizarPedidoAberto;

    for (TEstadoAcao* a : {&e.Imprimir, &e.Email}) {
        a->Visivel = true;
        a->Habilitada = ocioso;
    }
    e.ConsultarRM = {s.RequisicoesDisponiveis, s.RequisicoesDisponiveis && ocioso};
    e.ImpressTermica = {true, ocioso && (s.Modo == TModoPedidoSaida::OrcamentoPDV ||
                                         s.Modo == TModoPedidoSaida::OrcamentoAvancado)};

    if (orcamento) {
        for (TEstadoAcao* a : {&e.LiberarOrc, &e.EstornarOrc, &e.GerarPedido, &e.CancelarOrc})
            a->Visivel = true;
        if (s.Ativo) {
            e.LiberarOrc.Habilitada = direito("actLiberaOrcamento") && ocioso && entre(1, 2);
            e.EstornarOrc.Habilitada =
                direito("actEstornarLibOrc") && ocioso && s.Status == 3 && s.OrcamentoSemPedidoAtivo;
            e.GerarPedido.Habilitada = ocioso && s.Status == 3 && s.OrcamentoSemPedidoAtivo;
            e.PreClienteMarcado = s.PreClienteNaoCliente;
            if (s.PreClienteNaoCliente)
                e.GerarPedido.Habilitada = false;
            e.CancelarOrc.Habilitada =
                direito("actCancelaOrcamento") && ocioso && entre(1, 3) && s.OrcamentoSemPedidoAtivo;
            e.PedidoGerado = {s.Status == 9, s.Status == 9 && ocioso};
        }
        e.Finalizar = {};
        return e;
    }

    for (TEstadoAcao* a : {&e.Finalizar, &e.Cancelar, &e.Liberar, &e.Estornar, &e.Atender, &e.ConsultaNotas})
        a->Visivel = true;
    e.Liberar.Habilitada = direito("actLiberarPedidoVenda") && ocioso && entre(1, 2);
    e.Estornar.Habilitada = direito("actEstornarLibPedVenda") && ocioso && s.Status == 3 && !s.PossuiNotas;
    e.Atender.Habilitada =
        direito("actAtendimentoPedidoVenda") && ocioso && s.AtendimentoDisponivel && (s.Status == 3 || s.Status == 5);
    if (!direito("actFinalizaPedVenda"))
        e.Finalizar.Habilitada = false;
    else if (s.Ativo && s.Status != 1)
        // A released order that will not be billed further is settled as a
        // partly billed one is: both are what the order itself accepts.
        e.Finalizar.Habilitada = ocioso && (s.Status == 3 || s.Status == 5);
    e.Cancelar.Habilitada = direito("actCancelarPedVenda") && ocioso && entre(1, 3) && !s.PossuiNotas;
    e.ConsultaNotas.Habilitada = ocioso && s.PossuiNotas;
    return e;
}

void TfraPedidoSaidaOperacoes::Aplica(const TSituacaoOperacoes& situacao)
{
    m_estado = CalculaEstado(situacao);
    const QList<QPair<QAction*, TEstadoAcao>> acoes{
        {actFinalizarPedidoSaida, m_estado.Finalizar}, {actCancelarPedidoSaida, m_estado.Cancelar},
        {actLiberarPedido, m_estado.Liberar},          {actEstornaLiberacaoPedido, m_estado.Estornar},
        {actAtendimentoPedidoVenda, m_estado.Atender}, {actConsultaNotasGeradas, m_estado.ConsultaNotas},
        {actComissoesPedido, m_estado.Comissao},       {actLiberarOrcamento, m_estado.LiberarOrc},
        {actEstornarLiberacaoOrc, m_estado.EstornarOrc}, {actGerarPedido, m_estado.GerarPedido},
        {actCancelarOrcamento, m_estado.CancelarOrc},  {actImprimirPedido, m_estado.Imprimir},
        {actEmailPedido, m_estado.Email},              {actConsultarRM, m_estado.ConsultarRM},
        {actImpressTermica, m_estado.ImpressTermica},  {actPedidoGerado, m_estado.PedidoGerado},
    };
    for (const auto& [acao, estado] : acoes) {
        acao->setVisible(estado.Visivel);
        acao->setEnabled(estado.Habilitada);
    }
    if (m_estado.PedidoGerado.Visivel && Pedido && Pedido()) {
        QString texto;
        TPedidoSaidaHandle::NumeroPedidoGerado(Chave(), texto);
        actPedidoGerado->setText(texto);
    }
}

TPedidoSaida& TfraPedidoSaidaOperacoes::PedidoAtual() const
{
    TPedidoSaida* pedido = Pedido ? Pedido() : nullptr;
    if (!pedido || !pedido->Active() || pedido->IsEmpty())
        throw EKxError(QStringLiteral("-Nenhum pedido selecionado."));
    return *pedido;
}

qint64 TfraPedidoSaidaOperacoes::Chave() const
{
    return PedidoAtual().GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
}

void TfraPedidoSaidaOperacoes::Reler()
{
    if (Recarrega)
        Recarrega();
}

void TfraPedidoSaidaOperacoes::FinalizarPedido()
{
    TPedidoSaida& pedido = PedidoAtual();
    if (Pergunta(QStringLiteral("Confirma Finalizar Pedido?")) != IDYES)
        return;
    if (TPedidoSaidaFacade::ExisteNotaAguardandoFaturamento(Chave())) {
        Mensagem(QStringLiteral("Existem Notas Aguardando Faturamento!\n\r\n\rImpossível Continuar!"));
        return;
    }
    TPedidoSaidaFacade::Finalizar(pedido);
    Reler();
}

void TfraPedidoSaidaOperacoes::CancelarPedido()
{
    using namespace frapedidosaidaoperacoes;
    TPedidoSaida& pedido = PedidoAtual();
    const qint64 chave = Chave();
    if (Pergunta(QStringLiteral("Confirma Cancelamento do Pedido?")) == IDNO)
        return;
    TPedidoSaidaFacade::Cancelar(pedido);
    Reler();
    // The quotation and the requisitions follow only an order that was in
    // fact cancelled: a reason dialog closed without confirming leaves them.
    TPedidoSaida& depois = PedidoAtual();
    if (depois.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus) != TPedidoSaida::stCancelado)
        return;
    QString numero;
    QString cliente;
    const qint64 orcamento = TPedidoSaidaFacade::GetOrcamentoOrigem(depois, numero, cliente);
    if (orcamento > 0) {
        const QString dados = QStringLiteral("Nº: [") + numero + QStringLiteral("]") + kQuebra + kQuebra +
                              QStringLiteral("Cliente: [") + cliente + QStringLiteral("]");
        if (Pergunta(QStringLiteral("Confirma Cancelamento do Orçamento vinculado?") + kQuebra + kQuebra + dados) ==
            IDYES) {
            TPedidoSaidaFacade::CancelarOrcamentoVinculado(orcamento);
        } else {
            TKxTransacao transacao;
            TPedidoSaidaHandle::AlteraStatusPedido(orcamento, TPedidoSaida::stAberto);
            transacao.Commit();
            Mensagem(QStringLiteral("O Orçamento vinculado ") + dados + kQuebra + kQuebra +
                     QStringLiteral("está com status [ABERTO]!"));
        }
    }
    TSqlComando sql;
    TPedidoSaidaFacade::SqlRMsDoPedido(chave, sql);
    std::unique_ptr<TKxDataSet> rms = sql.CriaQuery();
    rms->Open();
    if (rms->IsEmpty() || Pergunta(QStringLiteral("Confirma Cancelamento da Requisição de Materiais?")) != IDYES)
        return;
    for (rms->First(); !rms->Eof(); rms->Next()) {
        const qint64 chaveRm = rms->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        try {
            TRm rm;
            if (!rm.LoadByPk(chaveRm))
                throw EKxError(QString());
            TRmFacade::CancelaRM(rm);
        } catch (const EKxError&) {
            Mensagem(QStringLiteral("Não foi possível cancelar a Requisição de Material: ") + QString::number(chaveRm));
        }
    }
}

// Every item whose product group keeps serial numbers carries at least one
// for this client and order; the first that does not stops the release.
bool TfraPedidoSaidaOperacoes::ItensComNumeroSerie(TPedidoSaida& pedido)
{
    TItemPedidoSaida* itens = pedido.GetItems();
    const qint64 cliente = pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    TItemLoteRegistroHandle registros(TItemLoteRegistroHandle::TipoPedidoSaida);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString produto = itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
        if (!TProdutoLoteDAO::GrupoDoProdutoTemGrupoLote(produto))
            continue;
        registros.CarregaRegistrosItem(itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota), cliente, chave);
        if (registros.RegistrosItem() && !registros.RegistrosItem()->IsEmpty())
            continue;
        Mensagem(QStringLiteral("Produto: ") + produto + QStringLiteral(" , está sem número de série."));
        return false;
    }
    return true;
}

bool TfraPedidoSaidaOperacoes::ConfirmaLiberacao(TPedidoSaida& pedido)
{
    using namespace frapedidosaidaoperacoes;
    if (TPedidoSaidaLiberacaoHandle::PedidoSemComissao(pedido) &&
        Pergunta(QStringLiteral("Comissão não foi lançada, confirma a liberação sem comissão ?")) == IDNO)
        return false;
    if (Preferencia(TPrefComercial::NrSerieItem) == QLatin1String("1") && !ItensComNumeroSerie(pedido))
        return false;
    if (Preferencia(TPrefComercial::ComissaoFaixaCusto) == QLatin1String("1")) {
        TItemPedidoSaida* itens = pedido.GetItems();
        const QDate data = pedido.GetFieldAsDateTime(TPedidoNota::dataGeracao).date();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (!TPedidoSaidaHandle::MargemForaDaFaixa(*itens, data))
                continue;
            Mensagem(QStringLiteral("A comissão do produto ") +
                     itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed() +
                     QStringLiteral(" está fora da faixa de custo. Ao confirmar, um supervisor deve liberar o "
                                    "pedido."));
            QString login;
            // Only a login whose password the dialog checked can release it.
            const bool confirmado = Hooks.Autorizacao && Hooks.Autorizacao(login);
            if (confirmado && login.trimmed().toUpper() == LoginLiberaFaixaCusto())
                break;
            if (confirmado)
                Mensagem(QStringLiteral("Usuario não tem permissão para liberar esse Pedido."));
            return false;
        }
    }
    return Pergunta(QStringLiteral("Confirma Liberação de Pedido?")) == IDYES;
}

void TfraPedidoSaidaOperacoes::LiberarPedido()
{
    Reler();
    TPedidoSaida& pedido = PedidoAtual();
    if (!ConfirmaLiberacao(pedido))
        return;
    try {
        TPedidoSaidaFacade::Liberar(pedido);
    } catch (const EKxAbort&) {
        Reler();
        throw;
    } catch (const EKxError& erro) {
        Reler();
        throw EKxError(erro.Message());
    }
    Reler();
}

void TfraPedidoSaidaOperacoes::EstornarLiberacao()
{
    TPedidoSaida& pedido = PedidoAtual();
    if (Pergunta(QStringLiteral("Confirma o Estorno da Liberação do Pedido?")) != IDYES)
        return;
    TPedidoSaidaFacade::EstornarLiberacao(pedido);
    Reler();
}

void TfraPedidoSaidaOperacoes::AtenderPedido()
{
    TPedidoSaida& pedido = PedidoAtual();
    TPedidoNotaImposto* imposto = pedido.GetImposto();
    const bool semIpi = !imposto || !imposto->Active() || imposto->IsEmpty() ||
                        imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI).IsZero();
    if (semIpi && pedido.GetFieldAsString(TPedidoNota::DesdobramentoIPI).trimmed() == QLatin1String("2"))
        throw EKxError(QStringLiteral("-Não é possível desdobramento com IPI zerado!"));
    if (Hooks.AtenderPedido)
        Hooks.AtenderPedido(pedido.GetFieldAsInteger(TPedidoNota::fk_empresa),
                            pedido.GetFieldAsString(TPedidoNota::numero).trimmed());
    Reler();
}

void TfraPedidoSaidaOperacoes::ConsultaNotasGeradas()
{
    TFrmPedidoSaidaNotasNNF::Executa(&PedidoAtual());
}

void TfraPedidoSaidaOperacoes::LiberarOrcamento()
{
    TPedidoSaida& orcamento = PedidoAtual();
    TCliForGeneric* cliente = orcamento.GetCliFor();
    auto marcado = [cliente](int coluna) {
        return cliente && !cliente->IsEmpty() && cliente->GetFieldAsString(coluna).trimmed() == QLatin1String("1");
    };
    const qint64 chaveCliente = orcamento.GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    if (marcado(TCliForGeneric::preCliente) && !marcado(TCliForGeneric::cliente) &&
        Pergunta(QStringLiteral("Cadastro definido como pré-cliente - deseja passar o mesmo para cliente ?")) == IDYES &&
        Hooks.AbreCliente)
        Hooks.AbreCliente(chaveCliente);
    TCliForGeneric relido;
    if (!relido.LoadByPk(chaveCliente) || relido.GetFieldAsString(TCliForGeneric::cliente).trimmed() != QLatin1String("1")) {
        Mensagem(QStringLiteral("Você definiu o pré-cliente como fornecedor"));
        return;
    }
    if (Pergunta(QStringLiteral("Confirma Liberação do orçamento?")) != IDYES)
        return;
    TPedidoSaidaFacade::LiberarOrcamento(orcamento);
    Reler();
}

void TfraPedidoSaidaOperacoes::EstornarLiberacaoOrcamento()
{
    TPedidoSaida& orcamento = PedidoAtual();
    if (Pergunta(QStringLiteral("Confirma o Estorno da Liberação do Orçamento ?")) != IDYES)
        return;
    TPedidoSaidaFacade::EstornarLiberacao(orcamento);
    Reler();
}

void TfraPedidoSaidaOperacoes::GerarPedido()
{
    TPedidoSaida& orcamento = PedidoAtual();
    if (Pergunta(QStringLiteral("Confirma geração do pedido de saída?")) != IDYES)
        return;
    QString numero = QStringLiteral("##########");
    if (!Hooks.PedeTexto || !Hooks.PedeTexto(QStringLiteral("Número do pedido"), QStringLiteral("Digite o número do pedido"), numero))
        return;
    QString gerado;
    TPedidoSaidaFacade::GerarPedido(orcamento, numero, gerado);
    Reler();
    if (gerado.trimmed().isEmpty())
        return;
    CaixaMensagem(QStringLiteral("Gerado o pedido de número: ") + gerado.trimmed(), QStringLiteral("Confirmação"),
                  MB_ICONEXCLAMATION, MB_OK);
    actGerarPedido->setEnabled(false);
    actCancelarOrcamento->setEnabled(false);
}

void TfraPedidoSaidaOperacoes::CancelarOrcamento()
{
    TPedidoSaida& orcamento = PedidoAtual();
    if (Pergunta(QStringLiteral("Confirma Cancelamento do Pedido?")) != IDYES)
        return;
    TPedidoSaidaFacade::CancelarOrcamento(orcamento);
    Reler();
}

void TfraPedidoSaidaOperacoes::Imprimir()
{
    if (Modo == TModoPedidoSaida::Orcamento)
        TPedidoSaidaFacade::ImprimirOrcamento(PedidoAtual());
    else
        TPedidoSaidaFacade::Imprimir(PedidoAtual());
}

void TfraPedidoSaidaOperacoes::ImprimirTermica()
{
    TPedidoSaidaFacade::ImprimirTermica(PedidoAtual());
}

void TfraPedidoSaidaOperacoes::EnviarEmail()
{
    TPedidoSaidaHandle::EnviarPedidoPorEmail(PedidoAtual());
}

void TfraPedidoSaidaOperacoes::ConsultarRM()
{
    TFrmPedidoSaidaRMNNF::Executa(&PedidoAtual());
}

void TfraPedidoSaidaOperacoes::Comissao()
{
    TPedidoSaida& pedido = PedidoAtual();
    AbreComissaoDocumento(Chave(), pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor),
                          pedido.GetFieldAsDateTime(TPedidoNota::dataGeracao).date(), false);
}

void TfraPedidoSaidaOperacoes::PedidoGerado()
{
    TPedidoSaidaHandle::AbrePedidoGerado(Chave());
}

#include "frmatendimentorm.h"

#include "atendimentormhandle.h"
#include "rmdao.h"
#include "rmhandle.h"

#include "checkacess.h"
#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "erpinfo.h"
#include "estoque.h"
#include "formlauncher.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "msgstack.h"
#include "prefcomercial.h"
#include "reservaprodutodao.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmatendimentorm {

using wizardpaginas::NovaPagina;
using wizardpaginas::Layout;
using wizardpaginas::Coluna;
using wizardpaginas::Grade;

QLineEdit* Edit(QWidget* pai, const char* nome)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    return edit;
}

QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

TPrefComercial* Preferencia()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa ? empresa->GetPrefComercial() : nullptr;
}

int PreferenciaInteira(int coluna)
{
    TPrefComercial* pref = Preferencia();
    return pref && pref->Active() && !pref->IsEmpty() ? pref->GetFieldAsInteger(coluna) : 0;
}

TKxField* F(TKxClientDataSet* dados, const char* campo)
{
    return dados->FieldByName(QString::fromLatin1(campo));
}

const char* const kStatus[] = {"EM ABERTO", "LIBERADA", "ATENDIDA PARCIAL", "ATENDIDA TOTAL", "LIQUIDADA"};

} // namespace frmatendimentorm

namespace fa = frmatendimentorm;

TFrmAtendimentoRM::TFrmAtendimentoRM(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TAtendimentoRMHandle>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmAtendimentoRM"));
    setWindowTitle(QStringLiteral("Atendimento de Requisição de Materiais"));
    resize(900, 620);
    m_dsTemp = new TKxDataSource(this);
    m_dsRequisicoes = new TKxDataSource(this);
    m_dsLinhas = new TKxDataSource(this);
    m_dsGuias = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros para Seleção das Requsições"));
    Label2->setText(QStringLiteral("Este processo gera Controle Interno de Estoque, a partir da Requisição de Material."));
    auto* filtros = new QVBoxLayout;
    const auto linha = [this, filtros](const QString& legenda, QLayout* campo) {
        auto* rotulo = new QLabel(legenda, tsBegin);
        filtros->addWidget(rotulo);
        filtros->addLayout(campo);
    };
    dtDe = new QDateEdit(tsBegin);
    dtDe->setObjectName(QStringLiteral("dtDe"));
    dtAte = new QDateEdit(tsBegin);
    dtAte->setObjectName(QStringLiteral("dtAte"));
    for (QDateEdit* data : {dtDe, dtAte}) {
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setCalendarPopup(true);
    }
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(dtDe);
    periodo->addWidget(new QLabel(QStringLiteral(" Até "), tsBegin));
    periodo->addWidget(dtAte);
    periodo->addStretch(1);
    linha(QStringLiteral("Programação de"), periodo);
    edtRm = fa::Edit(tsBegin, "edtRm");
    edtRm->setMaximumWidth(150);
    auto* especifica = new QHBoxLayout;
    especifica->addWidget(edtRm);
    especifica->addStretch(1);
    linha(QStringLiteral("Req. Material Específica "), especifica);
    lcOperacao = new TKxLocateCode(tsBegin);
    lcOperacao->setObjectName(QStringLiteral("lcOperacao"));
    lcOperacao->SetCaption(QStringLiteral("Oper.Física"));
    lcOperacao->LocateTable = QStringLiteral("fatOperFisica");
    lcOperacao->SetLocateKeyField(QStringLiteral("PK_OPERFISICA"));
    lcOperacao->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lcOperacao->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
    filtros->addSpacing(8);
    filtros->addWidget(lcOperacao);
    cbStatus = new QComboBox(tsBegin);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItem(QStringLiteral("Todas as RMs pendentes"), 0);
    cbStatus->addItem(QStringLiteral("Somente Liberadas"), 2);
    cbStatus->addItem(QStringLiteral("Somente Atend. Parcial"), 3);
    auto* status = new QHBoxLayout;
    status->addWidget(cbStatus);
    status->addStretch(1);
    linha(QStringLiteral("Filtrar por Status"), status);
    fa::Layout(tsBegin)->addLayout(filtros);
    fa::Layout(tsBegin)->addStretch();

    tbsRM = fa::NovaPagina(Pages, QStringLiteral("Selecione os itens e quantidades a atender"), "tbsRM");
    fa::Layout(tbsRM)->addWidget(
        new QLabel(QStringLiteral("Selecione a RM e os Itens serem gerados no Controle Interno de Estoque."), tbsRM));
    dbgRM = fa::Grade(tbsRM, "dbgRM", m_dsRequisicoes,
                      {fa::Coluna("PK_RM", "Código", 70), fa::Coluna("CODIGO", "Custo", 70),
                       fa::Coluna("NOMECUSTO", "Nome Custo", 200), fa::Coluna("DATA", "Data Cadastro", 90),
                       fa::Coluna("FK_RMSTATUS", "Status", 120)});
    dbgRM->setMaximumHeight(150);
    dbgRM->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn& coluna) {
        if (coluna.FieldName != QLatin1String("FK_RMSTATUS") || !field)
            return;
        const int status = m_handle->Requisicoes()->ValueAt(dbgRM->MaskRow(), field->Index()).toInt();
        if (status >= 1 && status <= 5)
            texto = QString::fromLatin1(fa::kStatus[status - 1]);
    };
    fa::Layout(tbsRM)->addWidget(dbgRM);
    dbgRMItem = fa::Grade(tbsRM, "dbgRMItem", m_dsLinhas,
                          {fa::Coluna("Data", "Data Prog", 80), fa::Coluna("fk_produto", "Produto", 90),
                           fa::Coluna("descricaoRed", "Descrição do Produto", 220),
                           fa::Coluna("quantPendente", "Qtd. Pendente", 90),
                           fa::Coluna("quantAtender", "Qtd. Saida Estoque", 100),
                           fa::Coluna("quantComprar", "Qtd. Comprar", 90),
                           fa::Coluna("quantProduzir", "Qtd. Produzir", 90),
                           fa::Coluna("fk_unidadeFisica", "Unidade Física", 70)});
    dbgRMItem->OnRowTextColor = [this](int linha) -> QColor {
        if (m_modoRecebimento)
            return {};
        TKxDataSet* linhas = m_handle->Linhas();
        const TKxDecimal estoque = linhas->ValueAt(linha, fa::F(linhas, "quantAtendidaEst")->Index()).value<TKxDecimal>();
        const TKxDecimal necessaria =
            linhas->ValueAt(linha, fa::F(linhas, "quantNecessaria")->Index()).value<TKxDecimal>();
        if (estoque <= TKxDecimal())
            return Qt::red;
        return necessaria > estoque ? Qt::blue : QColor(Qt::darkGreen);
    };
    fa::Layout(tbsRM)->addWidget(dbgRMItem);
    auto* campos = new QGridLayout;
    lblQuantidade = new QLabel(QStringLiteral("Qtd. Saida Estoque"), tbsRM);
    quantidade = fa::Edit(tbsRM, "quantidade");
    edtComprar = fa::Edit(tbsRM, "edtComprar");
    edtProduzir = fa::Edit(tbsRM, "edtProduzir");
    edtUnidade = fa::Edit(tbsRM, "edtUnidade");
    edtUnidade->setReadOnly(true);
    campos->addWidget(lblQuantidade, 0, 0);
    campos->addWidget(quantidade, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Qtd. Comprar"), tbsRM), 0, 1);
    campos->addWidget(edtComprar, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Qtd. Produzir"), tbsRM), 0, 2);
    campos->addWidget(edtProduzir, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Unidade Física"), tbsRM), 0, 3);
    campos->addWidget(edtUnidade, 1, 3);
    fa::Layout(tbsRM)->addLayout(campos);
    memDescricao = new QPlainTextEdit(tbsRM);
    memDescricao->setObjectName(QStringLiteral("memDescricao"));
    memDescricao->setReadOnly(true);
    memDescricao->setMaximumHeight(50);
    fa::Layout(tbsRM)->addWidget(memDescricao);
    auto* legenda = new QHBoxLayout;
    const std::pair<const char*, const char*> cores[] = {{"Não Atendido Pelo Estoque", "red"},
                                                         {"Estoque Atende Parcialmente", "blue"},
                                                         {"Estoque Suficiente", "darkgreen"},
                                                         {"Somente Entrada", "black"}};
    for (const auto& [texto, cor] : cores) {
        auto* rotulo = new QLabel(QString::fromUtf8(texto), tbsRM);
        rotulo->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(cor)));
        legenda->addWidget(rotulo);
    }
    legenda->addStretch();
    fa::Layout(tbsRM)->addLayout(legenda);
    connect(quantidade, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { quantidadeExit(); }); });
    connect(edtComprar, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { ComprarExit(); }); });
    connect(edtProduzir, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { ProduzirExit(); }); });
    dbgRMItem->OnAfterSelect = [this](TKxDbGrid*) { MostraLinha(); };

    tbsFinal = fa::NovaPagina(Pages, QStringLiteral("Processamento"), "tbsFinal");
    lblFinalizar = new QLabel(QStringLiteral("Clique em Finalizar para Concluir o Atendimento de Requisição."), tbsFinal);
    lblFinalizar->setObjectName(QStringLiteral("lblFinalizar"));
    fa::Layout(tbsFinal)->addWidget(lblFinalizar);
    dbgGuias = fa::Grade(tbsFinal, "dbgGuias", m_dsGuias,
                         {fa::Coluna("PK_CONTROLEINTERNOEST", "ID", 70), fa::Coluna("SOLICITANTE", "Solicitante ", 150),
                          fa::Coluna("OBS", "Observação", 350)});
    fa::Layout(tbsFinal)->addWidget(dbgGuias);
    btnGuia = new QPushButton(QStringLiteral("Imprimir Guia Remessa"), tbsFinal);
    btnGuia->setObjectName(QStringLiteral("btnGuia"));
    fa::Layout(tbsFinal)->addWidget(btnGuia);
    connect(btnGuia, &QPushButton::clicked, this, [this] { KxProtege([this] { ImprimeGuia(); }); });
    lblMotivo = new QLabel(QStringLiteral("Consideração sobre divergência"), tbsFinal);
    memMotivo = new QPlainTextEdit(tbsFinal);
    memMotivo->setObjectName(QStringLiteral("memMotivo"));
    fa::Layout(tbsFinal)->addWidget(lblMotivo);
    fa::Layout(tbsFinal)->addWidget(memMotivo);

    TbsGuiaRemessa = fa::NovaPagina(Pages, QStringLiteral("Finalizar"), "TbsGuiaRemessa");
    fa::Layout(TbsGuiaRemessa)->addWidget(
        new QLabel(QStringLiteral("Clique em Finalizar para Concluir o Atendimento de Requisição."), TbsGuiaRemessa));
    fa::Layout(TbsGuiaRemessa)->addStretch();

    // Finalizar runs the second step before the wizard closes.
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TFrmAtendimentoRM::~TFrmAtendimentoRM() = default;

bool TFrmAtendimentoRM::UsaGuia() const
{
    return fa::Config("UsaGuiaRemessa") == QLatin1String("1");
}

void TFrmAtendimentoRM::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    dtDe->setDate(agora.addDays(-90).date());
    dtAte->setDate(agora.date());
    for (const auto& [nome, tipo, tamanho] : {std::tuple<const char*, TFieldType, int>{"fk_operFisica", ftString, 10},
                                              {"AlertaMotivo", ftBoolean, 0},
                                              {"StatusParaAtender", ftInteger, 0}}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = tipo;
        campo.Size = tamanho;
        m_temp->FieldDefs().append(campo);
    }
    m_temp->CreateDataSet();
    m_temp->Append();
    fa::F(m_temp.get(), "AlertaMotivo")->SetAsBoolean(false);
    m_dsTemp->SetDataSet(m_temp.get());
    lcOperacao->SetDataSource(m_dsTemp);
    lcOperacao->SetDataField(QStringLiteral("fk_operFisica"));

    const bool guia = UsaGuia();
    lblFinalizar->setVisible(!guia);
    dbgGuias->setVisible(guia);
    btnGuia->setVisible(guia);
    SetPaginas(guia ? QList<QWidget*>{tsBegin, tbsRM, tbsFinal, TbsGuiaRemessa}
                    : QList<QWidget*>{tsBegin, tbsRM, tbsFinal});
    TPrefComercial* pref = fa::Preferencia();
    if (pref && pref->Active() && !pref->IsEmpty() &&
        pref->GetFieldAsString(TPrefComercial::ReqMatOperSaida).trimmed() == QLatin1String("1"))
        lcOperacao->LocateTable = QStringLiteral("VIEW_OPERFISICASAIDA");
}

int TFrmAtendimentoRM::OperacaoProposta(qint64 ordemProducao)
{
    const int producao = fa::PreferenciaInteira(TPrefComercial::Fk_OpFisicaAtendRMprod);
    if (ordemProducao > 0 && producao > 0)
        return producao;
    const int transferencia = fa::PreferenciaInteira(TPrefComercial::Fk_OpFisicaTransfAuto);
    return transferencia > 0 ? transferencia : 0;
}

void TFrmAtendimentoRM::SetOperacao(int operacao)
{
    CreateForm();
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    TKxField* campo = fa::F(m_temp.get(), "fk_operFisica");
    if (operacao > 0)
        campo->SetAsString(QString::number(operacao));
    else
        campo->Clear();
}

void TFrmAtendimentoRM::Executa(qint64 rm, qint64 ordemProducao)
{
    TFrmAtendimentoRM wizard(KxMainWindow());
    wizard.CreateForm();
    wizard.edtRm->setText(rm > 0 ? QString::number(rm) : QString());
    wizard.SetOperacao(OperacaoProposta(ordemProducao));
    KxExecModal(&wizard);
}

bool TFrmAtendimentoRM::AlertaMotivo() const
{
    return fa::F(m_temp.get(), "AlertaMotivo")->AsBoolean();
}

bool TFrmAtendimentoRM::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tbsRM) {
        const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
        if (empresa <= 0 || !dtDe->date().isValid() || !dtAte->date().isValid() ||
            fa::F(m_temp.get(), "fk_operFisica")->AsString().trimmed().toInt() <= 0) {
            Mensagem(QStringLiteral("Informe a empresa, o período e a operação física."));
            return false;
        }
        return true;
    }
    if (nextPage == tbsFinal) {
        if (m_handle->Linhas()->IsEmpty()) {
            Mensagem(QStringLiteral("Nenhum item selecionado para atendimento."));
            return false;
        }
        QString mensagem;
        if (!m_handle->ValidaQuantidades(mensagem)) {
            Mensagem(mensagem);
            return false;
        }
    }
    return true;
}

void TFrmAtendimentoRM::CarregaLinhas()
{
    const int operacao = fa::F(m_temp.get(), "fk_operFisica")->AsString().trimmed().toInt();
    TCheckAcess* acesso = CheckAcess();
    const bool produz = !acesso || !acesso->Ativo() || acesso->TemAcesso(QStringLiteral("actOrdemProducao"));
    const QVector<kxsql::TRow> entradas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT COUNT(1) AS TOTAL FROM FATOPERFISICAADJ WHERE TIPOLANCAMENTO = 'E' AND FK_OPERFISICA = :OP"),
        {{QStringLiteral("OP"), operacao}});
    m_modoRecebimento = !entradas.isEmpty() && kxsql::Key(entradas[0][0]) == 1 &&
                        operacao != fa::PreferenciaInteira(TPrefComercial::Fk_OpFisicaAtendRMprod);
    Pages->setTabText(Pages->indexOf(tbsRM), m_modoRecebimento
                                                 ? QStringLiteral("Selecione os itens e quantidades a RECEBER")
                                                 : QStringLiteral("Selecione os itens e quantidades a atender"));
    dbgRMItem->Columns()[4].Title =
        m_modoRecebimento ? QStringLiteral("Qtd. Recebida") : QStringLiteral("Qtd. Saida Estoque");
    dbgRMItem->ColumnsChanged();
    lblQuantidade->setText(m_modoRecebimento ? QStringLiteral("Qtd. Recebida") : QStringLiteral("Qtd. Saida Estoque"));
    edtComprar->setEnabled(!m_modoRecebimento);
    edtProduzir->setEnabled(produz && !m_modoRecebimento);
    const bool custoPorItem = fa::Config("CentroDeCustoPorItemRM") == QLatin1String("1");
    dbgRM->SetColumnVisible(1, !custoPorItem);
    dbgRM->SetColumnVisible(2, !custoPorItem);

    m_handle->ModoRecebimento = m_modoRecebimento;
    bool ok = false;
    const qint64 rm = edtRm->text().trimmed().toLongLong(&ok);
    m_handle->CarregaRequisicoes(RunTimeSession()->GetERPInfo()->IdEmpresa, operacao,
                                 cbStatus->currentData().toInt(), ok ? rm : 0, dtDe->date(), dtAte->date());
    m_handle->LigaRequisicoes(m_dsRequisicoes);
    m_handle->LigaLinhas(m_dsLinhas);
    dbgRM->Rebind();
    dbgRMItem->Rebind();
    MostraLinha();
}

void TFrmAtendimentoRM::MostraLinha()
{
    TKxDataSet* linhas = m_handle->Linhas();
    if (!linhas->Active() || linhas->IsEmpty()) {
        for (QLineEdit* edit : {quantidade, edtComprar, edtProduzir, edtUnidade})
            edit->clear();
        memDescricao->clear();
        return;
    }
    quantidade->setText(fa::F(linhas, "quantAtender")->DisplayText());
    edtComprar->setText(fa::F(linhas, "quantComprar")->DisplayText());
    edtProduzir->setText(fa::F(linhas, "quantProduzir")->DisplayText());
    edtUnidade->setText(fa::F(linhas, "fk_unidadeFisica")->AsString());
    memDescricao->setPlainText(fa::F(linhas, "descricao")->AsString());
}

void TFrmAtendimentoRM::GravaQuantidade(QLineEdit* edit, const char* campo)
{
    TKxDataSet* linhas = m_handle->Linhas();
    if (!linhas->Active() || linhas->IsEmpty())
        return;
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(edit->text().trimmed().isEmpty() ? QStringLiteral("0") : edit->text(), &valor) ||
        valor < TKxDecimal()) {
        edit->setText(fa::F(linhas, campo)->DisplayText());
        throw EKxError(QStringLiteral("-Quantidade inválida."));
    }
    linhas->Edit();
    fa::F(linhas, campo)->SetAsBCD(valor.Rescaled(5));
    linhas->Post();
}

void TFrmAtendimentoRM::quantidadeExit()
{
    TKxDataSet* linhas = m_handle->Linhas();
    if (!linhas->Active() || linhas->IsEmpty())
        return;
    GravaQuantidade(quantidade, "quantAtender");
    const QString produto = fa::F(linhas, "fk_produto")->AsString();
    const bool negativo =
        TRMDAO::SQLQuantidadeNegativa(produto).PrimeiroValor().toString().trimmed() == QLatin1String("1");
    const TKxDecimal estoque = fa::F(linhas, "quantAtendidaEst")->AsBCD();
    if (!negativo && !m_modoRecebimento && fa::F(linhas, "quantAtender")->AsBCD() > estoque) {
        Mensagem(QStringLiteral("Saldo Insuficiente"));
        linhas->Edit();
        fa::F(linhas, "quantAtender")->SetAsBCD(estoque);
        linhas->Post();
        quantidade->setText(fa::F(linhas, "quantAtender")->DisplayText());
    }
    if (fa::F(linhas, "quantAtender")->AsBCD() != fa::F(linhas, "quantPendente")->AsBCD()) {
        if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
            m_temp->Edit();
        fa::F(m_temp.get(), "AlertaMotivo")->SetAsBoolean(true);
    }
}

void TFrmAtendimentoRM::ComprarExit()
{
    GravaQuantidade(edtComprar, "quantComprar");
}

void TFrmAtendimentoRM::ProduzirExit()
{
    GravaQuantidade(edtProduzir, "quantProduzir");
}

void TFrmAtendimentoRM::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsRM && PaginaAnterior() == tsBegin) {
        KxProtege([this] { CarregaLinhas(); });
        return;
    }
    if (sheet != tbsFinal || PaginaAnterior() != tbsRM)
        return;
    DesabilitaBotoes({bwVoltar});
    HabilitaBotoes({bwFinalizar});
    lblMotivo->setVisible(AlertaMotivo());
    memMotivo->setVisible(AlertaMotivo());
    m_processando = true;
    try {
        TKxTransacao transacao;
        m_handle->GeraDocumentos();
        transacao.Commit();
    } catch (...) {
        DesabilitaBotoes({bwFinalizar});
        AtualizaBotoes();
        KxShowError(std::current_exception());
        return;
    }
    if (UsaGuia()) {
        try {
            TKxTransacao transacao;
            m_handle->FinalizaAtendimento(QString());
            transacao.Commit();
            m_processando = false;
        } catch (...) {
            DesabilitaBotoes({bwFinalizar});
            AtualizaBotoes();
            KxShowError(std::current_exception());
            return;
        }
        m_handle->LigaGuias(m_dsGuias);
        dbgGuias->Rebind();
    }
    AtualizaBotoes();
}

void TFrmAtendimentoRM::Finaliza()
{
    if (!UsaGuia() && m_processando) {
        try {
            TKxTransacao transacao;
            m_handle->FinalizaAtendimento(memMotivo->toPlainText());
            transacao.Commit();
            m_processando = false;
        } catch (...) {
            DesabilitaBotoes({bwFinalizar});
            AtualizaBotoes();
            close();
            throw;
        }
    }
    btnFinishClick();
}

void TFrmAtendimentoRM::ImprimeGuia()
{
    TKxDataSet* guias = m_handle->Guias();
    if (!guias->Active() || guias->IsEmpty())
        return;
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("ACTCOMESTCONINT")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de controle interno de estoque não está disponível."));
    DM()->MsgStack()->Push(nullptr, QStringLiteral("ManControleInternoEst"),
                           {QStringLiteral("CONTROLEINTERNOEST"),
                            fa::F(guias, "PK_CONTROLEINTERNOEST")->AsLargeInt(), true});
    acao->trigger();
}

void TFrmAtendimentoRM::closeEvent(QCloseEvent* event)
{
    if (m_processando) {
        m_handle->DescartaDocumentos();
        m_processando = false;
    }
    TGRFrmPadraoWizard::closeEvent(event);
}

// --- manual reservation

TfrmRMAtendimentoReserva::TfrmRMAtendimentoReserva(qint64 rm, int localOrigem, QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_rm(rm)
    , m_local(localOrigem)
{
    setObjectName(QStringLiteral("frmRMAtendimentoReserva"));
    setWindowTitle(QStringLiteral("Atendimento Reserva RM"));
    resize(700, 480);
    m_ds = new TKxDataSource(this);
    tsItens = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Itens a reservar"));
    Label2->hide();
    dbgItens = fa::Grade(tsItens, "dbgItens", m_ds,
                         {fa::Coluna("FK_RM", "RM", 60), fa::Coluna("PK_RMITEM", "Item", 60),
                          fa::Coluna("FK_PRODUTO", "Produto", 100), fa::Coluna("QUANTIDADE", "Qtde. RM", 90),
                          fa::Coluna("QUANTATENDIDA", "Qtde. Atendida", 90),
                          fa::Coluna("QTDRESERVA", "Qtde. Reservar", 90)});
    fa::Layout(tsItens)->addWidget(dbgItens);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Reservar"), tsItens));
    edtReservar = fa::Edit(tsItens, "edtReservar");
    linha->addWidget(edtReservar);
    btnTodos = new QPushButton(QStringLiteral("Reservar todos"), tsItens);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    btnNenhum = new QPushButton(QStringLiteral("Reservar Nenhum"), tsItens);
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    linha->addWidget(btnTodos);
    linha->addWidget(btnNenhum);
    linha->addStretch();
    fa::Layout(tsItens)->addLayout(linha);
    connect(btnTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { ReservarTodos(true); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { KxProtege([this] { ReservarTodos(false); }); });
    connect(edtReservar, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { ReservarExit(); }); });
    dbgItens->OnAfterSelect = [this](TKxDbGrid*) { ReservarEnter(); };
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        if (Grava())
            btnFinishClick();
    });
}

TfrmRMAtendimentoReserva::~TfrmRMAtendimentoReserva() = default;

void TfrmRMAtendimentoReserva::Executa(qint64 rm, int localOrigem)
{
    TfrmRMAtendimentoReserva tela(rm, localOrigem, KxMainWindow());
    tela.CreateForm();
    KxExecModal(&tela);
}

void TfrmRMAtendimentoReserva::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    KxProtege([this] {
        if (!m_itens) {
            TRMHandle::AbreReservas(m_rm, m_ds);
            m_itens = m_ds->DataSet();
            dbgItens->Rebind();
        }
        ReservarEnter();
    });
}

void TfrmRMAtendimentoReserva::ReservarTodos(bool todos)
{
    TRMHandle::PreencheQtdReserva(todos, m_ds);
    ReservarEnter();
}

void TfrmRMAtendimentoReserva::ReservarEnter()
{
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty()) {
        edtReservar->clear();
        return;
    }
    edtReservar->setText(m_itens->FieldByName(QStringLiteral("QTDRESERVA"))->DisplayText());
}

void TfrmRMAtendimentoReserva::ReservarExit()
{
    if (!m_itens || !m_itens->Active() || m_itens->IsEmpty())
        return;
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(edtReservar->text(), &valor) || valor < TKxDecimal()) {
        ReservarEnter();
        throw EKxError(QStringLiteral("-Quantidade inválida."));
    }
    // No more than what is still to serve of the item.
    const TKxDecimal limite = m_itens->FieldByName(QStringLiteral("QUANTIDADE"))->AsBCD() -
                              m_itens->FieldByName(QStringLiteral("QUANTATENDIDA"))->AsBCD();
    if (valor > limite)
        valor = limite;
    m_itens->Edit();
    m_itens->FieldByName(QStringLiteral("QTDRESERVA"))->SetAsBCD(valor.Rescaled(6));
    m_itens->Post();
    ReservarEnter();
}

bool TfrmRMAtendimentoReserva::Grava()
{
    if (!m_itens || !m_itens->Active())
        return true;
    try {
        TKxTransacao transacao;
        const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
        const TKxBookmark marca = m_itens->GetBookmark();
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
            const QString produto = m_itens->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString();
            const qint64 item = m_itens->FieldByName(QStringLiteral("PK_RMITEM"))->AsLargeInt();
            const int local = m_local > 0 ? m_local : TEstoque::LocalEstoquePadrao(produto, empresa);
            if (local <= 0)
                throw EKxError(QStringLiteral("Item %1 não possui Local de Estoque ativo para a empresa selecionada")
                                   .arg(produto));
            TReservaProdutoDAO::ExcluiReservaItem(item, local, produto, QStringLiteral("RM"));
            TReservaProdutoDAO::InsereReservaItem(item, local, produto,
                                                  m_itens->FieldByName(QStringLiteral("QTDRESERVA"))->AsBCD(),
                                                  QStringLiteral("RM"));
        }
        transacao.Commit();
        if (marca && m_itens->BookmarkValid(marca))
            m_itens->GotoBookmark(marca);
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

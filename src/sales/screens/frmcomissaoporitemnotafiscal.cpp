#include "frmcomissaoporitemnotafiscal.h"

#include "comissaoporitemnotafiscaldao.h"
#include "comissaoporitemnotafiscalhandle.h"

#include "config.h"
#include "formlauncher.h"
#include "kxchecklist.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmcomissaoporitem {

bool Ligada(const QString& nome)
{
    try {
        return GetConfigGeral()->GetValue(nome).toString().trimmed() == QLatin1String("1");
    } catch (const EKxError&) {
        return false;
    }
}

QLabel* Legenda(const QString& texto, const char* cor, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(QLatin1String(cor)));
    return label;
}

QPushButton* Botao(const char* nome, const QString& texto, QWidget* parent)
{
    auto* botao = new QPushButton(texto, parent);
    botao->setObjectName(QString::fromLatin1(nome));
    return botao;
}

TKxDbGrid* Grade(const char* nome, TKxDataSource* fonte, const QList<TKxDbGridColumn>& colunas, QWidget* parent)
{
    auto* grade = new TKxDbGrid(parent);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->SetDataSource(fonte);
    grade->Columns() = colunas;
    grade->ColumnsChanged();
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grade;
}

QColor CorVendedor(TKxDataSet* selecionados, int linha)
{
    TKxField* flag = selecionados->FindField(QStringLiteral("AdicionadoPeloSistema"));
    if (!flag)
        return QColor();
    return selecionados->ValueAt(linha, flag->Index()).toString().trimmed() == QLatin1String("1")
               ? QColor(Qt::red)
               : QColor(Qt::darkGreen);
}

} // namespace frmcomissaoporitem

TfrmComissaoPorItemNotaFiscal::TfrmComissaoPorItemNotaFiscal(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TComissaoPorItemNotaFiscalHandle>())
{
    using frmcomissaoporitem::Botao;
    using frmcomissaoporitem::Grade;
    setObjectName(QStringLiteral("frmComissaoPorItemNotaFiscal"));
    setWindowTitle(QStringLiteral("Comissões por ítem / nota fiscal"));
    resize(900, 640);
    m_dsDisponiveis = new TKxDataSource(this);
    m_dsSelecionados = new TKxDataSource(this);
    m_dsItensDisponiveis = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);
    m_dsDisponiveis->SetDataSet(m_handle->VendedoresDisponiveis());
    m_dsSelecionados->SetDataSet(m_handle->VendedoresSelecionados());
    m_dsItensDisponiveis->SetDataSet(m_handle->ItensDisponiveis());
    m_dsItens->SetDataSet(m_handle->ItensSelecionados());
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;

    // Sellers.
    tsVendedores = new QWidget;
    tsVendedores->setObjectName(QStringLiteral("tsVendedores"));
    auto* vendedores = new QHBoxLayout(tsVendedores);
    grdDisponiveis = Grade("grdDisponiveis", m_dsDisponiveis,
                           {coluna(QStringLiteral("NOME"), QStringLiteral("Vendedores disponíveis"), 300)}, tsVendedores);
    vendedores->addWidget(grdDisponiveis, 1);
    auto* botoes = new QVBoxLayout;
    btnAdiciona = Botao("btnAdiciona", QStringLiteral(">"), tsVendedores);
    btnRemove = Botao("btnRemove", QStringLiteral("<"), tsVendedores);
    edtRetorno = new QLineEdit(tsVendedores);
    edtRetorno->setObjectName(QStringLiteral("edtRetorno"));
    edtRetorno->hide();
    btnPesquisa = new TLookUpForm(tsVendedores);
    btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));
    btnPesquisa->ReturnFromField = QStringLiteral("Código");
    btnPesquisa->SetReturnToEdit(edtRetorno);
    botoes->addStretch(1);
    botoes->addWidget(btnAdiciona);
    botoes->addWidget(btnRemove);
    botoes->addWidget(btnPesquisa);
    botoes->addStretch(1);
    vendedores->addLayout(botoes);
    auto* selecionados = new QVBoxLayout;
    grdSelecionados = Grade("grdSelecionados", m_dsSelecionados,
                            {coluna(QStringLiteral("NOME"), QStringLiteral("Vendedores selecionados"), 300)},
                            tsVendedores);
    selecionados->addWidget(grdSelecionados, 1);
    auto* legenda = new QHBoxLayout;
    legenda->addWidget(frmcomissaoporitem::Legenda(QStringLiteral("Não confirmado"), "red", tsVendedores));
    legenda->addWidget(frmcomissaoporitem::Legenda(QStringLiteral("Confirmado"), "green", tsVendedores));
    legenda->addStretch(1);
    selecionados->addLayout(legenda);
    vendedores->addLayout(selecionados, 1);
    Pages->addTab(tsVendedores, QStringLiteral("Vendedores"));

    // Items.
    tsItens = new QWidget;
    tsItens->setObjectName(QStringLiteral("tsItens"));
    auto* itens = new QVBoxLayout(tsItens);
    auto* listas = new QHBoxLayout;
    grdVendedoresItens = Grade("grdVendedoresItens", m_dsSelecionados,
                               {coluna(QStringLiteral("NOME"), QStringLiteral("Vendedor"), 160)}, tsItens);
    listas->addWidget(grdVendedoresItens, 2);
    grdItensDisponiveis = Grade("grdItensDisponiveis", m_dsItensDisponiveis,
                                {coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Ítens disponíveis"), 220)}, tsItens);
    listas->addWidget(grdItensDisponiveis, 3);
    auto* botoesItens = new QVBoxLayout;
    btnAdicionaItem = Botao("btnAdicionaItem", QStringLiteral(">"), tsItens);
    btnRemoveItem = Botao("btnRemoveItem", QStringLiteral("<"), tsItens);
    btnMarcaTodos = Botao("btnMarcaTodos", QStringLiteral(">>"), tsItens);
    btnDesmarcaTodos = Botao("btnDesmarcaTodos", QStringLiteral("<<"), tsItens);
    botoesItens->addStretch(1);
    for (QPushButton* b : {btnAdicionaItem, btnRemoveItem, btnMarcaTodos, btnDesmarcaTodos})
        botoesItens->addWidget(b);
    botoesItens->addStretch(1);
    listas->addLayout(botoesItens);
    grdItens = Grade("grdItens", m_dsItens,
                     {coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Ítens selecionados"), 220),
                      coluna(QStringLiteral("PERCCOMISSAO"), QStringLiteral("% Com. Alternativa"), 110)},
                     tsItens);
    listas->addWidget(grdItens, 4);
    itens->addLayout(listas, 1);

    auto* cota = new QGroupBox(QStringLiteral("Comissão"), tsItens);
    cota->setObjectName(QStringLiteral("grpComissao"));
    auto* grade = new QGridLayout(cota);
    rbTodas = new QRadioButton(QStringLiteral("Todas as parcelas"), cota);
    rbTodas->setObjectName(QStringLiteral("rbTodas"));
    rbAPartir = new QRadioButton(QStringLiteral("A partir da parcela"), cota);
    rbAPartir->setObjectName(QStringLiteral("rbAPartir"));
    rbSelecionadas = new QRadioButton(QStringLiteral("Parcelas selecionadas"), cota);
    rbSelecionadas->setObjectName(QStringLiteral("rbSelecionadas"));
    auto edit = [this, cota](const char* nome, const QString& caption, const QString& campo) {
        auto* e = new TLabelDBEdit(cota);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(m_dsItens);
        e->SetDataField(campo);
        return e;
    };
    edtPercComissao = edit("edtPercComissao", QStringLiteral("% Com. Alternativa"), QStringLiteral("PERCCOMISSAO"));
    edtPercBase = edit("edtPercBase", QStringLiteral("% Bsc.alternativa"), QStringLiteral("PERCBASECOMISSAO"));
    edtValorFixo = edit("edtValorFixo", QStringLiteral("Valor Fixo"), QStringLiteral("VALORFIXOCOMISSAO"));
    chkValorItem = new QCheckBox(QStringLiteral("Valor do item"), cota);
    chkValorItem->setObjectName(QStringLiteral("chkValorItem"));
    btnObservacoes = Botao("btnObservacoes", QStringLiteral("Observações"), cota);
    btnCopiarValores = Botao("btnCopiarValores", QStringLiteral("Copiar valores"), cota);
    grade->setVerticalSpacing(20);
    grade->addWidget(rbTodas, 0, 0);
    grade->addWidget(rbAPartir, 1, 0);
    grade->addWidget(rbSelecionadas, 2, 0);
    grade->addWidget(edtPercComissao, 0, 1, 2, 1, Qt::AlignBottom);
    grade->addWidget(edtPercBase, 0, 2, 2, 1, Qt::AlignBottom);
    grade->addWidget(edtValorFixo, 0, 3, 2, 1, Qt::AlignBottom);
    grade->addWidget(chkValorItem, 2, 1);
    grade->addWidget(btnObservacoes, 2, 2);
    grade->addWidget(btnCopiarValores, 2, 3);
    itens->addWidget(cota);

    grpParcelas = new QGroupBox(QStringLiteral("Parcelas"), tsItens);
    grpParcelas->setObjectName(QStringLiteral("grpParcelas"));
    auto* parcelas = new QVBoxLayout(grpParcelas);
    lstParcelas = new TKxCheckList(grpParcelas);
    lstParcelas->setObjectName(QStringLiteral("lstParcelas"));
    lstParcelas->setFlow(QListView::TopToBottom);
    lstParcelas->setWrapping(true);
    lstParcelas->setResizeMode(QListView::Adjust);
    for (int n = 1; n <= 36; ++n)
        lstParcelas->AddItem(QStringLiteral("%1º Parcela").arg(n));
    lstParcelas->setFixedHeight(150);
    parcelas->addWidget(lstParcelas);
    itens->addWidget(grpParcelas);
    Pages->addTab(tsItens, QStringLiteral("Ítens"));
    SetPaginas({tsVendedores, tsItens});

    auto cor = [this](int linha) { return frmcomissaoporitem::CorVendedor(m_handle->VendedoresSelecionados(), linha); };
    grdSelecionados->OnRowTextColor = cor;
    grdVendedoresItens->OnRowTextColor = cor;
    grdDisponiveis->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { AdicionaVendedor(); }); };
    grdSelecionados->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { RemoveVendedor(); }); };
    grdItensDisponiveis->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { AdicionaItem(); }); };
    grdItens->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { RemoveItem(); }); };
    grdItens->OnCellClick = [this](const TKxDbGridColumn&) { KxProtege([this] { AtualizaCota(); }); };
    connect(btnAdiciona, &QPushButton::clicked, this, [this] { KxProtege([this] { AdicionaVendedor(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { KxProtege([this] { RemoveVendedor(); }); });
    connect(btnAdicionaItem, &QPushButton::clicked, this, [this] { KxProtege([this] { AdicionaItem(); }); });
    connect(btnRemoveItem, &QPushButton::clicked, this, [this] { KxProtege([this] { RemoveItem(); }); });
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(); }); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { DesmarcaTodos(); }); });
    connect(btnCopiarValores, &QPushButton::clicked, this, [this] { KxProtege([this] { CopiaValores(); }); });
    connect(btnObservacoes, &QPushButton::clicked, this, [this] { KxProtege([this] { EditaObservacao(); }); });
    connect(chkValorItem, &QCheckBox::toggled, this, [this](bool marcado) {
        if (!m_atualizando)
            KxProtege([this, marcado] { ValorItemMarcado(marcado); });
    });
    btnPesquisa->AfterExecute = [this](TLookUpForm* busca) {
        if (!busca->Cancelado)
            KxProtege([this] { AdicionaPesquisado(edtRetorno->text()); });
    };
    const QList<QPair<QRadioButton*, QString>> escopos = {
        {rbTodas, QStringLiteral("0")}, {rbAPartir, QStringLiteral("1")}, {rbSelecionadas, QStringLiteral("2")}};
    for (const auto& escopo : escopos) {
        connect(escopo.first, &QRadioButton::toggled, this, [this, escopo](bool marcado) {
            if (marcado && !m_atualizando)
                KxProtege([this, escopo] { EscopoEscolhido(escopo.second); });
        });
    }
    lstParcelas->OnClickCheck = [this](int indice) { KxProtege([this, indice] { ParcelaClicada(indice); }); };
    m_dsSelecionados->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo && !m_atualizando)
            KxProtege([this] { VendedorMudou(); });
    };
    m_dsItens->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo && !m_atualizando)
            AtualizaCota();
    };

    disconnect(btnFinish, &QPushButton::clicked, nullptr, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TfrmComissaoPorItemNotaFiscal::~TfrmComissaoPorItemNotaFiscal()
{
    m_dsSelecionados->OnDataChange = nullptr;
    m_dsItens->OnDataChange = nullptr;
    for (TKxDataSource* fonte : {m_dsDisponiveis, m_dsSelecionados, m_dsItensDisponiveis, m_dsItens})
        fonte->SetDataSet(nullptr);
}

void TfrmComissaoPorItemNotaFiscal::Executa(qint64 documento, qint64 cliente, const QDate& data, bool contrato)
{
    TfrmComissaoPorItemNotaFiscal form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.m_documento = documento;
    form.m_cliente = cliente;
    form.m_data = data;
    form.m_contrato = contrato;
    form.CreateForm();
    KxExecModal(&form);
}

void TfrmComissaoPorItemNotaFiscal::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    KxProtege([this] { Abre(); });
}

void TfrmComissaoPorItemNotaFiscal::Abre()
{
    if (m_aberto)
        return;
    m_aberto = true;
    m_atualizando = true;
    try {
        m_handle->Abre(m_cliente, m_documento, m_data, m_contrato);
    } catch (...) {
        m_atualizando = false;
        throw;
    }
    m_atualizando = false;
    AtualizaPesquisa();
    AtualizaCota();
}

bool TfrmComissaoPorItemNotaFiscal::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsItens)
        return true;
    TKxDataSet* selecionados = m_handle->VendedoresSelecionados();
    if (selecionados->Active() && !selecionados->IsEmpty())
        return true;
    Mensagem(QStringLiteral("Você deve Selecionar um vendedor para prosseguir !"));
    return false;
}

void TfrmComissaoPorItemNotaFiscal::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsItens || !m_aberto)
        return;
    KxProtege([this] {
        m_atualizando = true;
        try {
            m_handle->MostraItens(QDate::currentDate(),
                                  frmcomissaoporitem::Ligada(QStringLiteral("AutomatizaSelItensComissao")));
        } catch (...) {
            m_atualizando = false;
            throw;
        }
        m_atualizando = false;
        AtualizaCota();
    });
}

void TfrmComissaoPorItemNotaFiscal::VendedorMudou()
{
    if (Pages->currentWidget() != tsItens)
        return;
    m_atualizando = true;
    try {
        m_handle->FiltraVendedorAtual();
        m_handle->AtualizaItensDisponiveis();
    } catch (...) {
        m_atualizando = false;
        throw;
    }
    m_atualizando = false;
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::AtualizaPesquisa()
{
    btnPesquisa->SetSQL({TComissaoPorItemNotaFiscalDAO::SQLPesquisaVendedores(m_handle->ListaVendedoresSelecionados()).Sql});
}

void TfrmComissaoPorItemNotaFiscal::AdicionaVendedor()
{
    TKxDataSet* disponiveis = m_handle->VendedoresDisponiveis();
    if (!disponiveis->Active() || disponiveis->IsEmpty())
        return;
    const qint64 vendedor = disponiveis->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
    m_handle->AdicionaVendedor();
    m_handle->AdicionaRelacionados(vendedor);
    m_handle->CarregaVendedoresDisponiveis(m_handle->ListaVendedoresSelecionados());
    AtualizaPesquisa();
}

void TfrmComissaoPorItemNotaFiscal::AdicionaPesquisado(const QString& codigo)
{
    bool ok = false;
    const qint64 vendedor = codigo.trimmed().toLongLong(&ok);
    TKxDataSet* disponiveis = m_handle->VendedoresDisponiveis();
    if (!ok || !disponiveis->Active() || !disponiveis->Locate(QStringLiteral("PK_CLIFOR"), vendedor))
        return;
    AdicionaVendedor();
}

void TfrmComissaoPorItemNotaFiscal::RemoveVendedor()
{
    m_handle->RemoveVendedor();
    m_handle->CarregaVendedoresDisponiveis(m_handle->ListaVendedoresSelecionados());
}

void TfrmComissaoPorItemNotaFiscal::AdicionaItem()
{
    m_handle->AdicionaItem(QDate::currentDate());
    m_handle->AtualizaItensDisponiveis();
    m_handle->ItensSelecionados()->First();
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::RemoveItem()
{
    m_handle->RemoveItem();
    m_handle->AtualizaItensDisponiveis();
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::MarcaTodos()
{
    m_atualizando = true;
    try {
        m_handle->MarcaTodos(QDate::currentDate());
    } catch (...) {
        m_atualizando = false;
        throw;
    }
    m_atualizando = false;
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::DesmarcaTodos()
{
    m_handle->DesmarcaTodos();
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::CopiaValores()
{
    m_handle->CopiaValores();
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::EditaObservacao()
{
    TKxDataSet* cotas = m_handle->ItensSelecionados();
    if (!cotas->Active() || cotas->IsEmpty())
        return;
    TKxField* observacao = cotas->FieldByName(QStringLiteral("OBSERVACAO"));
    const QString texto = InputBoxText(QStringLiteral("Observações necessárias"),
                                       QStringLiteral("Observações necessárias"), observacao->AsString());
    cotas->Edit();
    observacao->SetValue(texto);
    cotas->Post();
}

void TfrmComissaoPorItemNotaFiscal::EscopoEscolhido(const QString& escopo)
{
    TKxDataSet* cotas = m_handle->ItensSelecionados();
    if (!cotas->Active() || cotas->IsEmpty())
        return;
    cotas->Edit();
    cotas->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->SetValue(escopo);
    cotas->Post();
    AtualizaCota();
}

void TfrmComissaoPorItemNotaFiscal::ValorItemMarcado(bool marcado)
{
    TKxDataSet* cotas = m_handle->ItensSelecionados();
    if (!cotas->Active() || cotas->IsEmpty())
        return;
    cotas->Edit();
    cotas->FieldByName(QStringLiteral("VALORITEM"))->SetValue(marcado ? QStringLiteral("1") : QStringLiteral("0"));
    cotas->Post();
}

void TfrmComissaoPorItemNotaFiscal::ParcelaClicada(int indice)
{
    if (lstParcelas->Checked(indice))
        m_handle->MarcaParcela(indice + 1);
    else
        m_handle->DesmarcaParcela(indice + 1);
}

void TfrmComissaoPorItemNotaFiscal::AtualizaCota()
{
    if (m_atualizando)
        return;
    m_atualizando = true;
    TKxDataSet* cotas = m_handle->ItensSelecionados();
    const bool temCota = cotas->Active() && !cotas->IsEmpty();
    const QString escopo = temCota ? cotas->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->AsString().trimmed() : QString();
    for (QWidget* controle : std::initializer_list<QWidget*>{rbTodas, rbAPartir, rbSelecionadas, edtPercComissao,
                                                              edtPercBase, edtValorFixo, chkValorItem, btnObservacoes,
                                                              btnCopiarValores})
        controle->setEnabled(temCota);
    rbTodas->setChecked(escopo == QLatin1String("0") || escopo.isEmpty());
    rbAPartir->setChecked(escopo == QLatin1String("1"));
    rbSelecionadas->setChecked(escopo == QLatin1String("2"));
    chkValorItem->setChecked(temCota &&
                             cotas->FieldByName(QStringLiteral("VALORITEM"))->AsString().trimmed() == QLatin1String("1"));
    grpParcelas->setVisible(escopo == QLatin1String("1") || escopo == QLatin1String("2"));
    const QSet<int> marcadas = m_handle->ParcelasMarcadas();
    for (int n = 1; n <= 36; ++n)
        lstParcelas->SetChecked(n - 1, marcadas.contains(n));
    m_atualizando = false;
}

bool TfrmComissaoPorItemNotaFiscal::Finaliza()
{
    try {
        TKxTransacao tx(GetDefaultConnection());
        m_handle->Grava(m_documento);
        tx.Commit();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    Navega(3);
    return true;
}

#include "frmcomissaopornotafiscal.h"

#include "comissaopornotafiscaldao.h"
#include "comissaopornotafiscalhandle.h"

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
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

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

namespace frmcomissaopornota {

QLabel* Legenda(const QString& texto, const char* cor, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(QLatin1String(cor)));
    return label;
}

} // namespace frmcomissaopornota

TfrmComissaoPorNotaFiscal::TfrmComissaoPorNotaFiscal(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TComissaoPorNotaFiscalHandle>())
{
    setObjectName(QStringLiteral("frmComissaoPorNotaFiscal"));
    setWindowTitle(QStringLiteral("Comissão por nota fiscal"));
    resize(820, 620);
    m_dsDisponiveis = new TKxDataSource(this);
    m_dsSelecionados = new TKxDataSource(this);
    m_dsDisponiveis->SetDataSet(m_handle->VendedoresDisponiveis());
    m_dsSelecionados->SetDataSet(m_handle->VendedoresSelecionados());

    tsVendedores = new QWidget;
    tsVendedores->setObjectName(QStringLiteral("tsVendedores"));
    auto* pagina = new QVBoxLayout(tsVendedores);

    auto* listas = new QHBoxLayout;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdDisponiveis = new TKxDbGrid(tsVendedores);
    grdDisponiveis->setObjectName(QStringLiteral("grdDisponiveis"));
    grdDisponiveis->SetDataSource(m_dsDisponiveis);
    grdDisponiveis->Columns() = {coluna(QStringLiteral("NOME"), QStringLiteral("Vendedores disponíveis"), 280)};
    grdDisponiveis->ColumnsChanged();
    grdDisponiveis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listas->addWidget(grdDisponiveis, 1);

    auto* botoes = new QVBoxLayout;
    btnAdiciona = new QPushButton(QStringLiteral(">"), tsVendedores);
    btnAdiciona->setObjectName(QStringLiteral("btnAdiciona"));
    btnRemove = new QPushButton(QStringLiteral("<"), tsVendedores);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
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
    listas->addLayout(botoes);

    auto* selecionados = new QVBoxLayout;
    grdSelecionados = new TKxDbGrid(tsVendedores);
    grdSelecionados->setObjectName(QStringLiteral("grdSelecionados"));
    grdSelecionados->SetDataSource(m_dsSelecionados);
    grdSelecionados->Columns() = {coluna(QStringLiteral("FK_VENDEDOR"), QStringLiteral("Vendedores selecionados"), 280)};
    grdSelecionados->ColumnsChanged();
    grdSelecionados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    selecionados->addWidget(grdSelecionados, 1);
    auto* legenda = new QHBoxLayout;
    legenda->addWidget(frmcomissaopornota::Legenda(QStringLiteral("Não confirmado"), "red", tsVendedores));
    legenda->addWidget(frmcomissaopornota::Legenda(QStringLiteral("Confirmado"), "green", tsVendedores));
    legenda->addStretch(1);
    selecionados->addLayout(legenda);
    listas->addLayout(selecionados, 1);
    pagina->addLayout(listas, 1);

    grpComissao = new QGroupBox(QStringLiteral("Comissão"), tsVendedores);
    grpComissao->setObjectName(QStringLiteral("grpComissao"));
    auto* comissao = new QGridLayout(grpComissao);
    rbTodas = new QRadioButton(QStringLiteral("Todas"), grpComissao);
    rbTodas->setObjectName(QStringLiteral("rbTodas"));
    rbAPartir = new QRadioButton(QStringLiteral("A partir da"), grpComissao);
    rbAPartir->setObjectName(QStringLiteral("rbAPartir"));
    rbSelecionadas = new QRadioButton(QStringLiteral("Selecionadas"), grpComissao);
    rbSelecionadas->setObjectName(QStringLiteral("rbSelecionadas"));
    auto edit = [this](const char* nome, const QString& caption, const QString& campo) {
        auto* e = new TLabelDBEdit(grpComissao);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(m_dsSelecionados);
        e->SetDataField(campo);
        return e;
    };
    edtPercComissao = edit("edtPercComissao", QStringLiteral("% Comissão Alternativa"), QStringLiteral("PERCCOMISSAO"));
    edtPercBase = edit("edtPercBase", QStringLiteral("% Bsc.alternativa"), QStringLiteral("PERCBASECOMISSAO"));
    edtValorFixo = edit("edtValorFixo", QStringLiteral("Valor Fixo"), QStringLiteral("VALORFIXOCOMISSAO"));
    btnObservacoes = new QPushButton(QStringLiteral("Observações"), grpComissao);
    btnObservacoes->setObjectName(QStringLiteral("btnObservacoes"));
    comissao->addWidget(rbTodas, 0, 0);
    comissao->addWidget(rbAPartir, 1, 0);
    comissao->addWidget(rbSelecionadas, 2, 0);
    comissao->setVerticalSpacing(20);
    comissao->addWidget(edtPercComissao, 0, 1, 2, 1, Qt::AlignBottom);
    comissao->addWidget(edtPercBase, 0, 2, 2, 1, Qt::AlignBottom);
    comissao->addWidget(edtValorFixo, 0, 3, 2, 1, Qt::AlignBottom);
    comissao->addWidget(btnObservacoes, 2, 3);
    pagina->addWidget(grpComissao);

    grpParcelas = new QGroupBox(QStringLiteral("Parcelas"), tsVendedores);
    grpParcelas->setObjectName(QStringLiteral("grpParcelas"));
    auto* parcelas = new QVBoxLayout(grpParcelas);
    lstParcelas = new TKxCheckList(grpParcelas);
    lstParcelas->setObjectName(QStringLiteral("lstParcelas"));
    lstParcelas->setFlow(QListView::TopToBottom);
    lstParcelas->setWrapping(true);
    lstParcelas->setResizeMode(QListView::Adjust);
    for (int n = 1; n <= 36; ++n)
        lstParcelas->AddItem(QStringLiteral("%1º Parcela").arg(n));
    lstParcelas->setFixedHeight(180);
    parcelas->addWidget(lstParcelas);
    pagina->addWidget(grpParcelas);

    Pages->addTab(tsVendedores, QStringLiteral("Vendedores"));
    SetPaginas({tsVendedores});

    // The seller's name and whether he was added in this opening.
    grdSelecionados->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn&) {
        const int linha = grdSelecionados->MaskRow();
        if (linha >= 0 && field->FieldName().compare(QLatin1String("FK_VENDEDOR"), Qt::CaseInsensitive) == 0)
            texto = m_handle->NomeVendedor(field->DataSet()->ValueAt(linha, field->Index()).toLongLong());
    };
    grdSelecionados->OnRowTextColor = [this](int linha) {
        TKxDataSet* sel = m_handle->VendedoresSelecionados();
        TKxField* flag = sel->FindField(QStringLiteral("AdicionadoPeloSistema"));
        if (!flag)
            return QColor();
        return sel->ValueAt(linha, flag->Index()).toString().trimmed() == QLatin1String("1") ? QColor(Qt::red)
                                                                                             : QColor(Qt::darkGreen);
    };
    grdDisponiveis->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { AdicionaDisponivel(); }); };
    grdSelecionados->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { RemoveSelecionado(); }); };
    connect(btnAdiciona, &QPushButton::clicked, this, [this] { KxProtege([this] { AdicionaDisponivel(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { KxProtege([this] { RemoveSelecionado(); }); });
    connect(btnObservacoes, &QPushButton::clicked, this, [this] { KxProtege([this] { EditaObservacao(); }); });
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
        if (!campo)
            AtualizaSelecionado();
    };

    // Finalizar stores before closing, so that a failure keeps the dialog and what was entered.
    disconnect(btnFinish, &QPushButton::clicked, nullptr, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TfrmComissaoPorNotaFiscal::~TfrmComissaoPorNotaFiscal()
{
    m_dsSelecionados->OnDataChange = nullptr;
    m_dsDisponiveis->SetDataSet(nullptr);
    m_dsSelecionados->SetDataSet(nullptr);
}

void TfrmComissaoPorNotaFiscal::Executa(qint64 documento, qint64 cliente, const QDate& data, bool contrato)
{
    TfrmComissaoPorNotaFiscal form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.m_documento = documento;
    form.m_cliente = cliente;
    form.m_data = data;
    form.m_contrato = contrato;
    form.CreateForm();
    KxExecModal(&form);
}

void TfrmComissaoPorNotaFiscal::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    KxProtege([this] { Abre(); });
}

void TfrmComissaoPorNotaFiscal::Abre()
{
    if (m_aberto)
        return;
    m_aberto = true;
    m_handle->Abre(m_cliente, m_documento, m_data, m_contrato);
    AtualizaPesquisa();
    AtualizaSelecionado();
}

void TfrmComissaoPorNotaFiscal::AtualizaPesquisa()
{
    const TSqlComando sql = TComissaoPorNotaFiscalDAO::SQLPesquisaVendedores(m_handle->ListaVendedoresSelecionados());
    btnPesquisa->SetSQL({sql.Sql});
}

void TfrmComissaoPorNotaFiscal::ReabreDisponiveis()
{
    m_handle->CarregaVendedoresDisponiveis(m_handle->ListaVendedoresSelecionados());
    m_handle->VendedoresSelecionados()->First();
}

void TfrmComissaoPorNotaFiscal::AdicionaDisponivel()
{
    TKxDataSet* disponiveis = m_handle->VendedoresDisponiveis();
    if (!disponiveis->Active() || disponiveis->IsEmpty())
        return;
    const qint64 vendedor = disponiveis->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
    m_handle->AdicionaVendedor(m_documento);
    m_handle->AdicionaRelacionados(m_documento, vendedor);
    ReabreDisponiveis();
    AtualizaPesquisa();
    AtualizaSelecionado();
}

void TfrmComissaoPorNotaFiscal::AdicionaPesquisado(const QString& codigo)
{
    bool ok = false;
    const qint64 vendedor = codigo.trimmed().toLongLong(&ok);
    TKxDataSet* disponiveis = m_handle->VendedoresDisponiveis();
    if (!ok || !disponiveis->Active() || !disponiveis->Locate(QStringLiteral("PK_CLIFOR"), vendedor))
        return;
    AdicionaDisponivel();
}

void TfrmComissaoPorNotaFiscal::RemoveSelecionado()
{
    TKxDataSet* selecionados = m_handle->VendedoresSelecionados();
    if (!selecionados->Active() || selecionados->IsEmpty())
        return;
    m_handle->RemoveVendedor();
    ReabreDisponiveis();
    AtualizaSelecionado();
}

void TfrmComissaoPorNotaFiscal::EditaObservacao()
{
    TKxDataSet* selecionados = m_handle->VendedoresSelecionados();
    if (!selecionados->Active() || selecionados->IsEmpty())
        return;
    TKxField* observacao = selecionados->FieldByName(QStringLiteral("OBSERVACAO"));
    const QString texto = InputBoxText(QStringLiteral("Observações necessárias"),
                                       QStringLiteral("Observações necessárias"), observacao->AsString());
    selecionados->Edit();
    observacao->SetValue(texto);
    selecionados->Post();
}

void TfrmComissaoPorNotaFiscal::EscopoEscolhido(const QString& escopo)
{
    TKxDataSet* selecionados = m_handle->VendedoresSelecionados();
    if (!selecionados->Active() || selecionados->IsEmpty())
        return;
    selecionados->Edit();
    selecionados->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->SetValue(escopo);
    selecionados->Post();
    AtualizaSelecionado();
}

void TfrmComissaoPorNotaFiscal::ParcelaClicada(int indice)
{
    if (lstParcelas->Checked(indice))
        m_handle->MarcaParcela(indice + 1);
    else
        m_handle->DesmarcaParcela(indice + 1);
}

void TfrmComissaoPorNotaFiscal::AtualizaSelecionado()
{
    if (m_atualizando)
        return;
    m_atualizando = true;
    TKxDataSet* selecionados = m_handle->VendedoresSelecionados();
    const bool temVendedor = selecionados->Active() && !selecionados->IsEmpty();
    const QString escopo =
        temVendedor ? selecionados->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->AsString().trimmed() : QString();
    for (QWidget* controle : {static_cast<QWidget*>(rbTodas), static_cast<QWidget*>(rbAPartir),
                              static_cast<QWidget*>(rbSelecionadas), static_cast<QWidget*>(edtPercComissao),
                              static_cast<QWidget*>(edtPercBase), static_cast<QWidget*>(edtValorFixo)})
        controle->setEnabled(temVendedor);
    rbTodas->setChecked(escopo == QLatin1String("0") || escopo.isEmpty());
    rbAPartir->setChecked(escopo == QLatin1String("1"));
    rbSelecionadas->setChecked(escopo == QLatin1String("2"));
    grpParcelas->setVisible(escopo == QLatin1String("1") || escopo == QLatin1String("2"));
    const QSet<int> marcadas = m_handle->ParcelasMarcadas();
    for (int n = 1; n <= 36; ++n)
        lstParcelas->SetChecked(n - 1, marcadas.contains(n));
    m_atualizando = false;
}

bool TfrmComissaoPorNotaFiscal::Finaliza()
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

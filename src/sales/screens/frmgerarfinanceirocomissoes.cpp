#include "frmgerarfinanceirocomissoes.h"

#include "comissoesdao.h"
#include "comissoeshandle.h"

#include "config.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "comissoescampos.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmgerarfinanceirocomissoes {

// Commissions are paid to active sellers only.
TKxLocateCode* Vendedor(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* campo = comissoescampos::Vendedor(pai, nome, rotulo);
    campo->SetLocateWhere(QStringLiteral("SITUACAO = 'A'"));
    return campo;
}

// A group of two dates with their captions.
QGroupBox* Periodo(QWidget* pai, const QString& titulo, const QString& inicial, const QString& final,
                   QDateEdit* dataInicial, QDateEdit* dataFinal)
{
    auto* grupo = new QGroupBox(titulo, pai);
    auto* campos = new QGridLayout(grupo);
    campos->addWidget(new QLabel(inicial, grupo), 0, 0);
    campos->addWidget(new QLabel(final, grupo), 0, 1);
    dataInicial->setParent(grupo);
    dataFinal->setParent(grupo);
    campos->addWidget(dataInicial, 1, 0);
    campos->addWidget(dataFinal, 1, 1);
    campos->setColumnStretch(2, 1);
    return grupo;
}

} // namespace frmgerarfinanceirocomissoes

TfrmGerarFinanceiroComissoes::TfrmGerarFinanceiroComissoes(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmGerarFinanceiroComissoes"));
    setWindowTitle(QString::fromUtf8("Gerar financeiro comissões"));
    resize(760, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Gerar financeiro comissões"));

    m_filtros = std::make_unique<TKxClientDataSet>();
    for (const char* nome : {"FK_VENDEDORINICIAL", "FK_VENDEDORFINAL"}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftInteger;
        m_filtros->FieldDefs().append(campo);
    }
    m_dsFiltros = new TKxDataSource(this);
    m_dsEmissao = new TKxDataSource(this);
    m_dsBaixa = new TKxDataSource(this);

    dtEmissaoInicial = comissoescampos::Data(tsBegin, "dtEmissaoInicial");
    dtEmissaoFinal = comissoescampos::Data(tsBegin, "dtEmissaoFinal");
    dtBaixaInicial = comissoescampos::Data(tsBegin, "dtBaixaInicial");
    dtBaixaFinal = comissoescampos::Data(tsBegin, "dtBaixaFinal");
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addWidget(frmgerarfinanceirocomissoes::Periodo(
        tsBegin, QString::fromUtf8("Filtro para comissões pagas na emissão da nota"),
        QString::fromUtf8("Data emissão inicial"), QString::fromUtf8("Data emissão final"),
        dtEmissaoInicial, dtEmissaoFinal));
    inicio->addWidget(frmgerarfinanceirocomissoes::Periodo(
        tsBegin, QString::fromUtf8("Filtro para comissões pagas na baixa do título"),
        QStringLiteral("Data baixa inicial"), QStringLiteral("Data baixa final"),
        dtBaixaInicial, dtBaixaFinal));
    auto* vendedores = new QGroupBox(QStringLiteral("Venderdores"), tsBegin);
    vendedores->setObjectName(QStringLiteral("grpVendedores"));
    auto* campos = new QVBoxLayout(vendedores);
    lcVendedorInicial =
        frmgerarfinanceirocomissoes::Vendedor(vendedores, "lcVendedorInicial", QStringLiteral("Vendedor inicial"));
    lcVendedorFinal =
        frmgerarfinanceirocomissoes::Vendedor(vendedores, "lcVendedorFinal", QStringLiteral("Vendedor final"));
    campos->addWidget(lcVendedorInicial);
    campos->addWidget(lcVendedorFinal);
    inicio->addWidget(vendedores);
    inicio->addStretch(1);

    tsComissoes = new QWidget(Pages);
    tsComissoes->setObjectName(QStringLiteral("tsComissoes"));
    Pages->addTab(tsComissoes, QString::fromUtf8("Comissões"));
    auto* pagina = new QVBoxLayout(tsComissoes);
    pagina->addWidget(new QLabel(QString::fromUtf8("Comissões para vendedores com pagamento na emissão da nota"),
                                 tsComissoes));
    grdEmissao = new TKxDbGrid(tsComissoes);
    grdEmissao->setObjectName(QStringLiteral("grdEmissao"));
    grdEmissao->SetDataSource(m_dsEmissao);
    pagina->addWidget(grdEmissao);
    pagina->addWidget(new QLabel(QString::fromUtf8("Comissões para vendedores com pagamento na baixa do título "),
                                 tsComissoes));
    grdBaixa = new TKxDbGrid(tsComissoes);
    grdBaixa->setObjectName(QStringLiteral("grdBaixa"));
    grdBaixa->SetDataSource(m_dsBaixa);
    pagina->addWidget(grdBaixa);
    SetPaginas({tsBegin, tsComissoes});

    lcVendedorFinal->OnExit = [this](QWidget*) {
        if (m_ativado && !ValidaVendedorFinal())
            throw EKxAbort();
    };
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        try {
            GeraFinanceiro();
        } catch (...) {
            KxShowError(std::current_exception());
            return;
        }
        Navega(3);
    });
}

TfrmGerarFinanceiroComissoes::~TfrmGerarFinanceiroComissoes()
{
    m_dsEmissao->SetDataSet(nullptr);
    m_dsBaixa->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TfrmGerarFinanceiroComissoes::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcVendedorInicial->SetDataSource(m_dsFiltros);
    lcVendedorInicial->SetDataField(QStringLiteral("FK_VENDEDORINICIAL"));
    lcVendedorFinal->SetDataSource(m_dsFiltros);
    lcVendedorFinal->SetDataField(QStringLiteral("FK_VENDEDORFINAL"));
    const QDate hoje = GetDefaultConnection()->DATE();
    for (QDateEdit* data : {dtEmissaoInicial, dtEmissaoFinal, dtBaixaInicial, dtBaixaFinal})
        data->setDate(hoje);
}

void TfrmGerarFinanceiroComissoes::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
    dtEmissaoInicial->setFocus();
}

qint64 TfrmGerarFinanceiroComissoes::Chave(const char* campo) const
{
    if (!m_filtros->Active())
        return 0;
    TKxField* field = m_filtros->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? 0 : field->AsLargeInt();
}

bool TfrmGerarFinanceiroComissoes::ValidaVendedorFinal()
{
    const qint64 inicial = Chave("FK_VENDEDORINICIAL");
    const qint64 final = Chave("FK_VENDEDORFINAL");
    if (inicial != 0 && final != 0 && final < inicial) {
        Mensagem(QStringLiteral("Vendedor final menor que vendedor inicial"));
        lcVendedorInicial->setFocus();
        return false;
    }
    return true;
}

bool TfrmGerarFinanceiroComissoes::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsComissoes && m_filtros->Active())
        m_filtros->CheckBrowseMode();
    return true;
}

void TfrmGerarFinanceiroComissoes::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsComissoes || !m_ativado)
        return;
    KxProtege([&] {
        CarregaComissoes();
    });
}

void TfrmGerarFinanceiroComissoes::PreparaGrade(TKxDataSet* lista, bool mostraProduto)
{
    struct TColuna {
        const char* nome;
        const char* rotulo;
    };
    static const TColuna colunas[] = {
        {"FK_PRODUTO", "Produto"},          {"REFERENCIA", "Referência"},       {"VALORCOBRANCA", "Valor Cobrança"},
        {"VALORBASECOMISSAO", "Valor Base"}, {"PERCCOMISSAO", "% Comissão"},     {"VALORCOMISSAO", "Valor Comissão"},
        {"FK_VENDEDOR", "Vendedor"},
    };
    for (int i = 0; i < lista->FieldCount(); ++i)
        lista->Fields(i)->Visible = false;
    for (const TColuna& coluna : colunas) {
        if (TKxField* campo = lista->FindField(QString::fromLatin1(coluna.nome))) {
            campo->DisplayLabel = QString::fromUtf8(coluna.rotulo);
            campo->Visible = mostraProduto || qstrcmp(coluna.nome, "FK_PRODUTO") != 0;
        }
    }
}

void TfrmGerarFinanceiroComissoes::CarregaComissoes()
{
    if (m_filtros->Active() && (m_filtros->State() == dsEdit || m_filtros->State() == dsInsert))
        m_filtros->Post();
    const qint64 inicial = Chave("FK_VENDEDORINICIAL");
    const qint64 final = Chave("FK_VENDEDORFINAL");
    const bool porNota = GetConfigGeral()->IsSet(QStringLiteral("ComissaoPorNotaFiscal"));
    m_dsEmissao->SetDataSet(nullptr);
    m_dsBaixa->SetDataSet(nullptr);
    m_emissao = TComissoesDAO::SqlComissoesEmissaoAPagar(porNota, inicial, final, dtEmissaoInicial->date(),
                                                         dtEmissaoFinal->date())
                    .CriaQuery();
    m_emissao->Open();
    PreparaGrade(m_emissao.get(), false);
    m_baixa = TComissoesDAO::SqlComissoesRecebidasAPagar(inicial, final, dtBaixaInicial->date(), dtBaixaFinal->date())
                  .CriaQuery();
    m_baixa->Open();
    PreparaGrade(m_baixa.get(), true);
    m_dsEmissao->SetDataSet(m_emissao.get());
    m_dsBaixa->SetDataSet(m_baixa.get());
    grdEmissao->Rebind();
    grdBaixa->Rebind();
}

void TfrmGerarFinanceiroComissoes::GeraFinanceiro()
{
    if (!m_emissao || !m_baixa)
        CarregaComissoes();
    m_dsEmissao->SetDataSet(nullptr);
    m_dsBaixa->SetDataSet(nullptr);
    struct TReliga {
        TfrmGerarFinanceiroComissoes* form;
        ~TReliga()
        {
            form->m_dsEmissao->SetDataSet(form->m_emissao.get());
            form->m_dsBaixa->SetDataSet(form->m_baixa.get());
        }
    } religa{this};
    TComissoesHandle handle;
    handle.SetDataFinalEmissao(dtEmissaoFinal->date());
    handle.SetDataFinalBaixa(dtBaixaFinal->date());
    TKxTransacao transacao(GetDefaultConnection());
    handle.GeraFinanceiro(m_emissao.get(), m_baixa.get());
    transacao.Commit();
}

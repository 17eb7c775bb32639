#include "frmcomissoesgerar.h"

#include "comissoeshandle.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcomissoesgerar {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

TKxLocateCode* Vendedor(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* campo = new TKxLocateCode(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->SetCaption(rotulo);
    campo->LocateTable = QStringLiteral("ViewFatVendedores");
    campo->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    campo->SetLocateSearchFields(QStringLiteral("Nome;PagtoComissao;PercComissao"));
    campo->SetLocateWhere(QStringLiteral("SITUACAO = 'A'"));
    return campo;
}

// The names the grid shows for the keys it holds, read once per key.
QString Nome(QHash<QString, QString>& cache, const QString& sql, const QVariant& chave)
{
    const QString texto = kxsql::Text(chave).trimmed();
    if (texto.isEmpty())
        return texto;
    const auto achado = cache.constFind(texto);
    if (achado != cache.constEnd())
        return *achado;
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, {{QStringLiteral("CHAVE"), chave}});
    const QString nome = linhas.isEmpty() ? texto : kxsql::Text(linhas[0][0]).trimmed();
    cache.insert(texto, nome);
    return nome;
}

} // namespace frmcomissoesgerar

using namespace frmcomissoesgerar;

TFrmComissoesGerar::TFrmComissoesGerar(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmComissoesGerar"));
    setWindowTitle(QStringLiteral("Gerar comissões"));
    resize(760, 520);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Gerar comissões"));

    m_filtros = std::make_unique<TKxClientDataSet>();
    for (const char* nome : {"FK_EMPRESA", "FK_VENDEDORINICIAL", "FK_VENDEDORFINAL", "FK_REGRABONUS"}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftInteger;
        m_filtros->FieldDefs().append(campo);
    }
    m_dsFiltros = new TKxDataSource(this);
    m_dsComissoes = new TKxDataSource(this);

    grpFiltros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
    auto* campos = new QGridLayout(grpFiltros);
    lcEmpresa = new TKxLocateCode(grpFiltros);
    lcEmpresa->setObjectName(QStringLiteral("lcEmpresa"));
    lcEmpresa->SetCaption(QStringLiteral("Empresa"));
    lcEmpresa->LocateTable = QStringLiteral("AllEmpresas");
    lcEmpresa->SetLocateKeyField(QStringLiteral("PK_Empresas"));
    lcEmpresa->SetLocateSearchFields(QStringLiteral("NomeEmpresa"));
    lcEmpresa->setEnabled(false);
    campos->addWidget(lcEmpresa, 0, 0, 1, 2);
    dtInicial = Data(grpFiltros, "dtInicial");
    dtFinal = Data(grpFiltros, "dtFinal");
    campos->addWidget(new QLabel(QStringLiteral("Período inicial"), grpFiltros), 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Período final"), grpFiltros), 1, 1);
    campos->addWidget(dtInicial, 2, 0);
    campos->addWidget(dtFinal, 2, 1);
    lcVendedorInicial = Vendedor(grpFiltros, "lcVendedorInicial", QStringLiteral("Vendedor inicial"));
    lcVendedorFinal = Vendedor(grpFiltros, "lcVendedorFinal", QStringLiteral("Vendedor final"));
    campos->addWidget(lcVendedorInicial, 3, 0, 1, 2);
    campos->addWidget(lcVendedorFinal, 4, 0, 1, 2);
    auto* tipo = new QGroupBox(grpFiltros);
    tipo->setObjectName(QStringLiteral("rgTipoGeracao"));
    auto* botoes = new QHBoxLayout(tipo);
    rbComissao = new QRadioButton(QStringLiteral("Comissão"), tipo);
    rbComissao->setObjectName(QStringLiteral("rbComissao"));
    rbBonificacao = new QRadioButton(QStringLiteral("Bonificação"), tipo);
    rbBonificacao->setObjectName(QStringLiteral("rbBonificacao"));
    botoes->addWidget(rbComissao);
    botoes->addWidget(rbBonificacao);
    m_tipo = new QButtonGroup(this);
    m_tipo->addButton(rbComissao, 0);
    m_tipo->addButton(rbBonificacao, 1);
    rbComissao->setChecked(true);
    campos->addWidget(tipo, 5, 0, 1, 2);
    lcRegraBonus = new TKxLocateCode(grpFiltros);
    lcRegraBonus->setObjectName(QStringLiteral("lcRegraBonus"));
    lcRegraBonus->SetCaption(QStringLiteral("Regra Bonificação"));
    lcRegraBonus->LocateTable = QStringLiteral("REGRABONUS");
    lcRegraBonus->SetLocateKeyField(QStringLiteral("Pk_RegraBonus"));
    lcRegraBonus->SetLocateSearchFields(QStringLiteral("Descricao;Pk_RegraBonus"));
    campos->addWidget(lcRegraBonus, 6, 0, 1, 2);
    campos->setColumnStretch(1, 1);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addWidget(grpFiltros);
    inicio->addStretch(1);

    tsComissoes = new QWidget(Pages);
    tsComissoes->setObjectName(QStringLiteral("tsComissoes"));
    Pages->addTab(tsComissoes, QStringLiteral("Comissões"));
    grdComissoes = new TKxDbGrid(tsComissoes);
    grdComissoes->setObjectName(QStringLiteral("grdComissoes"));
    grdComissoes->SetDataSource(m_dsComissoes);
    (new QVBoxLayout(tsComissoes))->addWidget(grdComissoes);
    SetPaginas({tsBegin, tsComissoes});

    // The grid shows the seller's name and the group's description for the keys the rows keep.
    auto nomes = std::make_shared<QHash<QString, QString>>();
    auto grupos = std::make_shared<QHash<QString, QString>>();
    grdComissoes->OnBeforeMask = [this, nomes, grupos](TKxField* field, QColor&, QString& text, bool,
                                                       const TKxDbGridColumn&) {
        if (!field || grdComissoes->MaskRow() < 0 || !grdComissoes->DataSet())
            return;
        const QString nome = field->FieldName().toUpper();
        if (nome != QLatin1String("FK_VENDEDOR") && nome != QLatin1String("FK_GRUPOPROD"))
            return;
        const QVariant chave = grdComissoes->DataSet()->ValueAt(grdComissoes->MaskRow(), field->Index());
        try {
            text = nome == QLatin1String("FK_VENDEDOR")
                ? Nome(*nomes, QStringLiteral("SELECT NOME FROM VIEWFATVENDEDORES WHERE PK_CLIFOR = :CHAVE"), chave)
                : Nome(*grupos, QStringLiteral("SELECT DESCRICAO FROM FATGRUPOPROD WHERE PK_GRUPOPROD = :CHAVE"),
                       chave);
        } catch (const EKxError&) {
            // The key stays shown.
        }
    };

    connect(m_tipo, &QButtonGroup::idClicked, this, [this](int) { TipoGeracaoClick(); });
    lcVendedorFinal->OnExit = [this](QWidget*) {
        if (!ValidaVendedorFinal())
            throw EKxAbort();
    };
    // Finalizar saves before closing; Cancelar stops a running walk.
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    disconnect(btnCancFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Finaliza();
        });
    });
    connect(btnCancFinish, &QPushButton::clicked, this, [this] { CancelaAssistente(); });
    TipoGeracaoClick();
}

TFrmComissoesGerar::~TFrmComissoesGerar()
{
    m_dsComissoes->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmComissoesGerar::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcEmpresa->SetDataSource(m_dsFiltros);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    lcVendedorInicial->SetDataSource(m_dsFiltros);
    lcVendedorInicial->SetDataField(QStringLiteral("FK_VENDEDORINICIAL"));
    lcVendedorFinal->SetDataSource(m_dsFiltros);
    lcVendedorFinal->SetDataField(QStringLiteral("FK_VENDEDORFINAL"));
    lcRegraBonus->SetDataSource(m_dsFiltros);
    lcRegraBonus->SetDataField(QStringLiteral("FK_REGRABONUS"));
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicial->setDate(hoje);
    dtFinal->setDate(hoje);
}

void TFrmComissoesGerar::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
    dtInicial->setFocus();
}

qint64 TFrmComissoesGerar::Chave(TKxLocateCode* campo) const
{
    if (!m_filtros->Active())
        return 0;
    const QString nome = campo == lcVendedorInicial ? QStringLiteral("FK_VENDEDORINICIAL")
        : campo == lcVendedorFinal                 ? QStringLiteral("FK_VENDEDORFINAL")
        : campo == lcRegraBonus                    ? QStringLiteral("FK_REGRABONUS")
                                                   : QStringLiteral("FK_EMPRESA");
    TKxField* field = m_filtros->FieldByName(nome);
    return field->IsNull() ? 0 : field->AsLargeInt();
}

void TFrmComissoesGerar::TipoGeracaoClick()
{
    lcRegraBonus->setEnabled(rbBonificacao->isChecked());
}

bool TFrmComissoesGerar::ValidaVendedorFinal()
{
    const qint64 inicial = Chave(lcVendedorInicial);
    const qint64 final = Chave(lcVendedorFinal);
    if (inicial != 0 && final != 0 && final < inicial) {
        Mensagem(QStringLiteral("Vendedor final menor que vendedor inicial"));
        lcVendedorInicial->setFocus();
        return false;
    }
    return true;
}

bool TFrmComissoesGerar::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsComissoes && m_filtros->Active())
        m_filtros->CheckBrowseMode();
    return true;
}

void TFrmComissoesGerar::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsComissoes || !m_ativado)
        return;
    KxProtege([&] {
        GeraComissoes();
    });
}

void TFrmComissoesGerar::GeraComissoes()
{
    if (m_filtros->Active() && (m_filtros->State() == dsEdit || m_filtros->State() == dsInsert))
        m_filtros->Post();
    const qint64 inicial = Chave(lcVendedorInicial);
    const qint64 final = Chave(lcVendedorFinal);
    const qint64 regra = Chave(lcRegraBonus);
    const bool bonificacao = rbBonificacao->isChecked();
    m_dsComissoes->SetDataSet(nullptr);
    m_handle.reset();
    if (bonificacao && regra == 0) {
        Mensagem(QStringLiteral("Campo Obrigatório: [Regra Bonus] "));
        return;
    }
    m_handle = std::make_unique<TComissoesHandle>();
    m_handle->SetEmpresa(int(Chave(lcEmpresa)));
    if (bonificacao)
        m_handle->GeraBonificacao(inicial, final, dtInicial->date(), dtFinal->date(), regra);
    else
        m_handle->GeraComissoes(inicial, final, dtInicial->date(), dtFinal->date());
    m_dsComissoes->SetDataSet(m_handle->Comissoes());
    grdComissoes->Rebind();
}

bool TFrmComissoesGerar::Grava()
{
    if (!m_handle)
        return false;
    TKxTransacao transacao(GetDefaultConnection());
    m_handle->Grava();
    transacao.Commit();
    return true;
}

void TFrmComissoesGerar::Finaliza()
{
    Grava();
    Navega(3);
}

void TFrmComissoesGerar::CancelaAssistente()
{
    if (Pergunta(QStringLiteral("Deseja fechar o assistente?")) != IDYES)
        return;
    if (m_handle)
        m_handle->SetCancelar(true);
    Navega(3);
}
